// Shared pieces of the markup label tests:
//   Image           pixels read back from a DC (COLORREF per pixel)
//   RecordingLabel  a MarkupLabel whose lines are recorded as they are drawn
//   LabelHost       a visible top-level window holding labels on the display
//   reference rendering, paths of the built programs (message pumping:
//   FwPump and FwPumpUntil of tests/support/fw_test_support.h)
#pragma once

#include "framework/win32.h"
#include "framework/c_wnd.h"
#include "controls/markup_label/markup_label.h"
#include "tests/support/e2e_user.h"
#include "tests/support/fw_test_support.h"
#include "tests/support/program_text.h"
#include "tests/support/test_bed.h"
#include "tests/support/test_files.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

// A 32-bit top-down copy of some pixels, as COLORREFs.
struct Image
{
    int nWidth = 0;
    int nHeight = 0;
    std::vector<COLORREF> pixels;

    COLORREF At(int x, int y) const { return pixels[static_cast<size_t>(y) * nWidth + x]; }
    // Pixels of colour cr inside [left, right) x [top, bottom).
    int Count(COLORREF cr, int left, int top, int right, int bottom) const;
    int Count(COLORREF cr) const { return Count(cr, 0, 0, nWidth, nHeight); }
    // Pixels inside the rectangle that differ from cr.
    int CountOther(COLORREF cr, int left, int top, int right, int bottom) const;
    // Bounding box of the pixels that differ from cr; empty when none do.
    RECT InkBox(COLORREF crBackground) const;
    bool operator==(const Image& other) const
    {
        return nWidth == other.nWidth && nHeight == other.nHeight && pixels == other.pixels;
    }
};

// Copies w x h pixels at (x, y) of hDC.
Image CaptureDC(HDC hDC, int x, int y, int w, int h);
// The screen as it is shown, from GetDC(NULL).
Image CaptureScreen(int x, int y, int w, int h);
// What the label's composed image holds: WM_PRINTCLIENT into a memory DC
// (composes the image first if it is not composed yet). crFill pre-fills
// the memory DC, which a transparent label's first composition starts from.
Image PrintClient(HWND hLabel, COLORREF crFill = RGB(1, 2, 3));
// A reference image drawn by the test itself with plain GDI.
Image RenderReference(int w, int h, COLORREF crBackground, const std::function<void(HDC)>& draw);

// Width and height of text in a font.
SIZE MeasureText(const LOGFONTA& lf, const char* psz, int nLen = -1);
// The metrics of a font.
TEXTMETRICW FontMetrics(const LOGFONTA& lf);
// A font of the description, through the wide call (the face name converted).
HFONT CreateTestFont(const LOGFONTA& lf);
// Draws text at (x, y) in a font with the given colours (opaque cells).
void DrawReferenceText(HDC hDC, const LOGFONTA& lf, int x, int y, const char* psz,
                       COLORREF crText, COLORREF crBack);

// The font every test label gets (WM_SETFONT): 16 pixels, SimSun.
LOGFONTA TestFont(int nHeight = -16, int nWeight = FW_NORMAL);

// Unix paths of the build as the program sees them (drive Z: under Wine).
using e2e::NativePath;
// A fresh empty folder for one test, as a native path ending without a backslash.
std::string MakeTempFolder(const char* pszName);

// The slot of this executable's import of a gdi32 function, or null. The
// label's code is linked into the test executable, so the label and the test
// call gdi32 through the same slots.
ULONG_PTR* Gdi32ImportSlot(const char* pszName);
// Puts value into the slot; returns what it held.
ULONG_PTR SwapImport(ULONG_PTR* pSlot, ULONG_PTR value);

// A small deterministic generator, so that a failing case can be replayed.
class Random
{
public:
    explicit Random(unsigned nSeed) : m_n(nSeed) {}
    unsigned Next()
    {
        m_n = m_n * 1103515245u + 12345u;
        return (m_n >> 16) & 0x7FFF;
    }
    unsigned Below(unsigned n) { return Next() % n; }
    template <size_t N> const char* Pick(const char* const (&items)[N]) { return items[Below(N)]; }

private:
    unsigned m_n;
};

// Wine's raster font "MS Sans Serif", whose synthesised bold has an overhang,
// loaded for this process alone while the object lives (nAdded is 0 when it
// could not be). Windows has the font installed.
// On a Windows the font is the one of its fonts folder; a Wine prefix keeps
// it outside drive C:, where a test from the kit cannot reach it
// (RASTER_TEST_FONT_NEEDED skips it there).
#define RASTER_TEST_FONT_NEEDED(font)                                                               \
    if ((font).nAdded == 0 && testbed::FromKit() && testbed::OnWine())                              \
    GTEST_SKIP() << "this Wine prefix has no " << (font).strFile << " (Wine keeps it outside drive C:)"
struct RasterTestFont
{
    std::string strFile;
    int nAdded = 0;
    LOGFONTA lf = {};  // the font, 13 pixels, regular
    RasterTestFont();
    ~RasterTestFont();
    RasterTestFont(const RasterTestFont&) = delete;
    RasterTestFont& operator=(const RasterTestFont&) = delete;
};

// While the object lives, the label and the test measure text as Windows
// measures a font with a synthesised overhang: its characters plus the
// overhang, once per string (Wine's extents of such a font add up). It goes
// through the import of GetTextExtentPoint32W that both call; pSlot is null
// when that import was not found.
struct MeasuredAsOnWindows
{
    ULONG_PTR* pSlot;
    MeasuredAsOnWindows();
    ~MeasuredAsOnWindows();
    MeasuredAsOnWindows(const MeasuredAsOnWindows&) = delete;
    MeasuredAsOnWindows& operator=(const MeasuredAsOnWindows&) = delete;
};

// One line of text as a label drew it into its image (a TextOutW on the
// label's memory DC): the text as program text, where, and the font and
// colours in force.
struct DrawnLine
{
    std::string text;
    int x;
    int y;
    LOGFONTA lf;
    COLORREF crText;
    COLORREF crBack;
    int nBkMode;
};

// A MarkupLabel whose drawing is watched from outside: every TextOutW of the
// program is routed through a recorder (its import is pointed there), which
// keeps the calls that draw into this label's image.
class RecordingLabel : public MarkupLabel
{
public:
    std::vector<DrawnLine> lines;

    RecordingLabel();
    // The test's label takes its window with it.
    ~RecordingLabel() override;

    int LineTop() const { return m_nLineTop; }
    HCURSOR SavedCursor() const { return m_hSavedCursor; }
    const MarkupState& State() const { return m_state; }
    BOOL NeedsRender() const { return m_bNeedsRender; }
    HDC MemDC() const { return m_hMemDC; }
    COLORREF BackColor() const { return m_crBackColor; }
    COLORREF ForeColor() const { return m_crForeColor; }
    int AppCommandCount() const { return m_nAppCommands; }
    int ToolCount() const { return m_toolTip.GetToolCount(); }
    int TargetCount() const { return m_linkTargets.GetSize(); }
    const RECT* LinkRect(int i) const { return GetLinkRect(i); }
    // The first line drawn with exactly this text.
    const DrawnLine* FindLine(const char* psz) const;
    // The click handler, as the reflected STN_CLICKED reaches it.
    void Click() { OnClicked(); }
};

// A visible popup window at a fixed place on the display with child static
// controls bound to labels. The host is a framework window, so STN_CLICKED
// of its children is reflected to the labels.
class LabelHost
{
public:
    // crBackground fills the host's client area (what a transparent label shows).
    explicit LabelHost(COLORREF crBackground = RGB(0, 128, 0), int x = 40, int y = 40,
                       int w = 600, int h = 400);
    ~LabelHost();

    HWND Hwnd() const { return m_wnd.m_hWnd; }
    POINT Origin() const;  // client origin in screen coordinates

    // A child static at (x, y) of w by h with the text, bound to pLabel; the
    // label is visible unless bVisible is FALSE. Nothing is painted yet.
    HWND AddLabel(MarkupLabel* pLabel, const char* pszText, int x, int y, int w, int h,
                  DWORD dwExStyle = 0, BOOL bVisible = TRUE, const LOGFONTA* pFont = nullptr);
    // Paints everything now and processes what follows.
    void Paint();

private:
    CWnd m_wnd;
    HBRUSH m_hBrush;
    std::vector<HFONT> m_fonts;
    std::vector<HWND> m_children;
};

// Moves the real pointer (SendInput, absolute) and processes the messages.
void MovePointer(int xScreen, int yScreen);
// A left click at the pointer's position.
void ClickPointer();
