// Region from a bitmap: SkinBitmap::CreateRegion against the platform calls it
// makes, and, for information, its pixel scan against one fetch of the same
// pixels (the scan is a small part of CreateRegion: the fetch and
// ExtCreateRegion take nearly all of it).
#include "bench/fixtures.h"
#include "bench/harness.h"
#include "gfx/region_builder.h"
#include "gfx/skin_bitmap.h"

#include <stdio.h>

namespace {

// The big image stays under a thousand rows: Wine's ExtCreateRegion grows with
// the square of the region's rows and rectangles, and the 7,000 rectangles of
// 8 runs per row already keep it busy for some 150 ms a call.
const int IMAGE_WIDTH = 1024;
const int IMAGE_HEIGHT = 768;
const int IMAGE_RUNS = 8;

struct RegionCase
{
    const char* pszName;
    Pixels pixels;
    int nBitCount;
};

std::string SizeText(const Pixels& pixels, int nBitCount, DWORD nRects)
{
    char sz[96];
    snprintf(sz, sizeof sz, "%dx%d, %d bpp, %lu rects", pixels.nWidth, pixels.nHeight, nBitCount,
             static_cast<unsigned long>(nRects));
    return sz;
}

void MeasureCase(const RegionCase& c, const BenchOptions& options, std::vector<BenchRow>* pRows,
                 std::vector<BenchRow>* pScanRows)
{
    SkinBitmap bitmap;
    bitmap.Attach(MakeTestBitmap(c.pixels, c.nBitCount));
    const HBITMAP hBitmap = static_cast<HBITMAP>(bitmap.GetSafeHandle());

    // What CreateRegion hands to ExtCreateRegion, made once for the baseline.
    RegionData prepared;
    bitmap.CollectRegionRects(BENCH_KEY, &prepared);

    // The fetch as CreateRegion makes it, for the scan and the baseline.
    BITMAP bm = {};
    GetObjectA(hBitmap, sizeof bm, &bm);
    DibFormat queried = {};
    queried.header.biSize = sizeof(BITMAPINFOHEADER);
    HDC hIC = CreateICA("DISPLAY", nullptr, nullptr, nullptr);
    GetDIBits(hIC, hBitmap, 0, bm.bmHeight, nullptr, reinterpret_cast<BITMAPINFO*>(&queried), DIB_RGB_COLORS);
    const size_t cbBits = DibStride(queried.header.biWidth, queried.header.biBitCount) * bm.bmHeight;
    std::vector<BYTE> bits(cbBits + 4);
    DibFormat fetched = queried;
    GetDIBits(hIC, hBitmap, 0, bm.bmHeight, bits.data(), reinterpret_cast<BITMAPINFO*>(&fetched), DIB_RGB_COLORS);
    if (queried.header.biBitCount != c.nBitCount)
        fprintf(stderr, "bench: %s came out as %d bpp\n", c.pszName, queried.header.biBitCount);

    auto measured = [&] {
        HRGN hRgn = bitmap.CreateRegion(BENCH_KEY);
        DeleteObject(hRgn);
    };
    auto baseline = [&] {
        FetchLikeCreateRegion(hBitmap, bits.data());
        HRGN hRgn = ExtCreateRegion(nullptr, prepared.GetSize(), prepared.GetData());
        DeleteObject(hRgn);
    };
    const bool bBig = c.pixels.nHeight > 100;
    const PairTiming region = TimePair(measured, baseline, PlanFor(options, bBig ? 9 : 15, bBig ? 300000 : 20000));
    pRows->push_back(RatioRow(std::string("CreateRegion, ") + c.pszName,
                              SizeText(c.pixels, c.nBitCount, prepared.GetCount()),
                              region.dMeasuredUs, region.dBaselineUs, 1.25));

    // The scan alone: the rectangle list from the fetched rows, against one
    // fetch; no target of its own, the CreateRegion row above is the one a
    // user feels.
    RegionData scanned;
    auto scan = [&] {
        BuildRegionData(reinterpret_cast<const BITMAPINFO*>(&fetched), bits.data(), cbBits, BENCH_KEY, &scanned);
    };
    std::vector<BYTE> fetchBits(cbBits + 4);
    auto fetch = [&] {
        DibFormat f = queried;
        GetDIBits(hIC, hBitmap, 0, bm.bmHeight, fetchBits.data(), reinterpret_cast<BITMAPINFO*>(&f), DIB_RGB_COLORS);
    };
    const PairTiming scanTiming = TimePair(scan, fetch, PlanFor(options, 15, bBig ? 100000 : 20000));
    pScanRows->push_back(CompareRow(std::string("pixel scan alone, ") + c.pszName,
                                    SizeText(c.pixels, c.nBitCount, scanned.GetCount()),
                                    scanTiming.dMeasuredUs, scanTiming.dBaselineUs));
    DeleteDC(hIC);
}

std::vector<BenchRow> RunRegion(const BenchOptions& options)
{
    const Pixels face = FacePixels();
    const Pixels image = RunsPixels(IMAGE_WIDTH, IMAGE_HEIGHT, IMAGE_RUNS);
    const RegionCase cases[] = {
        {"button face", face, 24},
        {"button face", face, 32},
        {"image, many runs", image, 24},
        {"image, many runs", image, 32},
    };
    std::vector<BenchRow> rows, scanRows;
    for (const RegionCase& c : cases)
        MeasureCase(c, options, &rows, &scanRows);
    rows.insert(rows.end(), scanRows.begin(), scanRows.end());
    return rows;
}

const BenchGroupRegistrar registrar(10, "region", RunRegion);

}  // namespace
