// The rectangle list where it is built: order, one-row runs, key matching per
// pixel format, growth of the list, and refusal of what cannot be scanned.
#include "gfx/region_builder.h"
#include "gdi_fixtures.h"

#include <gtest/gtest.h>

#include <string.h>
#include <random>
#include <string>
#include <vector>

namespace {

const COLORREF kKey = RGB(255, 0, 255);

// A DIB laid out as GetDIBits delivers it: header, masks or palette, rows.
struct MemDib {
    std::vector<BYTE> info = std::vector<BYTE>(sizeof(BITMAPINFOHEADER) + 256 * 4);
    std::vector<BYTE> bits;
    int width, height, bpp;
    bool topDown;
    size_t stride;

    MemDib(int bitCount, int w, int h, DWORD compression = BI_RGB, bool bTopDown = false)
        : width(w), height(h), bpp(bitCount), topDown(bTopDown), stride(DibStride(w, bitCount))
    {
        BITMAPINFOHEADER& bih = Info()->bmiHeader;
        bih.biSize = sizeof(BITMAPINFOHEADER);
        bih.biWidth = w;
        bih.biHeight = topDown ? -h : h;
        bih.biPlanes = 1;
        bih.biBitCount = static_cast<WORD>(bitCount);
        bih.biCompression = compression;
        bits.assign(stride * h, 0);
    }
    BITMAPINFO* Info() { return reinterpret_cast<BITMAPINFO*>(info.data()); }
    DWORD* Masks() { return reinterpret_cast<DWORD*>(info.data() + sizeof(BITMAPINFOHEADER)); }
    void SetEntry(int i, DWORD bgrx) { memcpy(info.data() + sizeof(BITMAPINFOHEADER) + 4 * i, &bgrx, 4); }
    BYTE* Row(int y) { return bits.data() + stride * (topDown ? y : height - 1 - y); }
    void Set(int x, int y, DWORD raw) { memcpy(Row(y) + x * bpp / 8, &raw, bpp / 8); }
    BOOL Build(RegionData* pData, COLORREF crKey = kKey)
    {
        return BuildRegionData(Info(), bits.data(), bits.size(), crKey, pData);
    }
};

// One pixel format with the raw values of the key colour and of colours that
// come close to it without being it.
struct Format {
    const char* name;
    int bpp;
    DWORD compression;
    DWORD masks[3];
    std::vector<DWORD> keys;      // raw pixels that must be left out
    std::vector<DWORD> opaques;   // raw pixels that must be kept
};

const DWORD kNoMasks[3] = {0, 0, 0};

std::vector<Format> Formats()
{
    return {
        // Palette: the key colour sits at two indexes; the others are near misses.
        {"8 bits", 8, BI_RGB, {0, 0, 0}, {7, 200}, {0, 8, 201, 255}},
        {"16 bits 5-6-5", 16, BI_BITFIELDS, {0xF800, 0x07E0, 0x001F}, {0xF81F}, {0xF81E, 0xF01F, 0xF83F, 0x7C1F}},
        {"16 bits 5-5-5", 16, BI_BITFIELDS, {0x7C00, 0x03E0, 0x001F}, {0x7C1F}, {0x7C1E, 0x781F, 0x7C3F, 0xF81F}},
        {"16 bits BI_RGB", 16, BI_RGB, {0, 0, 0}, {0x7C1F}, {0x7C1E, 0xF81F}},
        {"24 bits", 24, BI_RGB, {0, 0, 0}, {0xFF00FF}, {0xFF00FE, 0xFE00FF, 0xFF01FF, 0x00FF00}},
        {"32 bits", 32, BI_RGB, {0, 0, 0}, {0x00FF00FF}, {0x00FF00FE, 0x00FE00FF, 0x00FF01FF, 0xAAFF00FF}},
        {"32 bits BI_BITFIELDS", 32, BI_BITFIELDS, {0xFF0000, 0xFF00, 0xFF}, {0x00FF00FF}, {0x00FF00FE, 0x01FF00FF}},
    };
}

MemDib MakeDib(const Format& f, int w, int h, bool topDown = false)
{
    MemDib dib(f.bpp, w, h, f.compression, topDown);
    memcpy(dib.Masks(), f.masks, sizeof f.masks);
    if (f.bpp == 8) {
        for (int i = 0; i < 256; ++i)  // near misses of magenta: blue, green or red off by one
            dib.SetEntry(i, 0x00FF00FFu ^ (1u << (i % 24)));
        for (DWORD k : f.keys)
            dib.SetEntry(k, 0x00FF00FF);
    }
    return dib;
}

// Rows drawn as text: '.' is the key colour, '#' a colour close to it.
// The raw values cycle, so every key and every near miss of the format is used.
MemDib Paint(const Format& f, const std::vector<std::string>& rows, bool topDown = false)
{
    MemDib dib = MakeDib(f, static_cast<int>(rows[0].size()), static_cast<int>(rows.size()), topDown);
    size_t nKey = 0, nOpaque = 0;
    for (int y = 0; y < dib.height; ++y)
        for (int x = 0; x < dib.width; ++x)
            dib.Set(x, y, rows[y][x] == '.' ? f.keys[nKey++ % f.keys.size()]
                                            : f.opaques[nOpaque++ % f.opaques.size()]);
    return dib;
}

struct PatternCase {
    const char* name;
    std::vector<std::string> rows;
    std::vector<RECT> expected;
};

}  // namespace

TEST(RegionBuilder, RunsOfEveryFormatBecomeOneRowRectanglesInOrder)
{
    const std::vector<PatternCase> cases = {
        {"no key pixel: one full-width rectangle per row",
         {"####", "####", "####"},
         {{0, 0, 4, 1}, {0, 1, 4, 2}, {0, 2, 4, 3}}},
        {"all key: empty list", {"...", "..."}, {}},
        {"five-pixel row with key at 0 and 3, under a row of key",
         {".....", ".##.#", "....."},
         {{1, 1, 3, 2}, {4, 1, 5, 2}}},
        {"run reaching the right edge is closed at the width",
         {"..###", "#...."},
         {{2, 0, 5, 1}, {0, 1, 1, 2}}},
        {"runs above each other stay separate, top row first",
         {"#.##", "#.##", "...#"},
         {{0, 0, 1, 1}, {2, 0, 4, 1}, {0, 1, 1, 2}, {2, 1, 4, 2}, {3, 2, 4, 3}}},
        {"single opaque pixel in a corner", {"...", "...", "..#"}, {{2, 2, 3, 3}}},
        {"runs parted by one or two key pixels, key last in the row",
         {".##############..##############.#######.",
          "########################################"},
         {{1, 0, 15, 1}, {17, 0, 31, 1}, {32, 0, 39, 1}, {0, 1, 40, 2}}},
        {"key only in the last pixels of a row",
         {"################.", "#################"},
         {{0, 0, 16, 1}, {0, 1, 17, 2}}},
        {"long runs, key runs of three, a row ending in key",
         {".##############################...##############################.#####",
          "#####################################################################.",
          "################################......................................"},
         {{1, 0, 31, 1}, {34, 0, 64, 1}, {65, 0, 70, 1}, {0, 1, 69, 2}, {0, 2, 32, 3}}},
    };
    for (const Format& f : Formats()) {
        for (const PatternCase& c : cases) {
            for (bool topDown : {false, true}) {
                SCOPED_TRACE(std::string(f.name) + ": " + c.name + (topDown ? ", top-down" : ""));
                MemDib dib = Paint(f, c.rows, topDown);
                RegionData data;
                ASSERT_TRUE(dib.Build(&data));
                EXPECT_EQ(ShowRects(c.expected), ShowRects(RectsOf(data)));
                EXPECT_EQ(32u + 16u * c.expected.size(), data.GetSize());
                EXPECT_EQ(32u, data.GetData()->rdh.dwSize);
                EXPECT_EQ(static_cast<DWORD>(RDH_RECTANGLES), data.GetData()->rdh.iType);
            }
        }
    }
}

TEST(RegionBuilder, AgreesWithRunsFoundPixelByPixelOnRandomImages)
{
    // Random widths, heights, key densities and run lengths in every format;
    // each list checked against runs found pixel by pixel here.
    std::mt19937 rng(1222);
    const std::vector<Format> formats = Formats();
    for (int n = 0; n < 2000; ++n) {
        const Format& f = formats[rng() % formats.size()];
        const int w = 1 + static_cast<int>(rng() % (n % 10 == 0 ? 300 : 70));
        const int h = 1 + static_cast<int>(rng() % 6);
        const int keyPercent = std::vector<int>{0, 3, 50, 97, 100}[rng() % 5];
        const bool runsOfKey = rng() % 2;
        MemDib dib = MakeDib(f, w, h, rng() % 4 == 0);
        std::vector<RECT> expected;
        for (int y = 0; y < h; ++y) {
            bool key = static_cast<int>(rng() % 100) < keyPercent;
            int start = -1;
            for (int x = 0; x <= w; ++x) {
                if (x < w) {
                    if (!runsOfKey || rng() % 8 == 0)
                        key = static_cast<int>(rng() % 100) < keyPercent;
                    dib.Set(x, y, key ? f.keys[rng() % f.keys.size()] : f.opaques[rng() % f.opaques.size()]);
                }
                const bool opaque = x < w && !key;
                if (opaque && start < 0)
                    start = x;
                if (!opaque && start >= 0) {
                    expected.push_back({start, y, x, y + 1});
                    start = -1;
                }
            }
        }
        SCOPED_TRACE(std::string(f.name) + " #" + std::to_string(n) + ", " + std::to_string(w) + " x " +
                     std::to_string(h));
        RegionData data;
        ASSERT_TRUE(dib.Build(&data));
        ASSERT_EQ(ShowRects(expected), ShowRects(RectsOf(data)));
    }
}

TEST(RegionBuilder, RowOfHundredsOfRunsKeepsOrderAndGrowth)
{
    // 600 pixels, key at every even x: 300 one-pixel runs in one row, which
    // grow the list seven times; then the same row shifted by one pixel,
    // whose last run reaches the edge.
    for (const Format& f : Formats()) {
        for (int shift = 0; shift < 2; ++shift) {
            MemDib dib = MakeDib(f, 600, 1);
            std::vector<RECT> expected;
            for (int x = 0; x < 600; ++x) {
                const bool key = (x + shift) % 2 == 0;
                dib.Set(x, 0, key ? f.keys[x % f.keys.size()] : f.opaques[x % f.opaques.size()]);
                if (!key)
                    expected.push_back({x, 0, x + 1, 1});
            }
            SCOPED_TRACE(std::string(f.name) + ", shift " + std::to_string(shift));
            RegionData data;
            ASSERT_TRUE(dib.Build(&data));
            EXPECT_EQ(ShowRects(expected), ShowRects(RectsOf(data)));
            EXPECT_EQ(321u, data.GetCapacity());  // 1, then 40 more each time it filled
        }
    }
}

TEST(RegionBuilder, ButtonFaceWithoutKeyGivesOneRectanglePerRow)
{
    const Format f = Formats()[5];  // 32 bits, the screen's format
    MemDib dib = MakeDib(f, 153, 30);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 153; ++x)
            dib.Set(x, y, 0x00336699);
    RegionData data;
    ASSERT_TRUE(dib.Build(&data));
    ASSERT_EQ(30u, data.GetCount());
    for (int y = 0; y < 30; ++y) {
        const RECT& rc = data.GetRects()[y];
        EXPECT_TRUE(rc.left == 0 && rc.top == y && rc.right == 153 && rc.bottom == y + 1) << y;
    }
    // One run per row needs no growth beyond the first.
    EXPECT_EQ(30u + RegionData::GROWTH, data.GetCapacity());
}

TEST(RegionBuilder, BytesAroundAPixelDoNotDecideItsColour)
{
    // 24 bits: the key followed in memory by a pixel whose blue is 0x12, and a
    // key pixel followed by padding bytes of 0xAB: both left out.
    MemDib dib24(24, 3, 2);
    std::fill(dib24.bits.begin(), dib24.bits.end(), 0xAB);
    for (int y = 0; y < 2; ++y) {
        dib24.Set(0, y, 0xFF00FF);
        dib24.Set(1, y, 0x000012);
        dib24.Set(2, y, 0xFF00FF);
    }
    RegionData data;
    ASSERT_TRUE(dib24.Build(&data));
    EXPECT_EQ(ShowRects({{1, 0, 2, 1}, {1, 1, 2, 2}}), ShowRects(RectsOf(data)));

    // 32 bits: the top byte counts, so a magenta pixel with 0xAA on top is kept.
    MemDib dib32(32, 2, 1);
    dib32.Set(0, 0, 0xAAFF00FF);
    dib32.Set(1, 0, 0x00FF00FF);
    ASSERT_TRUE(dib32.Build(&data));
    EXPECT_EQ(ShowRects({{0, 0, 1, 1}}), ShowRects(RectsOf(data)));

    // The key's own top byte stays: such a key matches no 24/32-bit pixel.
    ASSERT_TRUE(dib32.Build(&data, 0x02FF00FF));
    EXPECT_EQ(ShowRects({{0, 0, 2, 1}}), ShowRects(RectsOf(data)));
}

TEST(RegionBuilder, PaletteEntriesDecideForEightBits)
{
    // Indexes 3 and 9 both hold magenta; index 4 holds it with a non-zero
    // reserved byte, which is a different entry.
    MemDib dib(8, 6, 1);
    for (int i = 0; i < 256; ++i)
        dib.SetEntry(i, 0x00102030);
    dib.SetEntry(3, 0x00FF00FF);
    dib.SetEntry(9, 0x00FF00FF);
    dib.SetEntry(4, 0x01FF00FF);
    const BYTE row[6] = {3, 4, 9, 1, 3, 255};
    memcpy(dib.Row(0), row, 6);
    RegionData data;
    ASSERT_TRUE(dib.Build(&data));
    EXPECT_EQ(ShowRects({{1, 0, 2, 1}, {3, 0, 4, 1}, {5, 0, 6, 1}}), ShowRects(RectsOf(data)));

    // A short palette: indexes beyond it name no colour and stay in the window.
    dib.Info()->bmiHeader.biClrUsed = 8;
    ASSERT_TRUE(dib.Build(&data));
    EXPECT_EQ(ShowRects({{1, 0, 4, 1}, {5, 0, 6, 1}}), ShowRects(RectsOf(data)));
}

TEST(RegionBuilder, PalettesWithNoneOrManyKeyEntries)
{
    // 20 pixels: indexes 0..19 in turn.
    struct Case {
        const char* name;
        std::vector<int> keyIndexes;
        std::vector<RECT> expected;
    };
    const Case cases[] = {
        {"no entry holds the key: the row is one run", {}, {{0, 0, 20, 1}}},
        {"six entries hold it",
         {0, 3, 4, 10, 18, 19},
         {{1, 0, 3, 1}, {5, 0, 10, 1}, {11, 0, 18, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MemDib dib(8, 20, 1);
        for (int i = 0; i < 256; ++i)
            dib.SetEntry(i, 0x00FF00FE);
        for (int i : c.keyIndexes)
            dib.SetEntry(i, 0x00FF00FF);
        for (int x = 0; x < 20; ++x)
            dib.Set(x, 0, static_cast<DWORD>(x));
        RegionData data;
        ASSERT_TRUE(dib.Build(&data));
        EXPECT_EQ(ShowRects(c.expected), ShowRects(RectsOf(data)));
    }
}

TEST(RegionBuilder, SixteenBitsWithoutMasksAssumeFiveSixFive)
{
    MemDib dib(16, 2, 1, BI_BITFIELDS);  // masks left 0: not delivered
    dib.Set(0, 0, 0xF81F);
    dib.Set(1, 0, 0x7C1F);
    RegionData data;
    ASSERT_TRUE(dib.Build(&data));
    EXPECT_EQ(ShowRects({{1, 0, 2, 1}}), ShowRects(RectsOf(data)));
}

TEST(RegionBuilder, ListGrowsByFortyWhenItFills)
{
    // Capacity after each append, starting from one rectangle per row of a
    // one-row image: full at 1, then at 41, then at 81.
    RegionData data;
    ASSERT_TRUE(data.Reset(1));
    EXPECT_EQ(1u, data.GetCapacity());
    std::vector<DWORD> capacity;
    for (LONG i = 0; i < 82; ++i) {
        ASSERT_TRUE(data.Append(2 * i, 0, 2 * i + 1, 1));
        capacity.push_back(data.GetCapacity());
    }
    for (DWORD n = 1; n <= 82; ++n) {
        const DWORD expected = n < 41 ? 41 : n < 81 ? 81 : 121;
        EXPECT_EQ(expected, capacity[n - 1]) << "after " << n << " rectangles";
    }
    // Every rectangle survived the moves.
    for (LONG i = 0; i < 82; ++i)
        EXPECT_EQ(2 * i, data.GetRects()[i].left);

    // The same through the scan: 41 runs in one row, stored in order.
    MemDib dib(32, 82, 1);
    for (int x = 0; x < 82; ++x)
        dib.Set(x, 0, x % 2 ? 0x00FF00FF : 0x00000000);
    ASSERT_TRUE(dib.Build(&data));
    ASSERT_EQ(41u, data.GetCount());
    EXPECT_EQ(81u, data.GetCapacity());
    for (DWORD i = 0; i < 41; ++i) {
        const RECT& rc = data.GetRects()[i];
        EXPECT_TRUE(rc.left == LONG(2 * i) && rc.right == LONG(2 * i + 1) && rc.top == 0 && rc.bottom == 1) << i;
    }
}

TEST(RegionBuilder, RefusesWhatItCannotScanAndLeavesNoList)
{
    struct Bad {
        const char* name;
        int bpp;
        DWORD compression;
        LONG width;
        size_t cbShort;  // bytes missing from the rows
    };
    const Bad cases[] = {
        {"1 bit", 1, BI_RGB, 8, 0},
        {"4 bits", 4, BI_RGB, 8, 0},
        {"15 bits", 15, BI_RGB, 8, 0},
        {"8 bits RLE", 8, BI_RLE8, 8, 0},
        {"24 bits with masks", 24, BI_BITFIELDS, 8, 0},
        {"negative width", 32, BI_RGB, -8, 0},
        {"rows one byte short", 32, BI_RGB, 8, 1},
        {"24-bit rows one byte short", 24, BI_RGB, 7, 1},
        {"width too large to allocate", 32, BI_RGB, 0x7FFFFFFF, 0},
    };
    for (const Bad& c : cases) {
        SCOPED_TRACE(c.name);
        MemDib dib(32, 8, 4);  // a valid buffer of 8 x 4 at 32 bits
        BITMAPINFOHEADER& bih = dib.Info()->bmiHeader;
        bih.biBitCount = static_cast<WORD>(c.bpp);
        bih.biCompression = c.compression;
        bih.biWidth = c.width;
        size_t cb = dib.bits.size();
        if (c.cbShort)
            cb = DibStride(c.width, static_cast<WORD>(c.bpp)) * 4 - c.cbShort;
        RegionData data;
        ASSERT_TRUE(data.Reset(5));
        EXPECT_FALSE(BuildRegionData(dib.Info(), dib.bits.data(), cb, kKey, &data));
        EXPECT_EQ(nullptr, data.GetData());
        EXPECT_EQ(0u, data.GetCount());
        EXPECT_EQ(nullptr, data.CreateRegion());
    }
    MemDib dib(32, 4, 4);
    RegionData data;
    EXPECT_FALSE(BuildRegionData(dib.Info(), nullptr, dib.bits.size(), kKey, &data));
    EXPECT_FALSE(BuildRegionData(nullptr, dib.bits.data(), dib.bits.size(), kKey, &data));
    EXPECT_FALSE(dib.Build(nullptr));
}

namespace {

// A page that may not be read. A read of it is noted and then let through (the
// page becomes readable), so that the test reports it instead of crashing.
struct GuardPage {
    static BYTE* pPage;
    static size_t nSize;
    static bool bRead;

    static LONG CALLBACK OnFault(EXCEPTION_POINTERS* pInfo)
    {
        const EXCEPTION_RECORD* pRecord = pInfo->ExceptionRecord;
        if (pRecord->ExceptionCode != EXCEPTION_ACCESS_VIOLATION || pRecord->NumberParameters < 2)
            return EXCEPTION_CONTINUE_SEARCH;
        const BYTE* pAt = reinterpret_cast<const BYTE*>(pRecord->ExceptionInformation[1]);
        if (pAt < pPage || pAt >= pPage + nSize)
            return EXCEPTION_CONTINUE_SEARCH;
        bRead = true;
        DWORD nOld;
        VirtualProtect(pPage, nSize, PAGE_READONLY, &nOld);
        return EXCEPTION_CONTINUE_EXECUTION;
    }
};
BYTE* GuardPage::pPage = nullptr;
size_t GuardPage::nSize = 0;
bool GuardPage::bRead = false;

}  // namespace

TEST(RegionBuilder, ReadsNothingPastTheRows)
{
    // Rows of 36 pixels need no padding at any depth, so the last pixel of
    // the last row in memory ends the buffer, right before a page that may
    // not be read.
    SYSTEM_INFO si;
    GetSystemInfo(&si);
    const size_t nPage = si.dwPageSize;
    BYTE* pPages = static_cast<BYTE*>(VirtualAlloc(nullptr, 2 * nPage, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
    ASSERT_NE(nullptr, pPages);
    GuardPage::pPage = pPages + nPage;
    GuardPage::nSize = nPage;
    void* pHandler = AddVectoredExceptionHandler(1, GuardPage::OnFault);
    ASSERT_NE(nullptr, pHandler);
    for (const Format& f : Formats()) {
        for (bool topDown : {false, true}) {
            SCOPED_TRACE(std::string(f.name) + (topDown ? ", top-down" : ""));
            MemDib dib = Paint(f, {std::string(35, '#') + ".", std::string(36, '#')}, topDown);
            ASSERT_EQ(36u * f.bpp / 8, dib.stride);
            BYTE* pBits = GuardPage::pPage - dib.bits.size();
            memcpy(pBits, dib.bits.data(), dib.bits.size());
            DWORD nOld;
            ASSERT_TRUE(VirtualProtect(GuardPage::pPage, nPage, PAGE_NOACCESS, &nOld));
            GuardPage::bRead = false;
            RegionData data;
            ASSERT_TRUE(BuildRegionData(dib.Info(), pBits, dib.bits.size(), kKey, &data));
            EXPECT_FALSE(GuardPage::bRead) << "read past the rows";
            EXPECT_EQ(ShowRects({{0, 0, 35, 1}, {0, 1, 36, 2}}), ShowRects(RectsOf(data)));
        }
    }
    RemoveVectoredExceptionHandler(pHandler);
    VirtualFree(pPages, 0, MEM_RELEASE);
}

TEST(RegionBuilder, ImageWithoutPixelsGivesAnEmptyList)
{
    for (const auto& size : {std::make_pair(0, 5), std::make_pair(5, 0), std::make_pair(0, 0)}) {
        SCOPED_TRACE(std::to_string(size.first) + " x " + std::to_string(size.second));
        MemDib dib(32, size.first, size.second);
        RegionData data;
        ASSERT_TRUE(BuildRegionData(dib.Info(), dib.bits.data(), dib.bits.size(), kKey, &data));
        EXPECT_EQ(0u, data.GetCount());
        EXPECT_GE(data.GetCapacity(), 1u);
        HRGN hRgn = data.CreateRegion();
        ASSERT_NE(nullptr, hRgn);
        RECT rc;
        EXPECT_EQ(NULLREGION, GetRgnBox(hRgn, &rc));
        DeleteObject(hRgn);
    }
}

TEST(RegionBuilder, ListMakesTheRegionOfItsRuns)
{
    const Format f = Formats()[5];
    MemDib dib = Paint(f, {"#..##", ".....", "###.#"});
    RegionData data;
    ASSERT_TRUE(dib.Build(&data));
    HRGN hRgn = data.CreateRegion();
    ASSERT_NE(nullptr, hRgn);
    const char* rows[] = {"#..##", ".....", "###.#"};
    for (int y = -1; y <= 3; ++y)
        for (int x = -1; x <= 5; ++x) {
            const bool inside = y >= 0 && y < 3 && x >= 0 && x < 5 && rows[y][x] == '#';
            EXPECT_EQ(inside, PtInRegion(hRgn, x, y) != FALSE) << x << "," << y;
        }
    DeleteObject(hRgn);
}
