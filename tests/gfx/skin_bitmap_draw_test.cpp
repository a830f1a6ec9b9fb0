// SkinBitmap drawing into a real memory DC, read back pixel by pixel: which
// bitmap pixel lands on which destination pixel, what stays untouched, the
// results, and the stretch mode left on the caller's DC.
#include "gfx/skin_bitmap.h"

#include "framework/c_dc.h"
#include "gdi_fixtures.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Every canvas in these tests is filled with this colour first, so a pixel that still reads
// 0x00010203 after a call counts as not drawn on. A source pixel of the same colour would hide a
// stray copy.
const DWORD kUntouched = 0x00010203;

enum class Op { Draw, DrawToRect, StretchDraw };

// One row of the table below. RECTs are held by value, so hasSrc and hasDst decide whether the
// method gets a pointer or null. Draw is never given dst, DrawToRect is never given src, and x and
// y matter to Draw alone.
struct DrawCase {
    const char* name;
    Op op;
    int bmWidth, bmHeight;  // the source bitmap, of PatternColor pixels
    int x, y;               // Draw's point
    bool hasSrc;
    RECT src;
    bool hasDst;
    RECT dst;
    BOOL result;
    // Where bitmap pixels must appear: destination area and the bitmap
    // rectangle that maps onto it (scaled when the sizes differ).
    RECT area;
    // With the same size as area the pixels map one to one; with another size the expected pixel
    // is found by integer scaling.
    RECT from;
    // Area outside of which the canvas must be untouched (usually area).
    RECT written;
};

}  // namespace

TEST(SkinBitmapDraw, CopiesTheRightPixelsToTheRightPlace)
{
    // As area and written this empty rectangle contains no point, so every canvas pixel must still
    // be kUntouched.
    const RECT none = {0, 0, 0, 0};
    // Rows are filled by position, so a new DrawCase field in the middle shifts every value after
    // it. Destinations must fit the 160 x 60 canvas, because pixels past its edge are never
    // compared.
    const DrawCase cases[] = {
        {"Draw: second 153 x 30 frame of a 765 x 30 strip to the origin", Op::Draw, 765, 30, 0, 0,
         true, {153, 0, 306, 30}, false, none, TRUE, {0, 0, 153, 30}, {153, 0, 306, 30}, {0, 0, 153, 30}},
        {"Draw: null source, whole bitmap at (10, 20)", Op::Draw, 30, 12, 10, 20,
         false, none, false, none, TRUE, {10, 20, 40, 32}, {0, 0, 30, 12}, {10, 20, 40, 32}},
        {"Draw: inner source rectangle to an inner point", Op::Draw, 40, 30, 7, 3,
         true, {5, 6, 25, 16}, false, none, TRUE, {7, 3, 27, 13}, {5, 6, 25, 16}, {7, 3, 27, 13}},
        {"DrawToRect (5, 5, 25, 15) copies (0, 0, 20, 10) unscaled", Op::DrawToRect, 40, 30, 0, 0,
         false, none, true, {5, 5, 25, 15}, TRUE, {5, 5, 25, 15}, {0, 0, 20, 10}, {5, 5, 25, 15}},
        {"DrawToRect larger than the bitmap: bitmap in its top-left part", Op::DrawToRect, 20, 10, 0, 0,
         false, none, true, {3, 4, 60, 50}, TRUE, {3, 4, 23, 14}, {0, 0, 20, 10}, {3, 4, 60, 50}},
        {"StretchDraw 10 x 10 into 20 x 30: 2 across, 3 down", Op::StretchDraw, 30, 20, 0, 0,
         true, {2, 3, 12, 13}, true, {4, 5, 24, 35}, TRUE, {4, 5, 24, 35}, {2, 3, 12, 13}, {4, 5, 24, 35}},
        {"StretchDraw null source scales the whole bitmap, destination off the origin", Op::StretchDraw, 10, 10, 0, 0,
         false, none, true, {30, 2, 50, 32}, TRUE, {30, 2, 50, 32}, {0, 0, 10, 10}, {30, 2, 50, 32}},
        {"StretchDraw null source, unscaled", Op::StretchDraw, 12, 8, 0, 0,
         false, none, true, {7, 9, 19, 17}, TRUE, {7, 9, 19, 17}, {0, 0, 12, 8}, {7, 9, 19, 17}},
        {"StretchDraw zero width draws nothing", Op::StretchDraw, 10, 10, 0, 0,
         false, none, true, {5, 5, 5, 20}, TRUE, none, none, none},
        {"StretchDraw zero height draws nothing", Op::StretchDraw, 10, 10, 0, 0,
         true, {0, 0, 10, 10}, true, {5, 5, 20, 5}, TRUE, none, none, none},
        {"StretchDraw null destination: FALSE, nothing drawn", Op::StretchDraw, 10, 10, 0, 0,
         true, {0, 0, 10, 10}, false, none, FALSE, none, none, none},
        {"DrawToRect null destination: FALSE, nothing drawn", Op::DrawToRect, 10, 10, 0, 0,
         false, none, false, none, FALSE, none, none, none},
    };
    for (const DrawCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh canvas for each case, so that pixels and stretch mode left by one case cannot
        // satisfy the next.
        Canvas canvas(160, 60, kUntouched);
        // Starting from a mode other than COLORONCOLOR makes a change by the drawing call visible
        // afterwards.
        SetStretchBltMode(canvas.Dc(), BLACKONWHITE);
        SkinBitmap bitmap;
        ASSERT_TRUE(bitmap.Attach(MakeScreenBitmap(c.bmWidth, c.bmHeight, PatternColor)));
        CDC* pDC = CDC::FromHandle(canvas.Dc());
        const RECT* pSrc = c.hasSrc ? &c.src : nullptr;
        const RECT* pDst = c.hasDst ? &c.dst : nullptr;
        BOOL result = FALSE;
        switch (c.op) {
        case Op::Draw: result = bitmap.Draw(pDC, c.x, c.y, pSrc); break;
        case Op::DrawToRect: result = bitmap.DrawToRect(pDC, pDst); break;
        case Op::StretchDraw: result = bitmap.StretchDraw(pDC, pDst, pSrc); break;
        }
        EXPECT_EQ(c.result, result);
        // Only a stretch that ran sets the mode, and leaves it set.
        const bool stretched = c.op == Op::StretchDraw && c.hasDst;
        // The zero-width and zero-height cases do have a destination, so they must leave
        // COLORONCOLOR too, although no pixel changes. With a null destination the mode must stay
        // BLACKONWHITE.
        EXPECT_EQ(stretched ? COLORONCOLOR : BLACKONWHITE, GetStretchBltMode(canvas.Dc()));

        // Both sizes are 0 when area is empty. The divisions below are still sound, since they run
        // only for points inside area.
        const int aw = c.area.right - c.area.left, ah = c.area.bottom - c.area.top;
        const int fw = c.from.right - c.from.left, fh = c.from.bottom - c.from.top;
        int wrong = 0;
        std::string first;
        for (int y = 0; y < canvas.Height(); ++y) {
            for (int x = 0; x < canvas.Width(); ++x) {
                const POINT pt = {x, y};
                DWORD expected;
                // PtInRect leaves out the right and bottom edges, which matches the extent of a
                // copy. In the 10 x 10 into 20 x 30 case, canvas pixel (7, 11) expects column 2 +
                // 3 * 10 / 20 = 3 and row 3 + 6 * 10 / 30 = 5 of the bitmap. Area has to be tested
                // before written, because it lies inside it.
                if (PtInRect(&c.area, pt))
                    expected = PatternColor(c.from.left + (x - c.area.left) * fw / aw,
                                            c.from.top + (y - c.area.top) * fh / ah);
                else if (!PtInRect(&c.written, pt))
                    expected = kUntouched;
                else
                    continue;  // beyond the bitmap: whatever the platform gives
                // The increment runs only on a mismatch, so wrong counts them all while its old
                // value of 0 picks out the first. A misplaced copy then gives one message, not
                // thousands.
                if (canvas.Pixel(x, y) != expected && wrong++ == 0)
                    first = std::to_string(x) + "," + std::to_string(y);
            }
        }
        EXPECT_EQ(0, wrong) << "first wrong pixel at " << first;
        // pDC came from FromHandle and must not be used after this, which is why each case asks
        // for it again.
        AfxDeleteTempMaps();
    }
}

TEST(SkinBitmapDraw, StretchIgnoresTheCallersModeAndBlendsNothing)
{
    // A 20 x 20 checkerboard shrunk to 10 x 10: a blending mode would give
    // greys; whole-pixel stretching gives only black and white.
    Canvas canvas(20, 20, kUntouched);
    // HALFTONE averages source pixels when shrinking, so the result would show it if StretchDraw
    // kept the caller's mode.
    SetStretchBltMode(canvas.Dc(), HALFTONE);
    SkinBitmap bitmap;
    ASSERT_TRUE(bitmap.Attach(MakeScreenBitmap(20, 20, [](int x, int y) {
        // Each 2 x 2 block, which shrinks to one pixel, holds two black and two white pixels, so
        // any averaging must give a grey.
        return (x + y) % 2 ? 0x00FFFFFFu : 0x00000000u;
    })));
    const RECT dst = {0, 0, 10, 10};
    EXPECT_TRUE(bitmap.StretchDraw(CDC::FromHandle(canvas.Dc()), &dst, nullptr));
    EXPECT_EQ(COLORONCOLOR, GetStretchBltMode(canvas.Dc()));
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) {
            // The canvas fill is neither black nor white, so this also proves that all 100
            // destination pixels were written.
            const DWORD px = canvas.Pixel(x, y);
            EXPECT_TRUE(px == 0 || px == 0x00FFFFFF) << x << "," << y << ": " << std::hex << px;
        }
    AfxDeleteTempMaps();
}

// Two different outcomes: a missing bitmap still returns TRUE and leaves the canvas alone, while a
// null DC returns FALSE.
TEST(SkinBitmapDraw, WithoutBitmapOrDestinationNothingIsDrawn)
{
    Canvas canvas(20, 20, kUntouched);
    CDC* pDC = CDC::FromHandle(canvas.Dc());
    SkinBitmap empty;
    const RECT src = {0, 0, 10, 10};
    const RECT dst = {0, 0, 10, 10};
    // A failed drawing call is not reported: the destination just stays.
    EXPECT_TRUE(empty.Draw(pDC, 0, 0, &src));
    EXPECT_TRUE(empty.Draw(pDC, 0, 0, nullptr));
    EXPECT_TRUE(empty.DrawToRect(pDC, &dst));
    EXPECT_TRUE(empty.StretchDraw(pDC, &dst, &src));
    // One pass covers all four calls above; ASSERT stops at the first changed pixel.
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
            ASSERT_EQ(kUntouched, canvas.Pixel(x, y)) << x << "," << y;

    // With a real bitmap attached and valid rectangles passed, the null DC is the only thing left
    // that can make these calls return FALSE.
    SkinBitmap bitmap;
    ASSERT_TRUE(bitmap.Attach(MakeScreenBitmap(10, 10, PatternColor)));
    EXPECT_FALSE(bitmap.Draw(nullptr, 0, 0, &src));
    EXPECT_FALSE(bitmap.DrawToRect(nullptr, &dst));
    EXPECT_FALSE(bitmap.StretchDraw(nullptr, &dst, &src));
    AfxDeleteTempMaps();
}
