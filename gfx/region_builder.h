// Turning rows of pixels into the rectangle list of a window region.
//   RegionData        a growable RGNDATA block: the header and one-row rectangles
//   BuildRegionData   scans pixel rows in a DIB format, leaving out a key colour
#pragma once

#include "framework/win32.h"

#include <stddef.h>

// The rectangle list handed to ExtCreateRegion in one piece. It starts with room
// for one rectangle per row, which is enough for a face with one run per row,
// and grows by GROWTH rectangles whenever the list fills up, so that there is
// always room for one more.
class RegionData {
public:
    enum { GROWTH = 40 };

    RegionData();
    ~RegionData();
    RegionData(const RegionData&) = delete;
    RegionData& operator=(const RegionData&) = delete;

    // Starts an empty list (dwSize 32, RDH_RECTANGLES, nCount 0) with room for
    // nCapacity rectangles, at least one. A block left from before is used
    // again when it is large enough. FALSE when the memory is not there.
    BOOL Reset(DWORD nCapacity);
    // Frees the list; GetData() is NULL afterwards.
    void Clear();

    // Stores the rectangle at position nCount. When the list is then full it
    // grows by GROWTH. FALSE when there is no list or the growth failed (the
    // rectangles stored so far stay).
    BOOL Append(LONG left, LONG top, LONG right, LONG bottom)
    {
        if (!m_pData || m_pData->rdh.nCount >= m_nCapacity)
            return FALSE;
        RECT& rc = reinterpret_cast<RECT*>(m_pData->Buffer)[m_pData->rdh.nCount++];
        rc.left = left;
        rc.top = top;
        rc.right = right;
        rc.bottom = bottom;
        return m_pData->rdh.nCount < m_nCapacity ? TRUE : Grow();
    }

    DWORD GetCount() const;
    DWORD GetCapacity() const { return m_nCapacity; }
    const RECT* GetRects() const;
    const RGNDATA* GetData() const { return m_pData; }
    // Bytes of the header and the stored rectangles: what ExtCreateRegion reads.
    DWORD GetSize() const;

    // One ExtCreateRegion over the list; NULL without a list or when it fails.
    HRGN CreateRegion() const;

private:
    BOOL Grow();

    RGNDATA* m_pData;
    DWORD m_nCapacity;   // rectangles the list may hold before it grows
    DWORD m_nAllocated;  // rectangles the block has room for: at least m_nCapacity
};

// Collects one rectangle per horizontal run of pixels that differ from crKey,
// row by row from the top of the image, left to right within a row, each one
// pixel high; runs on neighbouring rows are not merged. Coordinates have their
// origin at the top-left pixel, y growing downwards.
//
// pbi and pBits are laid out as GetDIBits delivers them: rows padded to a
// multiple of 4 bytes, bottom-up for a positive biHeight, top-down for a
// negative one. Formats:
//   8 bits   BI_RGB; 256 palette entries follow the header (fewer when biClrUsed
//            says so; a pixel naming an entry beyond them is kept). A pixel is
//            left out when its palette entry, all four bytes, equals the key,
//            whichever index it uses.
//   16 bits  BI_BITFIELDS with the three colour masks after the header, or
//            BI_RGB meaning 5-5-5. The key is put into the layout of the masks
//            (5-6-5 when the masks are missing) and compared as 16 bits.
//   24 bits  BI_RGB; red, green and blue compared, whatever byte follows.
//   32 bits  BI_RGB or BI_BITFIELDS; all four bytes compared, so a pixel with
//            a non-zero top byte never equals an ordinary COLORREF key.
// The key is converted into the pixel form once; no pixel is converted.
//
// pData is reset to a capacity of one rectangle per row (a block it holds
// from before is used again). FALSE, with pData cleared, for another format
// (1 or 4 bits, compressed rows), a negative width, cbBits smaller than the
// rows, or memory that is not there. An image of no pixels gives TRUE and an
// empty list.
BOOL BuildRegionData(const BITMAPINFO* pbi, const void* pBits, size_t cbBits,
                     COLORREF crKey, RegionData* pData);

// Bytes per row of a DIB of this width and bit count, padded to 4 bytes; 0 for
// a negative width or a row too long to allocate.
size_t DibStride(LONG nWidth, WORD nBitCount);
