// Fixtures of real GDI for the bitmap tests:
//   Canvas        a 32-bit DIB section in a memory DC, read back pixel by pixel
//   ScreenBitmap  a screen-compatible bitmap filled from 0x00RRGGBB values
//   DibBitmap     a DIB section of any depth whose raw pixels the test writes
//   RectsOf, ShowRects  a region's rectangle list, and rectangles as text that
//                       a failed comparison prints readably
#pragma once

#include "framework/win32.h"
#include "gfx/region_builder.h"
#include "tests/support/top_down_dib.h"

#include <functional>
#include <string>
#include <vector>

// Source colours that tell every pixel apart: red and blue from x, green from y.
inline DWORD PatternColor(int x, int y)
{
    return (static_cast<DWORD>(x & 0xFF) << 16) | (static_cast<DWORD>(y & 0xFF) << 8) |
           static_cast<DWORD>(0x40 + (x >> 8));
}

// Filled with one raw value; Pixel(x, y) reads 0x00RRGGBB back.
using Canvas = TopDownDib;

// A bitmap compatible with the screen, of colour(x, y) in 0x00RRGGBB.
HBITMAP MakeScreenBitmap(int w, int h, const std::function<DWORD(int, int)>& colour);

// A DIB section; raw pixels are written through Set (bottom-up rows).
struct DibBitmap {
    HBITMAP hBitmap = nullptr;
    BYTE* pBits = nullptr;
    int width = 0, height = 0, bpp = 0;
    size_t stride = 0;

    // masks for BI_BITFIELDS, palette (bpp <= 8) as 0x00RRGGBB entries.
    DibBitmap(int bitCount, int w, int h, DWORD compression = BI_RGB, const DWORD* masks = nullptr,
              const std::vector<DWORD>& palette = {});
    void Set(int x, int y, DWORD raw);
    // Hands the bitmap over; the caller (a SkinBitmap) deletes it.
    HBITMAP Release()
    {
        HBITMAP h = hBitmap;
        hBitmap = nullptr;
        return h;
    }
    ~DibBitmap();
    DibBitmap(const DibBitmap&) = delete;
    DibBitmap& operator=(const DibBitmap&) = delete;
};

std::vector<RECT> RectsOf(const RegionData& data);
// "(left,top,right,bottom)" for each rectangle, in order.
std::string ShowRects(const std::vector<RECT>& rects);
