// The layout every pixel check of the tests and benchmarks reads and writes:
// 32-bit pixels, 0x00RRGGBB, rows from the top (row y starts at y * cx).
//   TopDown32Info  the BITMAPINFO of that layout, for GetDIBits and SetDIBits
//   TopDown32Pixels  a bitmap read back in that layout
//   TopDownDib     a DIB section of that layout selected into a memory DC
// Header-only, so that the benchmarks, which do not link the test support
// library, share it.
#pragma once

#include "framework/win32.h"

#include <vector>

inline BITMAPINFO TopDown32Info(int cx, int cy)
{
    BITMAPINFO bi = {};
    bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bi.bmiHeader.biWidth = cx;
    bi.bmiHeader.biHeight = -cy;  // negative: top-down
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    return bi;
}

// Every pixel of a cx x cy bitmap, read through hDC (the screen's when none
// is given); empty unless GetDIBits gave every row.
inline std::vector<DWORD> TopDown32Pixels(HBITMAP hBitmap, int cx, int cy, HDC hDC = nullptr)
{
    std::vector<DWORD> px(static_cast<size_t>(cx) * cy);
    BITMAPINFO bi = TopDown32Info(cx, cy);
    HDC hScreen = hDC ? nullptr : ::GetDC(nullptr);
    const int nRows = ::GetDIBits(hDC ? hDC : hScreen, hBitmap, 0, cy, px.data(), &bi, DIB_RGB_COLORS);
    if (hScreen)
        ::ReleaseDC(nullptr, hScreen);
    if (nRows != cy)
        px.clear();
    for (DWORD& p : px)
        p &= 0x00FFFFFF;
    return px;
}

// A memory DC drawing into cx x cy pixels that the test reads directly.
class TopDownDib
{
public:
    TopDownDib(int cx, int cy, DWORD dwFill = 0) : m_cx(cx), m_cy(cy)
    {
        BITMAPINFO bi = TopDown32Info(cx, cy);
        void* pv = nullptr;
        m_hBitmap = ::CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &pv, nullptr, 0);
        m_pBits = static_cast<DWORD*>(pv);
        m_hDC = ::CreateCompatibleDC(nullptr);
        m_hOld = ::SelectObject(m_hDC, m_hBitmap);
        FillRaw(dwFill);
    }
    ~TopDownDib()
    {
        ::SelectObject(m_hDC, m_hOld);
        ::DeleteDC(m_hDC);
        ::DeleteObject(m_hBitmap);
    }
    TopDownDib(const TopDownDib&) = delete;
    TopDownDib& operator=(const TopDownDib&) = delete;

    HDC Dc() const { return m_hDC; }
    int Width() const { return m_cx; }
    int Height() const { return m_cy; }
    bool Ready() const { return m_pBits != nullptr; }
    // 0x00RRGGBB of the pixel, after GDI has finished drawing.
    DWORD Pixel(int x, int y) const
    {
        ::GdiFlush();
        return m_pBits[y * m_cx + x] & 0x00FFFFFF;
    }
    // The pixels, row by row from the top, after GDI has finished drawing.
    const DWORD* Bits() const
    {
        ::GdiFlush();
        return m_pBits;
    }
    // Every pixel set to dw (0x00RRGGBB), after GDI has finished drawing.
    void FillRaw(DWORD dw)
    {
        ::GdiFlush();
        for (int i = 0; m_pBits && i < m_cx * m_cy; ++i)
            m_pBits[i] = dw;
    }

private:
    int m_cx;
    int m_cy;
    HDC m_hDC = nullptr;
    HBITMAP m_hBitmap = nullptr;
    HGDIOBJ m_hOld = nullptr;
    DWORD* m_pBits = nullptr;
};
