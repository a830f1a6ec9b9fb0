// SkinBitmap::CreateRegion on real bitmaps of every depth: the pixels fetched
// from GDI, the rectangle list made from them, and the region's shape
// compared with regions the test builds itself.
#include "gfx/skin_bitmap.h"

#include "framework/c_dc.h"
#include "gdi_fixtures.h"
#include "tests/support/fw_test_support.h"
#include "gfx/region_builder.h"
#include "res/resource.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

namespace {

const COLORREF kKey = RGB(255, 0, 255);

using RawFn = std::function<DWORD(int, int)>;

// How a test bitmap of one format is made, and which raw pixel values are
// the key colour and which only come close to it.
struct Source {
    const char* name;
    std::function<HBITMAP(int w, int h, const RawFn& raw)> make;
    std::vector<DWORD> keys;
    std::vector<DWORD> opaques;
    std::function<DWORD(std::mt19937&)> randomOpaque;  // never the key
};

// 256 near misses of magenta, with the key itself at indexes 7 and 200.
std::vector<DWORD> Palette8()
{
    std::vector<DWORD> palette(256);
    for (int i = 0; i < 256; ++i)
        palette[i] = 0x00FF00FFu ^ (1u << (i % 24));
    palette[7] = palette[200] = 0x00FF00FF;
    return palette;
}


std::function<HBITMAP(int, int, const RawFn&)> MakeDib(int bpp, DWORD compression, const DWORD* masks,
                                                         std::vector<DWORD> palette = {})
{
    return [=](int w, int h, const RawFn& raw) {
        DibBitmap dib(bpp, w, h, compression, masks, palette);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                dib.Set(x, y, raw(x, y));
        return dib.Release();
    };
}

const DWORD kMasks565[3] = {0xF800, 0x07E0, 0x001F};

std::vector<Source> Sources()
{
    return {
        {"8 bits, key at two palette indexes", MakeDib(8, BI_RGB, nullptr, Palette8()), {7, 200}, {0, 8, 201, 255},
         [](std::mt19937& r) { DWORD i; do i = r() % 256; while (i == 7 || i == 200); return i; }},
        {"16 bits 5-6-5", MakeDib(16, BI_BITFIELDS, kMasks565), {0xF81F}, {0xF81E, 0xF01F, 0xF83F, 0x7C1F},
         [](std::mt19937& r) { DWORD v; do v = r() & 0xFFFF; while (v == 0xF81F); return v; }},
        {"16 bits 5-5-5", MakeDib(16, BI_RGB, nullptr), {0x7C1F}, {0x7C1E, 0x781F, 0x7C3F, 0x7C00},
         [](std::mt19937& r) { DWORD v; do v = r() & 0x7FFF; while (v == 0x7C1F); return v; }},
        {"24 bits", MakeDib(24, BI_RGB, nullptr), {0xFF00FF}, {0xFF00FE, 0xFE00FF, 0xFF01FF, 0x000000},
         [](std::mt19937& r) { DWORD v; do v = r() & 0xFFFFFF; while (v == 0xFF00FF); return v; }},
        {"32 bits", MakeDib(32, BI_RGB, nullptr), {0x00FF00FF}, {0x00FF00FE, 0x00FE00FF, 0xAAFF00FF, 0x01FF00FF},
         [](std::mt19937& r) { DWORD v; do v = r(); while (v == 0x00FF00FF); return v; }},
        {"screen-compatible", MakeScreenBitmap, {0x00FF00FF}, {0x00FF00FE, 0x00FE00FF, 0x00FF01FF, 0x00FFFFFF},
         [](std::mt19937& r) { DWORD v; do v = r() & 0xFFFFFF; while (v == 0xFF00FF); return v; }},
        // Fewer than 8 bits: fetched as 32 bits, so the palette's colours decide.
        {"4 bits", MakeDib(4, BI_RGB, nullptr, {0x000000, 0xFF00FF, 0xFF00FE, 0x123456, 0xFF00FF, 0xFFFFFF}),
         {1, 4}, {0, 2, 3, 5},
         [](std::mt19937& r) { static const DWORD v[] = {0, 2, 3, 5}; return v[r() % 4]; }},
        {"1 bit", MakeDib(1, BI_RGB, nullptr, {0x00FF00, 0xFF00FF}), {1}, {0},
         [](std::mt19937&) { return DWORD(0); }},
    };
}

// Text rows: '.' the key colour, '#' a colour close to it; the values cycle
// through every key and near miss of the format.
HBITMAP Paint(const Source& s, const std::vector<std::string>& rows)
{
    const int w = static_cast<int>(rows[0].size()), h = static_cast<int>(rows.size());
    return s.make(w, h, [&](int x, int y) {
        const size_t i = static_cast<size_t>(y) * w + x;
        return rows[y][x] == '.' ? s.keys[i % s.keys.size()] : s.opaques[i % s.opaques.size()];
    });
}

// The runs of kept pixels, found the plain way, as rectangles in list order.
std::vector<RECT> Runs(const std::vector<std::vector<bool>>& kept)
{
    std::vector<RECT> runs;
    for (size_t y = 0; y < kept.size(); ++y) {
        const std::vector<bool>& row = kept[y];
        for (size_t x = 0; x < row.size(); ++x) {
            if (!row[x] || (x > 0 && row[x - 1]))
                continue;
            size_t end = x;
            while (end < row.size() && row[end])
                ++end;
            runs.push_back({LONG(x), LONG(y), LONG(end), LONG(y + 1)});
        }
    }
    return runs;
}

std::vector<std::vector<bool>> Kept(const std::vector<std::string>& rows)
{
    std::vector<std::vector<bool>> kept;
    for (const std::string& row : rows) {
        kept.emplace_back();
        for (char c : row)
            kept.back().push_back(c == '#');
    }
    return kept;
}

// The region the test expects, one CombineRgn per run.
HRGN OracleRegion(const std::vector<RECT>& runs)
{
    HRGN hAll = CreateRectRgn(0, 0, 0, 0);
    for (const RECT& rc : runs) {
        HRGN hRun = CreateRectRgnIndirect(&rc);
        CombineRgn(hAll, hAll, hRun, RGN_OR);
        DeleteObject(hRun);
    }
    return hAll;
}

bool SameRegion(HRGN a, HRGN b) { return a && b && EqualRgn(a, b); }

}  // namespace

TEST(SkinBitmapRegion, EveryDepthLeavesOutExactlyTheKeyPixels)
{
    const std::vector<std::vector<std::string>> patterns = {
        {"####", "####", "####"},                 // no key: the bitmap's rectangle
        {"...", "..."},                           // all key: empty
        {".....", ".##.#", "....."},              // (1,1,3,2) and (4,1,5,2)
        {"..###", "#....", "....#"},              // runs closed at the right edge
        {"#.##", "#.##", "...#", "##.."},         // stacked runs, rows in image order
        {"#...", "....", "...."},                 // top-left pixel only
    };
    for (const Source& s : Sources()) {
        for (const auto& rows : patterns) {
            SCOPED_TRACE(std::string(s.name) + ": " + rows[0] + "/" + rows[1]);
            SkinBitmap bitmap;
            ASSERT_TRUE(bitmap.Attach(Paint(s, rows)));
            const std::vector<RECT> runs = Runs(Kept(rows));

            RegionData data;
            ASSERT_TRUE(bitmap.CollectRegionRects(kKey, &data));
            EXPECT_EQ(ShowRects(runs), ShowRects(RectsOf(data)));

            HRGN hRgn = bitmap.CreateRegion(kKey);
            HRGN hOracle = OracleRegion(runs);
            EXPECT_TRUE(SameRegion(hRgn, hOracle));
            DeleteObject(hOracle);
            DeleteObject(hRgn);
        }
    }
}

TEST(SkinBitmapRegion, RegionShapeHoldsPointByPoint)
{
    // The shape itself, not only its equality with another region: points in
    // and around a screen-compatible face with a hole and a notch.
    const std::vector<std::string> rows = {"######", "##..##", "##..##", "#####."};
    SkinBitmap bitmap;
    ASSERT_TRUE(bitmap.Attach(Paint(Sources()[5], rows)));
    HRGN hRgn = bitmap.CreateRegion(kKey);
    ASSERT_NE(nullptr, hRgn);
    for (int y = -1; y <= 4; ++y)
        for (int x = -1; x <= 6; ++x) {
            const bool inside = y >= 0 && y < 4 && x >= 0 && x < 6 && rows[y][x] == '#';
            EXPECT_EQ(inside, PtInRegion(hRgn, x, y) != FALSE) << x << "," << y;
        }
    DeleteObject(hRgn);
}

TEST(SkinBitmapRegion, ButtonFaceWithoutMagentaIsItsWholeRectangle)
{
    // A face composed from a shipped strip as the button does it: the second
    // frame drawn into a screen-compatible 153 x 30 bitmap.
    SkinBitmap strip;
    ASSERT_TRUE(strip.LoadBitmap(IDB_TOOL1));
    HDC hScreen = GetDC(NULL);
    SkinBitmap face;
    ASSERT_TRUE(face.Attach(CreateCompatibleBitmap(hScreen, 153, 30)));
    {
        CDC memDC;
        ASSERT_TRUE(memDC.CreateCompatibleDC(CDC::FromHandle(hScreen)));
        CScopedSelect select(memDC.GetSafeHdc(), face.GetSafeHandle());
        const RECT src = {153, 0, 306, 30};
        strip.Draw(&memDC, 0, 0, &src);
    }
    ReleaseDC(NULL, hScreen);

    RegionData data;
    ASSERT_TRUE(face.CollectRegionRects(kKey, &data));
    ASSERT_EQ(30u, data.GetCount());
    for (DWORD y = 0; y < 30; ++y) {
        const RECT& rc = data.GetRects()[y];
        EXPECT_TRUE(rc.left == 0 && rc.top == LONG(y) && rc.right == 153 && rc.bottom == LONG(y + 1)) << y;
    }
    HRGN hRgn = face.CreateRegion(kKey);
    HRGN hRect = CreateRectRgn(0, 0, 153, 30);
    EXPECT_TRUE(SameRegion(hRgn, hRect));
    DeleteObject(hRect);
    DeleteObject(hRgn);
    AfxDeleteTempMaps();
}

TEST(SkinBitmapRegion, FetchKeepsTheBytesThatDecide)
{
    // 24 bits: a key pixel followed in memory by a pixel with blue 0x12 is a hole.
    {
        SkinBitmap bitmap;
        ASSERT_TRUE(bitmap.Attach(MakeDib(24, BI_RGB, nullptr)(3, 1, [](int x, int) {
            return x == 0 ? 0xFF00FFu : x == 1 ? 0x000012u : 0xFF00FFu;
        })));
        RegionData data;
        ASSERT_TRUE(bitmap.CollectRegionRects(kKey, &data));
        EXPECT_EQ(ShowRects({{1, 0, 2, 1}}), ShowRects(RectsOf(data)));
    }
    // 32 bits: magenta with a top byte of 0xAA is not the key.
    {
        SkinBitmap bitmap;
        ASSERT_TRUE(bitmap.Attach(MakeDib(32, BI_RGB, nullptr)(3, 1, [](int x, int) {
            return x == 1 ? 0xAAFF00FFu : 0x00FF00FFu;
        })));
        RegionData data;
        ASSERT_TRUE(bitmap.CollectRegionRects(kKey, &data));
        EXPECT_EQ(ShowRects({{1, 0, 2, 1}}), ShowRects(RectsOf(data)));
    }
}

TEST(SkinBitmapRegion, OneRowOfFortyOneRunsGrowsTheListTwice)
{
    SkinBitmap bitmap;
    ASSERT_TRUE(bitmap.Attach(MakeScreenBitmap(82, 1, [](int x, int) {
        return x % 2 ? 0x00FF00FFu : 0x00204060u;
    })));
    RegionData data;
    ASSERT_TRUE(bitmap.CollectRegionRects(kKey, &data));
    ASSERT_EQ(41u, data.GetCount());
    // One row: capacity 1, full at 1 (41), full again at 41 (81).
    EXPECT_EQ(81u, data.GetCapacity());
    for (DWORD i = 0; i < 41; ++i)
        EXPECT_EQ(LONG(2 * i), data.GetRects()[i].left) << i;

    HRGN hRgn = bitmap.CreateRegion(kKey);
    for (int x = 0; x < 82; ++x)
        EXPECT_EQ(x % 2 == 0, PtInRegion(hRgn, x, 0) != FALSE) << x;
    DeleteObject(hRgn);
}

TEST(SkinBitmapRegion, MonochromeBitmapShapesByItsBlackAndWhite)
{
    // Rows of 16 pixels, bit set = white: 0xF00F is white, black, white.
    const WORD rows[2] = {0x0FF0, 0xF00F};
    BYTE bits[4] = {HIBYTE(rows[0]), LOBYTE(rows[0]), HIBYTE(rows[1]), LOBYTE(rows[1])};
    SkinBitmap bitmap;
    ASSERT_TRUE(bitmap.Attach(CreateBitmap(16, 2, 1, 1, bits)));
    struct {
        COLORREF key;
        std::vector<RECT> expected;
    } cases[] = {
        {RGB(0, 0, 0), {{4, 0, 12, 1}, {0, 1, 4, 2}, {12, 1, 16, 2}}},
        {RGB(255, 255, 255), {{0, 0, 4, 1}, {12, 0, 16, 1}, {4, 1, 12, 2}}},
        {kKey, {{0, 0, 16, 1}, {0, 1, 16, 2}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        RegionData data;
        ASSERT_TRUE(bitmap.CollectRegionRects(c.key, &data));
        EXPECT_EQ(ShowRects(c.expected), ShowRects(RectsOf(data)));
    }
}

TEST(SkinBitmapRegion, NoPixelsToShapeByGivesNoRegion)
{
    SkinBitmap empty;
    EXPECT_EQ(nullptr, empty.CreateRegion(kKey));
    RegionData data;
    EXPECT_FALSE(empty.CollectRegionRects(kKey, &data));
    EXPECT_EQ(0u, data.GetCount());

    // A handle that is gone by the time the region is made.
    SkinBitmap stale;
    HBITMAP hBitmap = MakeScreenBitmap(4, 4, PatternColor);
    ASSERT_TRUE(stale.Attach(hBitmap));
    DeleteObject(hBitmap);
    EXPECT_EQ(nullptr, stale.CreateRegion(kKey));
    stale.Detach();
}

TEST(SkinBitmapRegion, AgreesWithAPlainScanOnRandomBitmaps)
{
    std::mt19937 rng(20261222);
    const std::vector<Source> sources = Sources();
    for (int n = 0; n < 300; ++n) {
        const Source& s = sources[rng() % sources.size()];
        const int w = 1 + static_cast<int>(rng() % (rng() % 4 ? 64 : 240));
        const int h = 1 + static_cast<int>(rng() % (rng() % 8 ? 48 : 400));
        // Key patterns: scattered pixels of some density, or runs of random length.
        const int kind = static_cast<int>(rng() % 3);
        const double density = std::vector<double>{0.0, 0.05, 0.5, 0.95, 1.0}[rng() % 5];
        std::vector<std::vector<bool>> kept(h, std::vector<bool>(w));
        std::bernoulli_distribution isKey(density);
        for (int y = 0; y < h; ++y) {
            bool key = isKey(rng);
            for (int x = 0; x < w; ++x) {
                if (kind == 0)
                    key = isKey(rng);
                else if (rng() % (kind == 1 ? 4 : 20) == 0)
                    key = !key;
                kept[y][x] = !key;
            }
        }
        std::vector<std::vector<DWORD>> raw(h, std::vector<DWORD>(w));
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                raw[y][x] = kept[y][x] ? (rng() % 2 ? s.opaques[rng() % s.opaques.size()] : s.randomOpaque(rng))
                                       : s.keys[rng() % s.keys.size()];

        SCOPED_TRACE(std::string(s.name) + " #" + std::to_string(n) + " " + std::to_string(w) + " x " +
                     std::to_string(h));
        SkinBitmap bitmap;
        ASSERT_TRUE(bitmap.Attach(s.make(w, h, [&](int x, int y) { return raw[y][x]; })));
        const std::vector<RECT> runs = Runs(kept);

        RegionData data;
        ASSERT_TRUE(bitmap.CollectRegionRects(kKey, &data));
        ASSERT_EQ(ShowRects(runs), ShowRects(RectsOf(data)));

        HRGN hRgn = bitmap.CreateRegion(kKey);
        HRGN hOracle = OracleRegion(runs);
        ASSERT_TRUE(SameRegion(hRgn, hOracle));
        DeleteObject(hOracle);
        DeleteObject(hRgn);
    }
}

TEST(SkinBitmapRegion, DrawingAndRegionsLeaveNoGdiObjectBehind)
{
    Canvas canvas(40, 40, 0);
    CDC* pDC = CDC::FromHandle(canvas.Dc());
    SkinBitmap bitmap;
    ASSERT_TRUE(bitmap.Attach(MakeScreenBitmap(30, 20, [](int x, int y) {
        return (x * y) % 7 == 0 ? 0x00FF00FFu : PatternColor(x, y);
    })));
    SkinBitmap dib8;
    ASSERT_TRUE(dib8.Attach(Paint(Sources()[0], {"#.#.", "..##"})));
    SkinBitmap empty;
    const RECT src = {2, 2, 12, 12};
    const RECT dst = {0, 0, 20, 30};
    auto once = [&] {
        HRGN hRgn = bitmap.CreateRegion(kKey);
        EXPECT_NE(nullptr, hRgn);
        DeleteObject(hRgn);
        hRgn = dib8.CreateRegion(kKey);
        EXPECT_NE(nullptr, hRgn);
        DeleteObject(hRgn);
        EXPECT_EQ(nullptr, empty.CreateRegion(kKey));
        bitmap.Draw(pDC, 1, 1, &src);
        bitmap.Draw(pDC, 1, 1, nullptr);
        bitmap.DrawToRect(pDC, &dst);
        bitmap.StretchDraw(pDC, &dst, &src);
        bitmap.StretchDraw(pDC, &dst, nullptr);
        empty.Draw(pDC, 0, 0, &src);
    };
    once();  // the first DC use leaves objects cached by the platform
    const int nObjects = FwCountGdiObjects();
    const long nOwned = CGdiObject::GetLiveCount();
    const long nDCs = CDC::GetLiveCount();
    ASSERT_GT(nObjects, 0);
    for (int i = 0; i < 200; ++i)
        once();
    EXPECT_EQ(nObjects, FwCountGdiObjects());
    EXPECT_EQ(nOwned, CGdiObject::GetLiveCount());
    EXPECT_EQ(nDCs, CDC::GetLiveCount());
    AfxDeleteTempMaps();
}
