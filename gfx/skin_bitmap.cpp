#include "gfx/skin_bitmap.h"

#include "framework/c_dc.h"
#include "gfx/region_builder.h"

#include <stdlib.h>
#include <string.h>

namespace {

LONG Width(const RECT& rc) { return rc.right - rc.left; }
LONG Height(const RECT& rc) { return rc.bottom - rc.top; }

// Header, three colour masks or 256 palette entries: room for what the format
// query and the fetch write for any format we fetch in.
struct FormatBlock {
    BITMAPINFOHEADER header;
    RGBQUAD colors[256];
};

// The pixel rows of the fetch; freed with the scope.
struct PixelBuffer {
    BYTE* pBits = nullptr;
    ~PixelBuffer() { free(pBits); }
};

}  // namespace

// The three drawing calls share one pattern: a memory DC compatible with the
// destination, this bitmap selected into it, one blit, the previous bitmap
// selected back (the guard) and the memory DC deleted (its owner), in that order.

BOOL SkinBitmap::Draw(CDC* pDC, int x, int y, const RECT* pSrc) const
{
    if (!pDC)
        return FALSE;
    CDC memDC;
    if (!memDC.CreateCompatibleDC(pDC))
        return TRUE;
    CScopedSelect select(memDC.GetSafeHdc(), m_hObject);
    if (!select.GetPrevious())
        return TRUE;  // no bitmap to copy: the destination stays as it was
    if (pSrc) {
        pDC->BitBlt(x, y, Width(*pSrc), Height(*pSrc), &memDC, pSrc->left, pSrc->top, SRCCOPY);
    } else {
        BITMAP bm = {};
        GetBitmap(&bm);
        pDC->BitBlt(x, y, bm.bmWidth, bm.bmHeight, &memDC, 0, 0, SRCCOPY);
    }
    return TRUE;
}

BOOL SkinBitmap::DrawToRect(CDC* pDC, const RECT* pDst) const
{
    if (!pDC || !pDst)
        return FALSE;
    CDC memDC;
    if (!memDC.CreateCompatibleDC(pDC))
        return TRUE;
    CScopedSelect select(memDC.GetSafeHdc(), m_hObject);
    if (!select.GetPrevious())
        return TRUE;
    // Neither scaled nor offset: the bitmap's top-left part of the destination's size.
    pDC->BitBlt(pDst->left, pDst->top, Width(*pDst), Height(*pDst), &memDC, 0, 0, SRCCOPY);
    return TRUE;
}

BOOL SkinBitmap::StretchDraw(CDC* pDC, const RECT* pDst, const RECT* pSrc) const
{
    if (!pDC || !pDst)
        return FALSE;
    CDC memDC;
    if (!memDC.CreateCompatibleDC(pDC))
        return TRUE;
    CScopedSelect select(memDC.GetSafeHdc(), m_hObject);
    if (!select.GetPrevious())
        return TRUE;
    // Whole pixels, no blending; the caller's DC keeps this mode afterwards.
    pDC->SetStretchBltMode(COLORONCOLOR);
    if (pSrc) {
        pDC->StretchBlt(pDst->left, pDst->top, Width(*pDst), Height(*pDst), &memDC,
                        pSrc->left, pSrc->top, Width(*pSrc), Height(*pSrc), SRCCOPY);
    } else {
        BITMAP bm = {};
        GetBitmap(&bm);
        pDC->StretchBlt(pDst->left, pDst->top, Width(*pDst), Height(*pDst), &memDC,
                        0, 0, bm.bmWidth, bm.bmHeight, SRCCOPY);
    }
    return TRUE;
}

HRGN SkinBitmap::CreateRegion(COLORREF crKey) const
{
    RegionData data;
    if (!CollectRegionRects(crKey, &data))
        return NULL;
    // One ExtCreateRegion over the whole list: no regions are combined.
    return data.CreateRegion();
}

BOOL SkinBitmap::CollectRegionRects(COLORREF crKey, RegionData* pData) const
{
    if (!pData)
        return FALSE;
    pData->Clear();

    BITMAP bm = {};
    if (!m_hObject || !GetBitmap(&bm) || bm.bmWidth <= 0 || bm.bmHeight <= 0)
        return FALSE;

    FormatBlock format;
    memset(&format, 0, sizeof format);
    BITMAPINFOHEADER& bih = format.header;
    bih.biSize = sizeof(BITMAPINFOHEADER);
    BITMAPINFO* pbi = reinterpret_cast<BITMAPINFO*>(&format);
    const HBITMAP hBitmap = static_cast<HBITMAP>(m_hObject);

    PixelBuffer buffer;
    size_t cbBits = 0;
    {
        CDC ic;
        if (!ic.Attach(::CreateICW(L"DISPLAY", NULL, NULL, NULL)))
            return FALSE;

        // With a zero bit count the first call fills in the bitmap's own format.
        if (!::GetDIBits(ic.GetSafeHdc(), hBitmap, 0, bm.bmHeight, NULL, pbi, DIB_RGB_COLORS))
            return FALSE;
        if (bih.biHeight < 0)
            bih.biHeight = -bih.biHeight;  // rows bottom-up, as the scan expects them
        if (bih.biWidth <= 0 || bih.biHeight <= 0)
            return FALSE;
        const bool bOwnFormat =
            ((bih.biBitCount == 8 || bih.biBitCount == 24) && bih.biCompression == BI_RGB) ||
            ((bih.biBitCount == 16 || bih.biBitCount == 32) &&
             (bih.biCompression == BI_RGB || bih.biCompression == BI_BITFIELDS));
        if (!bOwnFormat) {
            // 1 or 4 bits (or anything else): have the fetch deliver the colours
            // as 32 bits; no palette comes with that.
            bih.biBitCount = 32;
            bih.biCompression = BI_RGB;
            bih.biSizeImage = 0;
            bih.biClrUsed = 0;
            bih.biClrImportant = 0;
        }

        // The rows as the fetch writes them; the reported image size may be 0
        // and is never trusted to be smaller than that.
        const size_t nStride = DibStride(bih.biWidth, bih.biBitCount);
        if (nStride == 0 || nStride > (0x7FFFFFF0u - 4) / static_cast<size_t>(bih.biHeight))
            return FALSE;
        cbBits = nStride * static_cast<size_t>(bih.biHeight);
        if (bih.biSizeImage > cbBits && bih.biSizeImage <= 0x7FFFFFF0u - 4)
            cbBits = bih.biSizeImage;
        buffer.pBits = static_cast<BYTE*>(malloc(cbBits + 4));
        if (!buffer.pBits)
            return FALSE;

        // The rows and, for 8 bits, the palette; for 16 and 32 bits the masks.
        const int nRows = bih.biHeight;
        const int nLines = ::GetDIBits(ic.GetSafeHdc(), hBitmap, 0, nRows, buffer.pBits, pbi, DIB_RGB_COLORS);
        if (nLines != nRows)
            return FALSE;  // rows missing: nothing to shape by
    }  // the information context is deleted before the scan

    return BuildRegionData(pbi, buffer.pBits, cbBits, crKey, pData);
}
