#include "gfx/region_builder.h"

#include <emmintrin.h>
#include <immintrin.h>
#include <tmmintrin.h>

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

BOOL RegionData::AppendRuns(const LONG* pEdges, DWORD nRuns, LONG top)
{
    // As many as fit before the list is full in one go, then the growth that
    // Append makes when the last of them fills it.
    while (nRuns) {
        if (!m_pData || m_pData->rdh.nCount >= m_nCapacity)
            return FALSE;
        const DWORD nCount = m_pData->rdh.nCount;
        const DWORD nFit = m_nCapacity - nCount < nRuns ? m_nCapacity - nCount : nRuns;
        RECT* prc = reinterpret_cast<RECT*>(m_pData->Buffer) + nCount;
        for (DWORD i = 0; i < nFit; ++i, pEdges += 2) {
            prc[i].left = pEdges[0];
            prc[i].top = top;
            prc[i].right = pEdges[1];
            prc[i].bottom = top + 1;
        }
        m_pData->rdh.nCount = nCount + nFit;
        nRuns -= nFit;
        if (nCount + nFit == m_nCapacity && !Grow())
            return FALSE;
    }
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

// The scan comes in three forms with the same result: a plain one that looks
// at one pixel at a time, and two that compare a block of pixels at once: 16
// with SSE2 (SSSE3 for 24 bits), 32 with AVX2, used where the processor has
// them. Each pixel format has a kernel of its own per form, so that every loop
// is compiled for one format and tests nothing about the format inside it. A
// kernel tells for pixel x whether it is the key (IsKey) and, in the block
// forms, gives the key pixels of the block from x as bits (KeyBits, bit i for
// pixel x + i).

struct Plain8 {
    const BYTE* pIsKey;  // per palette index: its entry holds the key colour
    bool IsKey(const BYTE* pRow, LONG x) const { return pIsKey[pRow[x]] != 0; }
};

struct Plain16 {
    WORD key;
    bool IsKey(const BYTE* pRow, LONG x) const
    {
        WORD v;
        memcpy(&v, pRow + 2 * x, 2);
        return v == key;
    }
};

struct Plain24 {
    DWORD key;
    bool IsKey(const BYTE* pRow, LONG x) const
    {
        // Three bytes only: the byte after the pixel may lie past the rows.
        const BYTE* p = pRow + 3 * x;
        WORD lo;
        memcpy(&lo, p, 2);
        return (lo | (static_cast<DWORD>(p[2]) << 16)) == key;
    }
};

struct Plain32 {
    DWORD key;
    bool IsKey(const BYTE* pRow, LONG x) const
    {
        DWORD v;
        memcpy(&v, pRow + 4 * x, 4);
        return v == key;
    }
};

// A palette without the key colour: every row is one run.
struct NoKey {
    bool IsKey(const BYTE*, LONG) const { return false; }
};

// Rows from the top of the image; pRow steps by nStep bytes (negative for
// bottom-up rows). Each run of non-key pixels becomes one one-row rectangle,
// and a run that reaches the right edge is closed at nWidth.
template <class Kernel>
BOOL ScanRowsPlain(const BYTE* pRow, ptrdiff_t nStep, LONG nWidth, LONG nHeight,
                   const Kernel& kernel, RegionData* pData)
{
    for (LONG y = 0; y < nHeight; ++y, pRow += nStep) {
        LONG x = 0;
        for (;;) {
            while (x < nWidth && kernel.IsKey(pRow, x))
                ++x;
            if (x == nWidth)
                break;
            const LONG nStart = x;
            while (x < nWidth && !kernel.IsKey(pRow, x))
                ++x;
            if (!pData->Append(nStart, y, x, y + 1))
                return FALSE;
        }
    }
    return TRUE;
}

// A row's run edges are gathered here before they become rectangles: an even
// count of them is a list of (left, right) pairs, an odd one ends with the
// left edge of a run still open. Handed over whenever EDGES_FLUSH are there,
// so that a block of up to 32 pixels and the row's end always fit after it.
enum { EDGES_FLUSH = 256, EDGES_ROOM = EDGES_FLUSH + 32 + 2 };

// Adds the run edges within a block of kBlock pixels at x to pEdges[nEdges...]
// as far as nMask keeps them (bit i for pixel x + i) and gives the new count.
// An edge lies at every pixel that differs in being key from the one before
// it (carry: 1 when that one is key): a run opens at a non-key pixel after a
// key one and closes at a key pixel after a non-key one, so the edges
// alternate left and right and come out as the bits of a single XOR. Their
// positions are found lowest first by counting trailing zeros.
//
// Bits decides the instructions: Count gives the number of set bits, Lowest
// the index of the lowest set bit, any value up to 32 for none. The first
// kAhead positions are written unconditionally, used or not (the count then
// says which are), so that a block with up to kAhead edges takes no branch
// that depends on how many it has.
template <int kAhead, class Bits>
__attribute__((always_inline)) inline unsigned AddEdges(unsigned keyBits, unsigned carry, unsigned nMask,
                                                        LONG x, LONG* pEdges, unsigned nEdges)
{
    unsigned edges = (keyBits ^ ((keyBits << 1) | carry)) & nMask;
    LONG* pAt = pEdges + nEdges;
    if (kAhead == 0) {
        for (; edges; edges &= edges - 1)
            *pAt++ = x + static_cast<LONG>(Bits::Lowest(edges));
        return static_cast<unsigned>(pAt - pEdges);
    }
    const unsigned nFound = Bits::Count(edges);
    for (int i = 0; i < kAhead; ++i) {
        pAt[i] = x + static_cast<LONG>(Bits::Lowest(edges));
        edges &= edges - 1;
    }
    for (pAt += kAhead; edges; edges &= edges - 1)
        *pAt++ = x + static_cast<LONG>(Bits::Lowest(edges));
    return nEdges + nFound;
}

// Hands the finished runs of row y over and moves an open run's left edge to
// the front; the caller keeps nEdges & 1 edges.
inline BOOL HandOverRuns(LONG* pEdges, unsigned nEdges, LONG y, RegionData* pData)
{
    const unsigned nRuns = nEdges / 2;
    if (!pData->AppendRuns(pEdges, nRuns, y))
        return FALSE;
    pEdges[0] = pEdges[2 * nRuns];
    return TRUE;
}

// The same rectangles as ScanRowsPlain, kBlock pixels at a time. Blocks that
// continue the pixel before them (all key after a key pixel, no key after
// another) hold no edge and cost one test each: KeyBits and a compare, or with
// kQuiet the kernel's own Quiet(pRow, x, carry, &keyBits), which needs no bits
// in pixel order and gives them only for a block that is not quiet. Only the
// blocks where runs start or end are looked into. The last pixels of a row
// come from a block that ends with the row and so overlaps the one before;
// only its edges past that one count. A row narrower than a block goes one
// pixel at a time. Always inlined into the entry point of each instruction
// set, so that the kernel's vector code is compiled into the loop.
template <int kBlock, int kAhead, bool kQuiet, class Bits, class Kernel>
__attribute__((always_inline)) inline BOOL ScanRowsBlocks(const BYTE* pRow, ptrdiff_t nStep, LONG nWidth,
                                                          LONG nHeight, const Kernel& kernel,
                                                          RegionData* pData)
{
    if (nWidth < kBlock)
        return ScanRowsPlain(pRow, nStep, nWidth, nHeight, kernel, pData);
    const unsigned nBlockMask = kBlock == 32 ? 0xFFFFFFFFu : (1u << kBlock) - 1;
    const LONG nBlocksEnd = nWidth - nWidth % kBlock;
    const unsigned nRest = static_cast<unsigned>(nWidth % kBlock);
    LONG edges[EDGES_ROOM];
    for (LONG y = 0; y < nHeight; ++y, pRow += nStep) {
        unsigned nEdges = 0;
        unsigned carry = 1;  // the pixel before the row counts as key
        for (LONG x = 0;; x += kBlock) {
            unsigned keyBits = 0;
            if constexpr (kQuiet) {
                while (x < nBlocksEnd && kernel.Quiet(pRow, x, carry, &keyBits))
                    x += kBlock;
                if (x >= nBlocksEnd)
                    break;
            } else {
                const unsigned nQuiet = carry ? nBlockMask : 0u;
                while (x < nBlocksEnd && (keyBits = kernel.KeyBits(pRow, x)) == nQuiet)
                    x += kBlock;
                if (x >= nBlocksEnd)
                    break;
            }
            nEdges = AddEdges<kAhead, Bits>(keyBits, carry, nBlockMask, x, edges, nEdges);
            carry = keyBits >> (kBlock - 1);
            if (nEdges >= EDGES_FLUSH) {
                if (!HandOverRuns(edges, nEdges, y, pData))
                    return FALSE;
                nEdges &= 1u;
            }
        }
        if (nRest)
            nEdges = AddEdges<kAhead, Bits>(kernel.KeyBits(pRow, nWidth - kBlock) >> (kBlock - nRest), carry,
                                            (1u << nRest) - 1, nBlocksEnd, edges, nEdges);
        // A run still open ends with the row: its right edge is the width.
        edges[nEdges] = nWidth;
        nEdges += nEdges & 1u;
        if (!HandOverRuns(edges, nEdges, y, pData))
            return FALSE;
    }
    return TRUE;
}

bool HasSse2()
{
    static const bool bHas = __builtin_cpu_supports("sse2");
    return bHas;
}

bool HasSsse3()
{
    static const bool bHas = __builtin_cpu_supports("sse2") && __builtin_cpu_supports("ssse3");
    return bHas;
}

bool HasAvx2()
{
    // Also tells that the system saves the wide registers. The wide form
    // counts bits with POPCNT and TZCNT, which every AVX2 processor has; asked
    // all the same.
    static const bool bHas = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("popcnt") &&
                             __builtin_cpu_supports("bmi");
    return bHas;
}

}  // namespace

// Only the code between these pragmas may use the vector instructions of its
// set; it runs only after HasSse2 / HasSsse3 / HasAvx2 said yes. The entry
// points realign the stack, which Windows keeps at 4 bytes only.
#pragma GCC push_options
#pragma GCC target("sse2,ssse3")

namespace {

// Without POPCNT counting the bits costs more than the branch it would save:
// the edges are written one by one (kAhead 0).
struct SseBits {
    static unsigned Count(unsigned v)
    {
        v = v - ((v >> 1) & 0x55555555u);
        v = (v & 0x33333333u) + ((v >> 2) & 0x33333333u);
        v = (v + (v >> 4)) & 0x0F0F0F0Fu;
        return (v * 0x01010101u) >> 24;
    }
    static unsigned Lowest(unsigned v) { return static_cast<unsigned>(__builtin_ctz(v | 0x80000000u)); }
};

struct Sse8 : Plain8 {
    __m128i keys[4];  // up to four key indexes, repeated to fill the four
    unsigned KeyBits(const BYTE* pRow, LONG x) const
    {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pRow + x));
        const __m128i eq = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, keys[0]), _mm_cmpeq_epi8(v, keys[1])),
                                        _mm_or_si128(_mm_cmpeq_epi8(v, keys[2]), _mm_cmpeq_epi8(v, keys[3])));
        return static_cast<unsigned>(_mm_movemask_epi8(eq));
    }
};

struct Sse16 : Plain16 {
    __m128i keys;
    unsigned KeyBits(const BYTE* pRow, LONG x) const
    {
        const __m128i* p = reinterpret_cast<const __m128i*>(pRow + 2 * x);
        const __m128i e0 = _mm_cmpeq_epi16(_mm_loadu_si128(p), keys);
        const __m128i e1 = _mm_cmpeq_epi16(_mm_loadu_si128(p + 1), keys);
        return static_cast<unsigned>(_mm_movemask_epi8(_mm_packs_epi16(e0, e1)));
    }
};

struct Sse24 : Plain24 {
    __m128i keys;
    unsigned KeyBits(const BYTE* pRow, LONG x) const
    {
        // Four pixels of three bytes spread to four DWORDs with a zero top
        // byte. The last load starts 4 bytes early so that no load reaches
        // past the block's 48 bytes.
        const __m128i spread = _mm_setr_epi8(0, 1, 2, -128, 3, 4, 5, -128, 6, 7, 8, -128, 9, 10, 11, -128);
        const __m128i spreadLast = _mm_setr_epi8(4, 5, 6, -128, 7, 8, 9, -128, 10, 11, 12, -128, 13, 14, 15, -128);
        const BYTE* p = pRow + 3 * x;
        const __m128i a = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), spread);
        const __m128i b = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 12)), spread);
        const __m128i c = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 24)), spread);
        const __m128i d = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 32)), spreadLast);
        const __m128i ab = _mm_packs_epi32(_mm_cmpeq_epi32(a, keys), _mm_cmpeq_epi32(b, keys));
        const __m128i cd = _mm_packs_epi32(_mm_cmpeq_epi32(c, keys), _mm_cmpeq_epi32(d, keys));
        return static_cast<unsigned>(_mm_movemask_epi8(_mm_packs_epi16(ab, cd)));
    }
};

struct Sse32 : Plain32 {
    __m128i keys;
    unsigned KeyBits(const BYTE* pRow, LONG x) const
    {
        const __m128i* p = reinterpret_cast<const __m128i*>(pRow + 4 * x);
        const __m128i e0 = _mm_cmpeq_epi32(_mm_loadu_si128(p), keys);
        const __m128i e1 = _mm_cmpeq_epi32(_mm_loadu_si128(p + 1), keys);
        const __m128i e2 = _mm_cmpeq_epi32(_mm_loadu_si128(p + 2), keys);
        const __m128i e3 = _mm_cmpeq_epi32(_mm_loadu_si128(p + 3), keys);
        return static_cast<unsigned>(_mm_movemask_epi8(_mm_packs_epi16(_mm_packs_epi32(e0, e1),
                                                                        _mm_packs_epi32(e2, e3))));
    }
};

__attribute__((force_align_arg_pointer))
BOOL ScanSse8(const BYTE* pRow, ptrdiff_t nStep, LONG nWidth, LONG nHeight, const BYTE* pIsKey,
              const BYTE* pKeys, int nKeys, RegionData* pData)
{
    Sse8 kernel;
    kernel.pIsKey = pIsKey;
    for (int i = 0; i < 4; ++i)
        kernel.keys[i] = _mm_set1_epi8(static_cast<char>(pKeys[i < nKeys ? i : 0]));
    return ScanRowsBlocks<16, 0, false, SseBits>(pRow, nStep, nWidth, nHeight, kernel, pData);
}

__attribute__((force_align_arg_pointer))
BOOL ScanSse16(const BYTE* pRow, ptrdiff_t nStep, LONG nWidth, LONG nHeight, WORD key, RegionData* pData)
{
    Sse16 kernel;
    kernel.key = key;
    kernel.keys = _mm_set1_epi16(static_cast<short>(key));
    return ScanRowsBlocks<16, 0, false, SseBits>(pRow, nStep, nWidth, nHeight, kernel, pData);
}

__attribute__((force_align_arg_pointer))
BOOL ScanSse24(const BYTE* pRow, ptrdiff_t nStep, LONG nWidth, LONG nHeight, DWORD key, RegionData* pData)
{
    Sse24 kernel;
    kernel.key = key;
    kernel.keys = _mm_set1_epi32(static_cast<int>(key));
    return ScanRowsBlocks<16, 0, false, SseBits>(pRow, nStep, nWidth, nHeight, kernel, pData);
}

__attribute__((force_align_arg_pointer))
BOOL ScanSse32(const BYTE* pRow, ptrdiff_t nStep, LONG nWidth, LONG nHeight, DWORD key, RegionData* pData)
{
    Sse32 kernel;
    kernel.key = key;
    kernel.keys = _mm_set1_epi32(static_cast<int>(key));
    return ScanRowsBlocks<16, 0, false, SseBits>(pRow, nStep, nWidth, nHeight, kernel, pData);
}

}  // namespace

#pragma GCC pop_options

#pragma GCC push_options
#pragma GCC target("avx2,popcnt,bmi")

namespace {

// Counting bits is one instruction here, so a block with edges has its first
// two written ahead: two cover a block where a run ends and the next begins.
struct AvxBits {
    static unsigned Count(unsigned v) { return static_cast<unsigned>(_mm_popcnt_u32(v)); }
    static unsigned Lowest(unsigned v) { return _tzcnt_u32(v); }
};
const int AVX_AHEAD = 2;

// The wide kernels broadcast the key where they use it; the compiler keeps it
// in a register across the loop. They give 32 pixels a call. Quiet tells from
// the compares alone, in whatever order they hold the pixels, whether all of
// them are key (carry 1) or none is (carry 0); only when neither holds does it
// put them in order for the key bits.

__attribute__((always_inline)) inline bool AllOrNone(__m256i any, __m256i all, unsigned carry)
{
    return carry ? _mm256_testc_si256(all, _mm256_set1_epi32(-1)) != 0 : _mm256_testz_si256(any, any) != 0;
}

// The key bits of four compares of eight pixels each, e0 holding pixels 0-7,
// e1 8-15 and so on, one DWORD each.
__attribute__((always_inline)) inline unsigned Bits8x4(__m256i e0, __m256i e1, __m256i e2, __m256i e3)
{
    // Per lane packing leaves the DWORDs of four pixels each in the order
    // 0, 2, 4, 6, 1, 3, 5, 7.
    const __m256i packed = _mm256_packs_epi16(_mm256_packs_epi32(e0, e1), _mm256_packs_epi32(e2, e3));
    const __m256i order = _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7);
    return static_cast<unsigned>(_mm256_movemask_epi8(_mm256_permutevar8x32_epi32(packed, order)));
}

// Quiet for such four compares.
__attribute__((always_inline)) inline bool Quiet8x4(__m256i e0, __m256i e1, __m256i e2, __m256i e3,
                                                    unsigned carry, unsigned* pKeyBits)
{
    if (AllOrNone(_mm256_or_si256(_mm256_or_si256(e0, e1), _mm256_or_si256(e2, e3)),
                  _mm256_and_si256(_mm256_and_si256(e0, e1), _mm256_and_si256(e2, e3)), carry))
        return true;
    *pKeyBits = Bits8x4(e0, e1, e2, e3);
    return false;
}

struct Avx8 : Plain8 {
    __m256i keys[4];
    __m256i Equal(const BYTE* pRow, LONG x) const
    {
        const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(pRow + x));
        return _mm256_or_si256(_mm256_or_si256(_mm256_cmpeq_epi8(v, keys[0]), _mm256_cmpeq_epi8(v, keys[1])),
                               _mm256_or_si256(_mm256_cmpeq_epi8(v, keys[2]), _mm256_cmpeq_epi8(v, keys[3])));
    }
    unsigned KeyBits(const BYTE* pRow, LONG x) const
    {
        return static_cast<unsigned>(_mm256_movemask_epi8(Equal(pRow, x)));
    }
    bool Quiet(const BYTE* pRow, LONG x, unsigned carry, unsigned* pKeyBits) const
    {
        const __m256i eq = Equal(pRow, x);
        if (AllOrNone(eq, eq, carry))
            return true;
        *pKeyBits = static_cast<unsigned>(_mm256_movemask_epi8(eq));
        return false;
    }
};

struct Avx16 : Plain16 {
    unsigned KeyBits(const BYTE* pRow, LONG x) const
    {
        const __m256i keys = _mm256_set1_epi16(static_cast<short>(key));
        const __m256i* p = reinterpret_cast<const __m256i*>(pRow + 2 * x);
        const __m256i e0 = _mm256_cmpeq_epi16(_mm256_loadu_si256(p), keys);
        const __m256i e1 = _mm256_cmpeq_epi16(_mm256_loadu_si256(p + 1), keys);
        // Packing works per 128-bit lane: the middle quarters change places.
        const __m256i packed = _mm256_permute4x64_epi64(_mm256_packs_epi16(e0, e1), 0xD8);
        return static_cast<unsigned>(_mm256_movemask_epi8(packed));
    }
    bool Quiet(const BYTE* pRow, LONG x, unsigned carry, unsigned* pKeyBits) const
    {
        const __m256i keys = _mm256_set1_epi16(static_cast<short>(key));
        const __m256i* p = reinterpret_cast<const __m256i*>(pRow + 2 * x);
        const __m256i e0 = _mm256_cmpeq_epi16(_mm256_loadu_si256(p), keys);
        const __m256i e1 = _mm256_cmpeq_epi16(_mm256_loadu_si256(p + 1), keys);
        if (AllOrNone(_mm256_or_si256(e0, e1), _mm256_and_si256(e0, e1), carry))
            return true;
        *pKeyBits = static_cast<unsigned>(
            _mm256_movemask_epi8(_mm256_permute4x64_epi64(_mm256_packs_epi16(e0, e1), 0xD8)));
        return false;
    }
};

struct Avx24 : Plain24 {
    LONG nInnerLast;  // the last block whose Quiet may read 4 bytes on either side of it
    unsigned KeyBits(const BYTE* pRow, LONG x) const
    {
        const __m256i keys = _mm256_set1_epi32(static_cast<int>(key));
        const BYTE* pb = pRow + 3 * x;
        // Four pixels of three bytes per 128-bit lane, spread to DWORDs with
        // a zero top byte. The lanes are filled so that packing, which works
        // per lane, leaves the pixels in order: register a holds pixels 0-3
        // and 16-19, b 4-7 and 20-23, c 8-11 and 24-27, d 12-15 and 28-31.
        // The last load starts 4 bytes early, and its lane's spread skips
        // them, so that no load reaches past the block's 96 bytes.
        const __m256i spread = _mm256_setr_epi8(0, 1, 2, -128, 3, 4, 5, -128, 6, 7, 8, -128, 9, 10, 11, -128,
                                                0, 1, 2, -128, 3, 4, 5, -128, 6, 7, 8, -128, 9, 10, 11, -128);
        const __m256i spreadLast = _mm256_setr_epi8(0, 1, 2, -128, 3, 4, 5, -128, 6, 7, 8, -128, 9, 10, 11, -128,
                                                    4, 5, 6, -128, 7, 8, 9, -128, 10, 11, 12, -128, 13, 14, 15, -128);
        const __m256i a = Lanes(pb, pb + 48);
        const __m256i b = Lanes(pb + 12, pb + 60);
        const __m256i c = Lanes(pb + 24, pb + 72);
        const __m256i d = Lanes(pb + 36, pb + 80);
        const __m256i ea = _mm256_cmpeq_epi32(_mm256_shuffle_epi8(a, spread), keys);
        const __m256i eb = _mm256_cmpeq_epi32(_mm256_shuffle_epi8(b, spread), keys);
        const __m256i ec = _mm256_cmpeq_epi32(_mm256_shuffle_epi8(c, spread), keys);
        const __m256i ed = _mm256_cmpeq_epi32(_mm256_shuffle_epi8(d, spreadLast), keys);
        const __m256i packed = _mm256_packs_epi16(_mm256_packs_epi32(ea, eb), _mm256_packs_epi32(ec, ed));
        return static_cast<unsigned>(_mm256_movemask_epi8(packed));
    }
    bool Quiet(const BYTE* pRow, LONG x, unsigned carry, unsigned* pKeyBits) const
    {
        const __m256i keys = _mm256_set1_epi32(static_cast<int>(key));
        const BYTE* pb = pRow + 3 * x;
        if (x < 32 || x > nInnerLast) {
            *pKeyBits = KeyBits(pRow, x);
            return *pKeyBits == (carry ? 0xFFFFFFFFu : 0u);
        }
        // One load per eight pixels, starting 4 bytes before them: its low
        // lane holds pixels 0-3 at bytes 4-15, its high lane 4-7 at bytes
        // 0-11. It reads 4 bytes either side of the block, which the blocks
        // at the ends of a row must not.
        const __m256i spread = _mm256_setr_epi8(4, 5, 6, -128, 7, 8, 9, -128, 10, 11, 12, -128, 13, 14, 15, -128,
                                                0, 1, 2, -128, 3, 4, 5, -128, 6, 7, 8, -128, 9, 10, 11, -128);
        const __m256i e0 = _mm256_cmpeq_epi32(_mm256_shuffle_epi8(Load(pb - 4), spread), keys);
        const __m256i e1 = _mm256_cmpeq_epi32(_mm256_shuffle_epi8(Load(pb + 20), spread), keys);
        const __m256i e2 = _mm256_cmpeq_epi32(_mm256_shuffle_epi8(Load(pb + 44), spread), keys);
        const __m256i e3 = _mm256_cmpeq_epi32(_mm256_shuffle_epi8(Load(pb + 68), spread), keys);
        return Quiet8x4(e0, e1, e2, e3, carry, pKeyBits);
    }
    static __m256i Load(const BYTE* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
    static __m256i Lanes(const BYTE* pLow, const BYTE* pHigh)
    {
        return _mm256_inserti128_si256(
            _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(pLow))),
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(pHigh)), 1);
    }
};

struct Avx32 : Plain32 {
    unsigned KeyBits(const BYTE* pRow, LONG x) const
    {
        const __m256i keys = _mm256_set1_epi32(static_cast<int>(key));
        const __m256i* p = reinterpret_cast<const __m256i*>(pRow + 4 * x);
        const __m256i e0 = _mm256_cmpeq_epi32(_mm256_loadu_si256(p), keys);
        const __m256i e1 = _mm256_cmpeq_epi32(_mm256_loadu_si256(p + 1), keys);
        const __m256i e2 = _mm256_cmpeq_epi32(_mm256_loadu_si256(p + 2), keys);
        const __m256i e3 = _mm256_cmpeq_epi32(_mm256_loadu_si256(p + 3), keys);
        return Bits8x4(e0, e1, e2, e3);
    }
    bool Quiet(const BYTE* pRow, LONG x, unsigned carry, unsigned* pKeyBits) const
    {
        const __m256i keys = _mm256_set1_epi32(static_cast<int>(key));
        const __m256i* p = reinterpret_cast<const __m256i*>(pRow + 4 * x);
        const __m256i e0 = _mm256_cmpeq_epi32(_mm256_loadu_si256(p), keys);
        const __m256i e1 = _mm256_cmpeq_epi32(_mm256_loadu_si256(p + 1), keys);
        const __m256i e2 = _mm256_cmpeq_epi32(_mm256_loadu_si256(p + 2), keys);
        const __m256i e3 = _mm256_cmpeq_epi32(_mm256_loadu_si256(p + 3), keys);
        return Quiet8x4(e0, e1, e2, e3, carry, pKeyBits);
    }
};

__attribute__((force_align_arg_pointer))
BOOL ScanAvx8(const BYTE* pRow, ptrdiff_t nStep, LONG nWidth, LONG nHeight, const BYTE* pIsKey,
              const BYTE* pKeys, int nKeys, RegionData* pData)
{
    Avx8 kernel;
    kernel.pIsKey = pIsKey;
    for (int i = 0; i < 4; ++i)
        kernel.keys[i] = _mm256_set1_epi8(static_cast<char>(pKeys[i < nKeys ? i : 0]));
    return ScanRowsBlocks<32, AVX_AHEAD, true, AvxBits>(pRow, nStep, nWidth, nHeight, kernel, pData);
}

__attribute__((force_align_arg_pointer))
BOOL ScanAvx16(const BYTE* pRow, ptrdiff_t nStep, LONG nWidth, LONG nHeight, WORD key, RegionData* pData)
{
    Avx16 kernel;
    kernel.key = key;
    return ScanRowsBlocks<32, AVX_AHEAD, true, AvxBits>(pRow, nStep, nWidth, nHeight, kernel, pData);
}

__attribute__((force_align_arg_pointer))
BOOL ScanAvx24(const BYTE* pRow, ptrdiff_t nStep, LONG nWidth, LONG nHeight, DWORD key, RegionData* pData)
{
    Avx24 kernel;
    kernel.key = key;
    // The block at x reads up to byte 3x + 100 of the row there: within the
    // row's 3 * nWidth bytes while x <= nWidth - 34.
    kernel.nInnerLast = nWidth - 34;
    return ScanRowsBlocks<32, AVX_AHEAD, true, AvxBits>(pRow, nStep, nWidth, nHeight, kernel, pData);
}

__attribute__((force_align_arg_pointer))
BOOL ScanAvx32(const BYTE* pRow, ptrdiff_t nStep, LONG nWidth, LONG nHeight, DWORD key, RegionData* pData)
{
    Avx32 kernel;
    kernel.key = key;
    return ScanRowsBlocks<32, AVX_AHEAD, true, AvxBits>(pRow, nStep, nWidth, nHeight, kernel, pData);
}

}  // namespace

#pragma GCC pop_options

namespace {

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
BOOL Build(const BITMAPINFO* pbi, const void* pBits, size_t cbBits, COLORREF crKey, RegionData* pData,
           RegionScan scan)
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
    const bool bSse = scan != REGION_SCAN_PLAIN && HasSse2();
    const bool bAvx = scan == REGION_SCAN_FASTEST && HasAvx2();
    BOOL bDone = FALSE;
    switch (nBits) {
    case 8: {
        // The key is looked up once per palette entry, not per pixel.
        DWORD nEntries = bih.biClrUsed;
        if (nEntries == 0 || nEntries > 256)
            nEntries = 256;
        BYTE isKey[256] = {};
        BYTE keys[256];
        int nKeys = 0;
        const BYTE* pEntries = reinterpret_cast<const BYTE*>(pbi->bmiColors);
        for (DWORD i = 0; i < nEntries; ++i) {
            DWORD entry;
            memcpy(&entry, pEntries + 4 * i, 4);
            if (entry == key) {
                isKey[i] = 1;
                keys[nKeys++] = static_cast<BYTE>(i);
            }
        }
        if (bSse && nKeys == 0)
            bDone = ScanRowsPlain(pTop, nStep, nWidth, nHeight, NoKey{}, pData);
        else if (bAvx && nKeys <= 4)
            bDone = ScanAvx8(pTop, nStep, nWidth, nHeight, isKey, keys, nKeys, pData);
        else if (bSse && nKeys <= 4)
            bDone = ScanSse8(pTop, nStep, nWidth, nHeight, isKey, keys, nKeys, pData);
        else
            bDone = ScanRowsPlain(pTop, nStep, nWidth, nHeight, Plain8{isKey}, pData);
        break;
    }
    case 16: {
        const WORD key16 = Key16(pbi, crKey);
        if (bAvx)
            bDone = ScanAvx16(pTop, nStep, nWidth, nHeight, key16, pData);
        else if (bSse)
            bDone = ScanSse16(pTop, nStep, nWidth, nHeight, key16, pData);
        else
            bDone = ScanRowsPlain(pTop, nStep, nWidth, nHeight, Plain16{key16}, pData);
        break;
    }
    case 24:
        if (bAvx)
            bDone = ScanAvx24(pTop, nStep, nWidth, nHeight, key, pData);
        else if (bSse && HasSsse3())
            bDone = ScanSse24(pTop, nStep, nWidth, nHeight, key, pData);
        else
            bDone = ScanRowsPlain(pTop, nStep, nWidth, nHeight, Plain24{key}, pData);
        break;
    default:
        if (bAvx)
            bDone = ScanAvx32(pTop, nStep, nWidth, nHeight, key, pData);
        else if (bSse)
            bDone = ScanSse32(pTop, nStep, nWidth, nHeight, key, pData);
        else
            bDone = ScanRowsPlain(pTop, nStep, nWidth, nHeight, Plain32{key}, pData);
        break;
    }
    return bDone;
}

}  // namespace

BOOL BuildRegionData(const BITMAPINFO* pbi, const void* pBits, size_t cbBits,
                     COLORREF crKey, RegionData* pData, RegionScan scan)
{
    if (!pData)
        return FALSE;
    // A list left from before is reused; on failure nothing is left.
    if (Build(pbi, pBits, cbBits, crKey, pData, scan))
        return TRUE;
    pData->Clear();
    return FALSE;
}
