/*
 * Builds GDI bitmaps with known pixels and turns region data into comparable text. Screen bitmaps
 * are filled in one go from a colour function, while DIB sections are written pixel by pixel in
 * their raw format. Rectangles are copied out of the region data first and then printed.
 */
#include "gdi_fixtures.h"
#include "tests/support/top_down_dib.h"

#include <string.h>

HBITMAP MakeScreenBitmap(int w, int h, const std::function<DWORD(int, int)>& colour)
{
    HDC hScreen = GetDC(NULL);
    HBITMAP hBitmap = CreateCompatibleBitmap(hScreen, w, h);
    std::vector<DWORD> pixels(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            pixels[static_cast<size_t>(y) * w + x] = colour(x, y);
    BITMAPINFO bi = TopDown32Info(w, h);
    // SetDIBits converts the 32-bit rows to the screen's own format; the caller owns the bitmap
    // returned.
    SetDIBits(hScreen, hBitmap, 0, h, pixels.data(), &bi, DIB_RGB_COLORS);
    ReleaseDC(NULL, hScreen);
    return hBitmap;
}

DibBitmap::DibBitmap(int bitCount, int w, int h, DWORD compression, const DWORD* masks,
                     const std::vector<DWORD>& palette)
    : width(w), height(h), bpp(bitCount)
{
    // Masks and palette share the space after the header, which has room for 256 entries.
    std::vector<BYTE> info(sizeof(BITMAPINFOHEADER) + 256 * 4);
    BITMAPINFO* pbi = reinterpret_cast<BITMAPINFO*>(info.data());
    pbi->bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    pbi->bmiHeader.biWidth = w;
    pbi->bmiHeader.biHeight = h;
    pbi->bmiHeader.biPlanes = 1;
    pbi->bmiHeader.biBitCount = static_cast<WORD>(bitCount);
    pbi->bmiHeader.biCompression = compression;
    DWORD* pAfter = reinterpret_cast<DWORD*>(info.data() + sizeof(BITMAPINFOHEADER));
    if (masks)
        memcpy(pAfter, masks, 3 * sizeof(DWORD));
    for (size_t i = 0; i < palette.size() && i < 256; ++i)
        pAfter[i] = palette[i];  // RGBQUAD read as a DWORD is 0x00RRGGBB
    pbi->bmiHeader.biClrUsed = static_cast<DWORD>(palette.size());
    void* pv = nullptr;
    hBitmap = CreateDIBSection(NULL, pbi, DIB_RGB_COLORS, &pv, NULL, 0);
    pBits = static_cast<BYTE*>(pv);
    // Rows are padded to four bytes: 3 pixels at 24 bits are 72 bits, giving 103 / 32 = 3 and a
    // stride of 12.
    stride = ((static_cast<size_t>(w) * bitCount + 31) / 32) * 4;
}

void DibBitmap::Set(int x, int y, DWORD raw)
{
    // Rows are stored bottom-up, so y = 0 is the last row in memory.
    BYTE* pRow = pBits + stride * (height - 1 - y);
    if (bpp >= 8) {
        memcpy(pRow + x * (bpp / 8), &raw, bpp / 8);
        return;
    }
    // 1 or 4 bits: the leftmost pixel in the high bits of its byte.
    const int perByte = 8 / bpp;
    // At 4 bits, x = 0 gives shift 4 and x = 1 gives shift 0.
    const int shift = (perByte - 1 - x % perByte) * bpp;
    BYTE& b = pRow[x / perByte];
    const BYTE mask = static_cast<BYTE>(((1 << bpp) - 1) << shift);
    // Only this pixel's bits change; its neighbours in the byte are kept.
    b = static_cast<BYTE>((b & ~mask) | ((raw << shift) & mask));
}

DibBitmap::~DibBitmap()
{
    // The handle is null after Release, so a bitmap handed over is not deleted twice.
    if (hBitmap)
        DeleteObject(hBitmap);
}

std::vector<RECT> RectsOf(const RegionData& data)
{
    return std::vector<RECT>(data.GetRects(), data.GetRects() + data.GetCount());
}

std::string ShowRects(const std::vector<RECT>& rects)
{
    std::string s;
    for (const RECT& rc : rects)
        s += "(" + std::to_string(rc.left) + "," + std::to_string(rc.top) + "," +
             std::to_string(rc.right) + "," + std::to_string(rc.bottom) + ")";
    return s;
}
