// SkinBitmap: the bitmap of the user interface. It copies itself into a device
// context unscaled to a point (Draw), unscaled into a rectangle (DrawToRect) or
// stretched (StretchDraw), and turns its pixels into a window region that
// leaves out a key colour (CreateRegion).
//
// The bitmap is given with Attach (the result of LoadBitmap or
// CreateCompatibleBitmap) and owned from then on, as by any CBitmap. Nothing
// else is held: every call makes its own memory DC, does one blit and deletes
// the DC again.
//
// Drawing: the raster operation is SRCCOPY. Failures of GDI (no memory DC, no
// bitmap attached, a bitmap that cannot be selected, a failed blit) leave the
// destination as it was and still give TRUE. FALSE means the call was made
// without a destination: a null pDC, or a null pDst for DrawToRect and
// StretchDraw; then nothing is made and the destination is left untouched.
//
// CreateRegion: every pixel whose colour differs from crKey, exactly, belongs
// to the region; key pixels are holes. The pixels are fetched once in the
// bitmap's own format (an information context for the display, a format query
// and one GetDIBits of all rows), scanned in memory into one-row rectangles per
// run (see region_builder.h) and made into the region with one ExtCreateRegion.
// Region coordinates are the bitmap's pixels, origin at the top-left pixel.
//   - 8, 16, 24 and 32 bits per pixel are compared in their own format; 8 bits
//     by palette entry, 16 bits in the layout of the colour masks the fetch
//     reports (5-5-5 when there are none).
//   - A bitmap of fewer bits per pixel (1 or 4) is fetched as 32 bits per pixel
//     instead, so its region is made from the colours its pixels show: a
//     monochrome bitmap gives the region of its black or white pixels.
//   - An image size reported as 0 is taken as row stride times height.
//   - No bitmap, a width or height of 0, a failed fetch or memory that is not
//     there give NULL: the caller's SetWindowRgn(NULL) then leaves the window
//     its whole rectangle. A bitmap all of the key colour gives an empty region.
// The region belongs to the caller.
#pragma once

#include "framework/win32.h"
#include "framework/c_gdi_object.h"

class CDC;
class RegionData;

class SkinBitmap : public CBitmap
{
public:
    SkinBitmap() = default;
    SkinBitmap(SkinBitmap&&) = default;
    SkinBitmap& operator=(SkinBitmap&&) = default;

    // The source rectangle unscaled with its top-left corner at (x, y); the
    // whole bitmap when pSrc is null.
    BOOL Draw(CDC* pDC, int x, int y, const RECT* pSrc) const;
    // The bitmap part from (0, 0) of the destination's size, unscaled, at the
    // destination's top-left corner. A destination larger than the bitmap
    // shows the bitmap in its top-left part.
    BOOL DrawToRect(CDC* pDC, const RECT* pDst) const;
    // The source rectangle (the whole bitmap when pSrc is null) scaled to the
    // destination. Sets the destination's stretch mode to COLORONCOLOR and
    // leaves it so.
    BOOL StretchDraw(CDC* pDC, const RECT* pDst, const RECT* pSrc) const;

    HRGN CreateRegion(COLORREF crKey) const;
    // The fetch and the scan of CreateRegion without the region: the
    // rectangle list that CreateRegion hands to ExtCreateRegion. FALSE, with
    // pData cleared, where CreateRegion gives NULL.
    BOOL CollectRegionRects(COLORREF crKey, RegionData* pData) const;
};
