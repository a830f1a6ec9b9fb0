#include "gfx/region_builder.h"

#include <stdlib.h>
#include <string.h>

namespace {

const DWORD kHeaderSize = sizeof(RGNDATAHEADER);  // 32: two rectangles' worth

// Bytes of a block with the header and room for nCapacity rectangles, or 0 when
// that does not fit in a DWORD.
DWORD BlockSize(DWORD nCapacity)
{
    const unsigned long long cb = kHeaderSize + 16ull * nCapacity;
    return cb > 0x7FFFFFFFull ? 0 : static_cast<DWORD>(cb);
}

}  // namespace

RegionData::RegionData() : m_pData(NULL), m_nCapacity(0), m_nAllocated(0) {}

RegionData::~RegionData() { Clear(); }

void RegionData::Clear()
{
    free(m_pData);
    m_pData = NULL;
    m_nCapacity = 0;
    m_nAllocated = 0;
}

BOOL RegionData::Reset(DWORD nCapacity)
{
    if (nCapacity == 0)
        nCapacity = 1;  // the list always has room for the next rectangle
    if (!m_pData || m_nAllocated < nCapacity) {
        Clear();
        const DWORD cb = BlockSize(nCapacity);
        m_pData = cb ? static_cast<RGNDATA*>(malloc(cb)) : NULL;
        if (!m_pData)
            return FALSE;
        m_nAllocated = nCapacity;
    }
    memset(&m_pData->rdh, 0, sizeof m_pData->rdh);
    m_pData->rdh.dwSize = kHeaderSize;
    m_pData->rdh.iType = RDH_RECTANGLES;
    m_nCapacity = nCapacity;
    return TRUE;
}

BOOL RegionData::Grow()
{
    // Carries the header and the stored rectangles over.
    if (m_nCapacity > 0xFFFFFFFFu - GROWTH)
        return FALSE;
    const DWORD nGrown = m_nCapacity + GROWTH;
    if (m_nAllocated < nGrown) {
        const DWORD cb = BlockSize(nGrown);
        void* pGrown = cb ? realloc(m_pData, cb) : NULL;
        if (!pGrown)
            return FALSE;
        m_pData = static_cast<RGNDATA*>(pGrown);
        m_nAllocated = nGrown;
    }
    m_nCapacity = nGrown;
    return TRUE;
}

DWORD RegionData::GetCount() const
{
    return m_pData ? m_pData->rdh.nCount : 0;
}

const RECT* RegionData::GetRects() const
{
    return m_pData ? reinterpret_cast<const RECT*>(m_pData->Buffer) : NULL;
}

DWORD RegionData::GetSize() const
{
    return m_pData ? kHeaderSize + 16 * m_pData->rdh.nCount : 0;
}

HRGN RegionData::CreateRegion() const
{
    if (!m_pData)
        return NULL;
    return ExtCreateRegion(NULL, GetSize(), m_pData);
}

size_t DibStride(LONG nWidth, WORD nBitCount)
{
    if (nWidth < 0)
        return 0;
    const unsigned long long cb = ((static_cast<unsigned long long>(nWidth) * nBitCount + 31) / 32) * 4;
    return cb > 0x7FFFFFFFull ? 0 : static_cast<size_t>(cb);
}

namespace {

// Whether the pixel at x of a row is the key colour, one test per depth. The
// key is put into the pixel's own form once, when the test is made; no pixel
// is converted.

struct KeyIn8 {
    const bool* pIsKey;  // per palette index: its entry holds the key colour
    bool operator()(const BYTE* pRow, LONG x) const { return pIsKey[pRow[x]]; }
};

struct KeyIn16 {
    WORD key;
    bool operator()(const BYTE* pRow, LONG x) const
    {
        WORD v;
        memcpy(&v, pRow + 2 * x, 2);
        return v == key;
    }
};

struct KeyIn24 {
    DWORD key;
    bool operator()(const BYTE* pRow, LONG x) const
    {
        // The pixel's three bytes only: the byte after the last pixel of the
        // rows need not be there.
        const BYTE* p = pRow + 3 * x;
        return (p[0] | (static_cast<DWORD>(p[1]) << 8) | (static_cast<DWORD>(p[2]) << 16)) == key;
    }
};

struct KeyIn32 {
    DWORD key;
    bool operator()(const BYTE* pRow, LONG x) const
    {
        DWORD v;
        memcpy(&v, pRow + 4 * x, 4);
        return v == key;
    }
};

// Rows from the top of the image; pRow steps by nStep bytes (negative for
// bottom-up rows). A run opens at a pixel that is not the key and closes at
// the next one that is, or at the end of the row, as one one-row rectangle.
template <class IsKey>
BOOL ScanRows(const BYTE* pRow, ptrdiff_t nStep, LONG nWidth, LONG nHeight, IsKey isKey,
              RegionData* pData)
{
    for (LONG y = 0; y < nHeight; ++y, pRow += nStep) {
        LONG nStart = -1;  // left edge of the open run; -1: no run open
        for (LONG x = 0; x < nWidth; ++x) {
            const bool bOpaque = !isKey(pRow, x);
            if (nStart < 0 && bOpaque) {
                nStart = x;
            } else if (nStart >= 0 && !bOpaque) {
                if (!pData->Append(nStart, y, x, y + 1))
                    return FALSE;
                nStart = -1;
            }
        }
        if (nStart >= 0 && !pData->Append(nStart, y, nWidth, y + 1))
            return FALSE;
    }
    return TRUE;
}

// 0x00BBGGRR to 0x00RRGGBB, the form of a 24/32-bit pixel or a palette entry
// read as a little-endian DWORD; the top byte stays where it is.
DWORD SwapRedBlue(COLORREF cr)
{
    return (cr & 0xFF00FF00u) | ((cr & 0xFFu) << 16) | ((cr >> 16) & 0xFFu);
}

// One 8-bit channel in the place and width of a colour mask.
DWORD ChannelToMask(BYTE c, DWORD mask)
{
    if (mask == 0)
        return 0;
    int shift = 0;
    while (!(mask & (1u << shift)))
        ++shift;
    int bits = 0;
    while (shift + bits < 32 && (mask & (1u << (shift + bits))))
        ++bits;
    const DWORD v = bits <= 8 ? static_cast<DWORD>(c) >> (8 - bits)
                              : static_cast<DWORD>(c) << (bits - 8);
    return (v << shift) & mask;
}

WORD Key16(const BITMAPINFO* pbi, COLORREF crKey)
{
    DWORD r = 0x7C00, g = 0x03E0, b = 0x001F;  // BI_RGB: 5-5-5
    if (pbi->bmiHeader.biCompression == BI_BITFIELDS) {
        const DWORD* pMasks = reinterpret_cast<const DWORD*>(pbi->bmiColors);
        r = pMasks[0];
        g = pMasks[1];
        b = pMasks[2];
        if ((r | g | b) == 0) {  // masks not delivered: the usual 5-6-5
            r = 0xF800;
            g = 0x07E0;
            b = 0x001F;
        }
    }
    return static_cast<WORD>(ChannelToMask(GetRValue(crKey), r) | ChannelToMask(GetGValue(crKey), g) |
                             ChannelToMask(GetBValue(crKey), b));
}

// BuildRegionData without the clean-up on failure.
BOOL Build(const BITMAPINFO* pbi, const void* pBits, size_t cbBits, COLORREF crKey, RegionData* pData)
{
    if (!pbi)
        return FALSE;
    const BITMAPINFOHEADER& bih = pbi->bmiHeader;
    const LONG nWidth = bih.biWidth;
    const bool bTopDown = bih.biHeight < 0;
    const long long nRows = bTopDown ? -static_cast<long long>(bih.biHeight) : bih.biHeight;
    const WORD nBits = bih.biBitCount;
    if (nWidth < 0 || nRows > 0x7FFFFFFF)
        return FALSE;
    const bool bKnown = (nBits == 8 && bih.biCompression == BI_RGB) ||
                        (nBits == 24 && bih.biCompression == BI_RGB) ||
                        ((nBits == 16 || nBits == 32) &&
                         (bih.biCompression == BI_RGB || bih.biCompression == BI_BITFIELDS));
    if (!bKnown)
        return FALSE;
    const LONG nHeight = static_cast<LONG>(nRows);
    const size_t nStride = DibStride(nWidth, nBits);
    if (nWidth > 0 && nStride == 0)
        return FALSE;
    if (nHeight > 0 && nStride > 0 && (!pBits || nStride > cbBits / static_cast<size_t>(nHeight)))
        return FALSE;
    if (!pData->Reset(static_cast<DWORD>(nHeight)))
        return FALSE;
    if (nWidth == 0 || nHeight == 0)
        return TRUE;

    // Image row 0 is the last row in memory unless the rows are top-down.
    const BYTE* pTop = static_cast<const BYTE*>(pBits);
    ptrdiff_t nStep = static_cast<ptrdiff_t>(nStride);
    if (!bTopDown) {
        pTop += nStride * (nHeight - 1);
        nStep = -nStep;
    }

    const DWORD key = SwapRedBlue(crKey);
    switch (nBits) {
    case 8: {
        // The key is looked up once per palette entry, not per pixel.
        DWORD nEntries = bih.biClrUsed;
        if (nEntries == 0 || nEntries > 256)
            nEntries = 256;
        bool isKey[256] = {};
        const BYTE* pEntries = reinterpret_cast<const BYTE*>(pbi->bmiColors);
        for (DWORD i = 0; i < nEntries; ++i) {
            DWORD entry;
            memcpy(&entry, pEntries + 4 * i, 4);
            isKey[i] = entry == key;
        }
        return ScanRows(pTop, nStep, nWidth, nHeight, KeyIn8{isKey}, pData);
    }
    case 16:
        return ScanRows(pTop, nStep, nWidth, nHeight, KeyIn16{Key16(pbi, crKey)}, pData);
    case 24:
        return ScanRows(pTop, nStep, nWidth, nHeight, KeyIn24{key}, pData);
    default:
        return ScanRows(pTop, nStep, nWidth, nHeight, KeyIn32{key}, pData);
    }
}

}  // namespace

BOOL BuildRegionData(const BITMAPINFO* pbi, const void* pBits, size_t cbBits,
                     COLORREF crKey, RegionData* pData)
{
    if (!pData)
        return FALSE;
    // A list left from before is reused; on failure nothing is left.
    if (Build(pbi, pBits, cbBits, crKey, pData))
        return TRUE;
    pData->Clear();
    return FALSE;
}
