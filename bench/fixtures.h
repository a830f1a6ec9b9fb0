// What the benchmarks measure on:
//   MakeTestBitmap   a device-dependent bitmap of a given format and content
//   DibFormat, FetchLikeCreateRegion  the pixel fetch a region build makes
//   FacePixels       the pixels of a button face (frame 0 of a launcher strip)
//   RunsPixels       an image whose rows hold many runs between key pixels
//   MixedMarkup      markup text with a tag every 20 bytes or so
//   PlainWords       words without tags that fill a rectangle in a font
//   BenchHost        a top-level window on the display, 800 x 600, bound to the
//                    framework (so that it reflects WM_DRAWITEM to the button that
//                    sent it) and answering WM_GETFONT with the dialog font, as
//                    the launcher window does
//   DialogFont       that font (宋体, 9 points)
//   PressTabIn       a keyboard user's Tab in a window, as the dialog's loop
//                    notes it: its focused buttons show the focus mark
#pragma once

#include "framework/win32.h"
#include "framework/c_wnd.h"

#include <string>
#include <vector>

const COLORREF BENCH_KEY = RGB(255, 0, 255);

// Pixels as 0x00RRGGBB, top row first.
struct Pixels
{
    int nWidth = 0;
    int nHeight = 0;
    std::vector<DWORD> data;
};

// Frame 0 of the top button's strip (bitmap 137), 153 x 30; a gradient if
// the resource is missing.
Pixels FacePixels();
// nWidth x nHeight with nRuns runs per row; the key pixels between them move
// from row to row, so no two neighbouring rows are alike.
Pixels RunsPixels(int nWidth, int nHeight, int nRuns);

// A bitmap with these pixels: 32 bits is what the screen makes (a compatible
// bitmap), 24 bits a DDB of that depth. The caller owns it.
HBITMAP MakeTestBitmap(const Pixels& pixels, int nBitCount);

// Room for what GetDIBits says of a bitmap's format: the header and the
// colour table or masks that may follow it.
struct DibFormat
{
    BITMAPINFOHEADER header;
    RGBQUAD colors[256];
};

// The fetch that SkinBitmap::CreateRegion makes, written out as its platform
// calls for the baselines: the format asked of the display (bit count 0),
// then every row in that format into pBits.
void FetchLikeCreateRegion(HBITMAP hBitmap, void* pBits);

HFONT DialogFont();

void PressTabIn(HWND hWnd);

// About nBytes (never more) of markup mixing every kind of tag, entities,
// links, rules and GBK text, balanced so that a composition leaves the
// label's markup state as it found it.
std::string MixedMarkup(size_t nBytes);
// Blank-separated words, as many as DrawText with DT_WORDBREAK fits into
// rc in hFont.
std::string PlainWords(HFONT hFont, const RECT& rc);

class BenchHost
{
public:
    BenchHost();
    ~BenchHost();
    BenchHost(const BenchHost&) = delete;
    BenchHost& operator=(const BenchHost&) = delete;

    HWND GetHwnd() const { return m_hWnd; }
    // A visible child of the host, for a control to be subclassed onto.
    HWND CreateChild(const char* pszClass, DWORD dwStyle, int nId, int x, int y, int cx, int cy);

private:
    HWND m_hWnd;
    CWnd m_wnd;
};
