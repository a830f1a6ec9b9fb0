// The resources linked into this executable are the program's own: the
// bitmaps as GDI loads them, the dialog templates as stored and as the
// dialog manager builds them, the About menu string, the icon and the version.
#include "framework/win32.h"
#include "res/resource.h"
#include "tests/support/e2e_user.h"
#include "tests/support/program_text.h"
#include "tests/support/top_down_dib.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// A null name yields the handle of the running executable, so the lookups below read the resources
// linked into this test program itself, not those of some other file.
HINSTANCE Module()
{
    return ::GetModuleHandleA(nullptr);
}

// A text of the resources as program text (GBK), on a machine of any code page.
std::string ToGbk(const std::wstring& text)
{
    return Gbk(text.c_str());
}

// Returns a pointer into the loaded module, or null when the resource does not exist. The caller
// frees nothing, and the pointer is good while the module stays loaded. When the lookup fails,
// size is left as the caller set it, so a caller initialises it and tests the pointer first.
const BYTE* LockedResource(UINT id, LPCSTR type, DWORD* size = nullptr)
{
    HRSRC hRes = ::FindResourceA(Module(), MAKEINTRESOURCEA(id), type);
    if (!hRes)
        return nullptr;
    if (size)
        *size = ::SizeofResource(Module(), hRes);
    return static_cast<const BYTE*>(::LockResource(::LoadResource(Module(), hRes)));
}

// A bitmap resource as the program gets it (LoadBitmap), read back through
// GetDIBits as 0x00RRGGBB values, top row first.
struct Pixels {
    // Width, height and px are filled together by LoadPixels: px holds width * height values, or
    // all three are zero and empty.
    int width = 0;
    int height = 0;
    std::vector<DWORD> px;

    // The index is row-major and unchecked: in an image 765 wide, (2, 1) is element 767. Tests
    // therefore assert the dimensions, or that px is not empty, before they read fixed positions.
    DWORD At(int x, int y) const { return px[static_cast<size_t>(y) * width + x]; }
};

// Lets GDI turn the stored bitmap into an HBITMAP, copies its pixels out and deletes the handle
// again, so the result owns no GDI object. A bitmap that cannot be loaded or read gives an empty
// Pixels.
Pixels LoadPixels(UINT id)
{
    Pixels out;
    HBITMAP hBitmap = ::LoadBitmapA(Module(), MAKEINTRESOURCEA(id));
    if (!hBitmap)
        return out;
    BITMAP bm = {};
    ::GetObjectA(hBitmap, sizeof(bm), &bm);
    std::vector<DWORD> px = TopDown32Pixels(hBitmap, bm.bmWidth, bm.bmHeight);
    ::DeleteObject(hBitmap);
    // The size is taken over only together with the pixels. A failed read thus reports 0 by 0, and
    // a test on the width fails instead of At indexing an empty vector.
    if (!px.empty()) {
        out.width = bm.bmWidth;
        out.height = bm.bmHeight;
        out.px.swap(px);
    }
    return out;
}

// In these DIB values red is in the third byte and blue in the lowest: 0x00102030 gives red 0x10
// and blue 0x30. A COLORREF has the two the other way round, so GetRValue and GetBValue would swap
// them.
int Red(DWORD p) { return (p >> 16) & 0xFF; }
int Green(DWORD p) { return (p >> 8) & 0xFF; }
int Blue(DWORD p) { return p & 0xFF; }
// Near-white counts too, so lightly blended edge pixels of the lettering are taken in: 0xC8C8C8,
// which is 200 in each channel, still passes.
bool IsWhite(DWORD p) { return Red(p) >= 200 && Green(p) >= 200 && Blue(p) >= 200; }

const UINT kStripIds[] = {IDB_TOOL1, IDB_TOOL2, IDB_TOOL3, IDB_TOOL4,
                          IDB_TOOL5, IDB_TOOL6, IDB_TOOL7, IDB_TOOL8};
// Frames lie side by side in a strip: 765 pixels are five frames of 153, and the 1071 of the check
// strip are seven.
const int kFrameWidth = 153;
const int kFrameHeight = 30;

// Frame a starts at column a * 153, so frame 3 covers columns 459 to 611. The caller must know
// that the strip is wide enough. An empty strip has no rows to differ in and would compare equal,
// which is why the width is asserted first.
bool FramesEqual(const Pixels& strip, int a, int b)
{
    for (int y = 0; y < strip.height; ++y)
        for (int x = 0; x < kFrameWidth; ++x)
            if (strip.At(a * kFrameWidth + x, y) != strip.At(b * kFrameWidth + x, y))
                return false;
    return true;
}

// Sums the three channels over one frame. The largest sum, 153 * 30 * 765 = 3511350, fits the
// 32-bit long of Windows. The figure means something only when compared with another frame of the
// same size.
long FrameBrightness(const Pixels& strip, int frame)
{
    long sum = 0;
    for (int y = 0; y < strip.height; ++y)
        for (int x = 0; x < kFrameWidth; ++x) {
            DWORD p = strip.At(frame * kFrameWidth + x, y);
            sum += Red(p) + Green(p) + Blue(p);
        }
    return sum;
}

}  // namespace

// ------------------------------------------------------------------ bitmaps

TEST(ResourceBitmaps, StoredAs24BitImagesOfTheirSizes)
{
    // The eight strips are listed by number and not by constant, so the test also notices when a
    // stored bitmap no longer has its number.
    struct Case { UINT id; LONG width; LONG height; };
    const Case cases[] = {
        {IDB_BACKGROUND, 796, 568}, {130, 765, 30}, {131, 765, 30}, {132, 765, 30},
        {133, 765, 30}, {134, 765, 30}, {135, 765, 30}, {136, 765, 30}, {137, 765, 30},
        {IDB_LOGO, 64, 64}, {IDB_CHECK_STRIP, 1071, 30}, {IDB_HEADER, 796, 87},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        // The type is spelled as a number through the narrow macro because RT_BITMAP follows the
        // UNICODE setting, while FindResourceA takes a narrow pointer in either build.
        const BYTE* data = LockedResource(c.id, MAKEINTRESOURCEA(2) /* RT_BITMAP */);
        ASSERT_NE(nullptr, data);
        // A bitmap resource is stored without the file header of a .bmp file, so the info header
        // is at its very first byte.
        const BITMAPINFOHEADER* info = reinterpret_cast<const BITMAPINFOHEADER*>(data);
        EXPECT_EQ(c.width, info->biWidth);
        EXPECT_EQ(c.height, info->biHeight);  // positive: bottom-up
        EXPECT_EQ(24, info->biBitCount);
        EXPECT_EQ(static_cast<DWORD>(BI_RGB), info->biCompression);

        // The depth can be checked only on the stored header above, since the pixels read back are
        // 32 bits whatever was stored. This second look shows that GDI accepts the bitmap and
        // agrees on its size.
        Pixels px = LoadPixels(c.id);
        EXPECT_EQ(c.width, px.width);
        EXPECT_EQ(c.height, px.height);
    }
}

TEST(ResourceBitmaps, NoPixelIsTheButtonKeyColour)
{
    // A magenta pixel would cut a hole into a button's region.
    for (UINT id = IDB_BACKGROUND; id <= IDB_HEADER; ++id) {
        // The loop walks the numeric range of ids, so each number from IDB_BACKGROUND to
        // IDB_HEADER has to be a loadable bitmap; a gap fails the assertion below.
        SCOPED_TRACE(id);
        Pixels px = LoadPixels(id);
        ASSERT_FALSE(px.px.empty());
        size_t magenta = 0;
        // The comparison is exact: a nearly magenta pixel is not counted. It relies on the top
        // byte of each value being zero.
        for (DWORD p : px.px)
            magenta += p == 0xFF00FF;
        EXPECT_EQ(0u, magenta);
    }
}

TEST(ResourceBitmaps, StripFramesFollowTheButtonStates)
{
    for (UINT id : kStripIds) {
        SCOPED_TRACE(id);
        Pixels strip = LoadPixels(id);
        // Must come before the comparisons: frame 4 reads up to column 764, and At does not check
        // its range.
        ASSERT_EQ(765, strip.width);
        // Normal, focused and disabled are one picture.
        EXPECT_TRUE(FramesEqual(strip, 0, 3));
        EXPECT_TRUE(FramesEqual(strip, 0, 4));
        // Mouse-over and pressed show, and can be told from each other.
        EXPECT_FALSE(FramesEqual(strip, 0, 1));
        EXPECT_FALSE(FramesEqual(strip, 0, 2));
        EXPECT_FALSE(FramesEqual(strip, 1, 2));
        // ... as lighter variants.
        EXPECT_GT(FrameBrightness(strip, 1), FrameBrightness(strip, 0));
        EXPECT_GT(FrameBrightness(strip, 2), FrameBrightness(strip, 0));
    }
}

TEST(ResourceBitmaps, StripCaptionIsWhiteAndCentredOnDarkBlue)
{
    std::vector<std::vector<DWORD>> firstFrames;
    for (UINT id : kStripIds) {
        SCOPED_TRACE(id);
        Pixels strip = LoadPixels(id);
        ASSERT_EQ(kFrameHeight, strip.height);
        // The bounds start inside out, so a frame without a single white pixel leaves right at -1
        // and left at 153, and the check that right is not less than left fails.
        int left = kFrameWidth, right = -1, top = kFrameHeight, bottom = -1;
        for (int y = 0; y < kFrameHeight; ++y)
            for (int x = 0; x < kFrameWidth; ++x)
                if (IsWhite(strip.At(x, y))) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
        // Four characters of caption, in the middle of the face.
        ASSERT_GE(right, left);
        EXPECT_GE(right - left + 1, 40);
        // left + right + 1 is twice the middle of the caption, which avoids halves: white from
        // column 50 to 102 gives 153, a difference of 0. The limit of 4 therefore allows two
        // pixels off centre.
        EXPECT_LE(std::abs((left + right + 1) - kFrameWidth), 4);
        EXPECT_LE(std::abs((top + bottom + 1) - kFrameHeight), 4);
        // Beside the caption: a dark blue face.
        for (int y : {3, 15, 26}) {
            // Column 6 is near the left edge of the face, sampled near the top, in the middle and
            // near the bottom.
            DWORD p = strip.At(6, y);
            EXPECT_GT(Blue(p), Red(p) + 40) << "y " << y;
            EXPECT_GT(Blue(p), Green(p) + 20) << "y " << y;
            // The sum stays under 480, an average below 160 per channel, so a pale blue that
            // passes the two checks above is still refused.
            EXPECT_LT(Red(p) + Green(p) + Blue(p), 3 * 160) << "y " << y;
        }
        std::vector<DWORD> frame;
        for (int y = 0; y < kFrameHeight; ++y)
            for (int x = 0; x < kFrameWidth; ++x)
                frame.push_back(strip.At(x, y));
        // A failed assertion leaves the whole test, so the comparison below is reached only with
        // one frame for every strip, and index a there matches kStripIds[a].
        firstFrames.push_back(frame);
    }
    // Every button shows its own caption.
    for (size_t a = 0; a < firstFrames.size(); ++a)
        for (size_t b = a + 1; b < firstFrames.size(); ++b)
            EXPECT_NE(firstFrames[a], firstFrames[b]) << "strips " << kStripIds[a] << ", " << kStripIds[b];
}

TEST(ResourceBitmaps, BackgroundHasItsLayout)
{
    Pixels bg = LoadPixels(IDB_BACKGROUND);
    ASSERT_EQ(796, bg.width);
    // Counts the pixels that pass the test in a rectangle whose right and lower bounds are
    // excluded, so x1 may equal the width. The test is a plain function pointer, which takes
    // IsWhite as well as the lambdas below, since those capture nothing.
    auto count = [&](int x0, int y0, int x1, int y1, bool (*test)(DWORD)) {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                n += test(bg.At(x, y));
        return n;
    };
    // The colour tests are loose and may overlap: 0x1030A0 has red 16 and blue 160 and passes both
    // darkBlue and blue. Each one is meant for its own area of the picture, not for sorting pixels
    // into classes.
    auto darkBlue = [](DWORD p) { return Blue(p) > Red(p) + 40 && Blue(p) < 170 && Red(p) < 60; };
    auto blue = [](DWORD p) { return Blue(p) >= 140 && Blue(p) > Red(p) + 60; };
    auto black = [](DWORD p) { return p == 0; };
    auto lightBlue = [](DWORD p) { return Blue(p) >= 200 && Red(p) >= 120 && Blue(p) > Red(p) + 30; };

    // Header band across the top, with the title in white and the logo at its left.
    EXPECT_TRUE(darkBlue(bg.At(400, 3)));
    EXPECT_TRUE(darkBlue(bg.At(780, 80)));
    EXPECT_GT(count(88, 8, 600, 80, IsWhite), 300) << "title";
    EXPECT_GT(count(0, 0, 86, 86, IsWhite), 100) << "logo";
    EXPECT_EQ(0, count(700, 8, 796, 80, IsWhite)) << "title stays left of the right edge";
    // Blue panel down the left edge, behind and below the button column.
    for (int y : {95, 200, 330, 450, 530})
        EXPECT_TRUE(blue(bg.At(20, y))) << "y " << y;
    // Black panel with a thin grey frame: walking right along a row, the
    // first grey pixel is followed straight by black.
    EXPECT_TRUE(black(bg.At(480, 320)));
    // The rectangle runs from column 200 to 759 and from row 120 to 499, and every one of its
    // 212800 pixels must be pure black.
    EXPECT_EQ(count(200, 120, 760, 500, black), 560 * 380);
    // Stays -1 until the first grey pixel, which also ends the walk. Grey means three equal
    // channels between 90 and 210, so neither the black panel nor white can be taken for the
    // frame.
    int frameX = -1;
    for (int x = 160; x < 480 && frameX < 0; ++x) {
        DWORD p = bg.At(x, 320);
        if (Red(p) == Green(p) && Green(p) == Blue(p) && Red(p) >= 90 && Red(p) <= 210)
            frameX = x;
    }
    ASSERT_GE(frameX, 0);
    // Fails if the frame is more than one pixel wide at this row. The column is 480 at most, so it
    // stays inside the image.
    EXPECT_TRUE(black(bg.At(frameX + 1, 320)));
    // Light blue strip along the bottom.
    for (int x : {5, 400, 790})
        EXPECT_TRUE(lightBlue(bg.At(x, 560))) << "x " << x;
}

TEST(ResourceBitmaps, LogoAndHeaderAreThePicturesTheBackgroundShows)
{
    Pixels bg = LoadPixels(IDB_BACKGROUND);
    struct Case { UINT id; int x, y; };
    // x and y are where the picture sits in the background. The whole picture has to fit there, as
    // the background is read without a range check: the logo ends at column 77 and row 75, the
    // header spans the full 796 columns.
    const Case cases[] = { {IDB_LOGO, 14, 12}, {IDB_HEADER, 0, 0} };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        Pixels px = LoadPixels(c.id);
        ASSERT_FALSE(px.px.empty());
        int differing = 0;
        for (int y = 0; y < px.height; ++y)
            for (int x = 0; x < px.width; ++x)
                differing += px.At(x, y) != bg.At(c.x + x, c.y + y);
        EXPECT_EQ(0, differing);
    }
}

TEST(ResourceBitmaps, CheckStripTellsEveryCheckStateApart)
{
    Pixels strip = LoadPixels(IDB_CHECK_STRIP);
    // Seven frames of 153 make 1071 columns; without this check frame 6 could be read past the end
    // of a row.
    ASSERT_EQ(7 * kFrameWidth, strip.width);
    // Unchecked and checked, each normal, mouse over and pressed: six
    // different pictures; the seventh frame, which no state selects, is the
    // checked one again.
    for (int a = 0; a < 6; ++a)
        for (int b = a + 1; b < 6; ++b)
            EXPECT_FALSE(FramesEqual(strip, a, b)) << "frames " << a << ", " << b;
    EXPECT_TRUE(FramesEqual(strip, 3, 6));
}

// -------------------------------------------------------------- the string

TEST(ResourceStrings, AboutEntryReadsBackAsGbk)
{
    WCHAR wide[256] = {};
    ::LoadStringW(Module(), IDS_ABOUTBOX, wide, 256);
    const std::string gbk = Gbk(wide);
    const char* text = gbk.c_str();
    const int n = static_cast<int>(gbk.size());
    // Equality alone would also hold if the literal and the text shared some other encoding, so
    // the two byte checks below pin the encoding itself.
    EXPECT_STREQ("关于 Kestrin移动存储安全程序(&A)...", text);
    EXPECT_EQ(static_cast<int>(strlen("关于 Kestrin移动存储安全程序(&A)...")), n);
    // 关 in GBK is B9 D8.
    EXPECT_EQ(0xB9, static_cast<unsigned char>(text[0]));
    EXPECT_EQ(0xD8, static_cast<unsigned char>(text[1]));
}

// --------------------------------------------------------------- dialogs

namespace {

// One control as ParseTemplate reads it, with the standard and the extended layout brought to the
// same fields.
struct TemplateItem {
    DWORD style = 0, exStyle = 0;
    short x = 0, y = 0, cx = 0, cy = 0;
    // An extended template stores 32 bits here and a standard one 16, so an id of -1 reads as
    // 0xFFFF from the standard kind.
    DWORD id = 0;
    std::string cls;   // class name, or the name of a predefined class ordinal
    std::string text;  // ANSI text, or "#n" for an ordinal (an icon id)
};

// Fields that a template does not store keep their zero or empty defaults: weight, italic and
// charset in a standard template, and the whole font when the style has no DS_SETFONT.
struct Template {
    bool ex = false;
    DWORD style = 0, exStyle = 0;
    short x = 0, y = 0, cx = 0, cy = 0;
    std::string menu, cls, title;
    WORD pointSize = 0, weight = 0;
    BYTE italic = 0, charset = 0;
    std::string face;
    std::vector<TemplateItem> items;
};

// A forward-only cursor over borrowed bytes. A read past the end returns zero and clears m_bOk,
// which nothing sets again, so a caller can read a run of fields and ask Ok once at the end.
class TemplateReader {
public:
    TemplateReader(const BYTE* data, DWORD size) : m_pData(data), m_nSize(size) {}

    bool Ok() const { return m_bOk; }

    WORD Word() { return Read<WORD>(); }
    DWORD Dword() { return Read<DWORD>(); }
    // Positions and sizes are signed in a template, so 0xFFFF has to come out as -1.
    short Short() { return static_cast<short>(Read<WORD>()); }
    BYTE Byte() { return Read<BYTE>(); }

    // A string or an ordinal (0xFFFF followed by the value).
    std::string NameOrOrdinal()
    {
        // This word decides the form: 0xFFFF then 0x0080 gives "#128", a zero gives an empty
        // string, and anything else is already the first character of the text.
        WORD first = Word();
        if (first == 0xFFFF)
            return "#" + std::to_string(Word());
        std::wstring text;
        // Ends at the terminating zero, which is consumed. A text cut off by the end of the data
        // ends too, because a failed Word returns zero.
        for (WORD c = first; c != 0 && m_bOk; c = Word())
            text += static_cast<wchar_t>(c);
        return ToGbk(text);
    }

    // Rounds the offset from the start of the resource up to a multiple of four: 18 becomes 20,
    // and 20 stays. It may step beyond the end without a sign, which the next read then reports.
    void AlignDword() { m_nPos = (m_nPos + 3) & ~static_cast<DWORD>(3); }
    void Skip(DWORD n) { m_nPos += n; if (m_nPos > m_nSize) m_bOk = false; }

private:
    template <typename T> T Read()
    {
        T value = 0;
        // On failure the position stays where it is. The bytes are copied with memcpy because a
        // field need not lie at an address aligned for its type.
        if (m_nPos + sizeof(T) > m_nSize) {
            m_bOk = false;
            return value;
        }
        memcpy(&value, m_pData + m_nPos, sizeof(T));
        m_nPos += sizeof(T);
        return value;
    }

    const BYTE* m_pData;
    DWORD m_nSize;
    DWORD m_nPos = 0;
    bool m_bOk = true;
};

// Predefined classes are stored as ordinals, 0x80 to 0x82 for these three. Other names and
// ordinals pass through unchanged, so an unexpected class shows up in the comparison.
std::string ClassName(const std::string& cls)
{
    if (cls == "#128") return "Button";
    if (cls == "#129") return "Edit";
    if (cls == "#130") return "Static";
    return cls;
}

// Reads the fields strictly in stored order, as each one's offset depends on the lengths of the
// texts before it. Items are appended, so t has to be a fresh Template. False means the resource
// is missing or ended too early, and t may then be partly filled.
bool ParseTemplate(UINT id, Template& t)
{
    DWORD size = 0;
    const BYTE* data = LockedResource(id, MAKEINTRESOURCEA(5) /* RT_DIALOG */, &size);
    if (!data)
        return false;
    TemplateReader r(data, size);
    WORD count = 0;
    // An extended template opens with the words 1 and 0xFFFF, stored low byte first as 01 00 FF
    // FF. A standard one has its style in this place.
    t.ex = size >= 4 && data[0] == 1 && data[1] == 0 && data[2] == 0xFF && data[3] == 0xFF;
    if (t.ex) {
        r.Skip(4);
        r.Dword();  // help id
        // The extended layout puts the extended style first, the standard one puts it second; the
        // items below differ in the same way.
        t.exStyle = r.Dword();
        t.style = r.Dword();
    } else {
        t.style = r.Dword();
        t.exStyle = r.Dword();
    }
    count = r.Word();
    t.x = r.Short(); t.y = r.Short(); t.cx = r.Short(); t.cy = r.Short();
    t.menu = r.NameOrOrdinal();
    t.cls = r.NameOrOrdinal();
    t.title = r.NameOrOrdinal();
    // The font fields exist only with this style bit. Reading them without it would eat into the
    // first item and shift everything after.
    if (t.style & DS_SETFONT) {
        t.pointSize = r.Word();
        if (t.ex) {
            t.weight = r.Word();
            t.italic = r.Byte();
            t.charset = r.Byte();
        }
        t.face = r.NameOrOrdinal();
    }
    // Testing Ok here keeps a count larger than the data from adding a long run of empty items.
    for (WORD i = 0; i < count && r.Ok(); ++i) {
        // Every item starts on a DWORD boundary, while the texts before it can end on any word.
        r.AlignDword();
        TemplateItem item;
        if (t.ex) {
            r.Dword();  // help id
            item.exStyle = r.Dword();
            item.style = r.Dword();
        } else {
            item.style = r.Dword();
            item.exStyle = r.Dword();
        }
        item.x = r.Short(); item.y = r.Short(); item.cx = r.Short(); item.cy = r.Short();
        item.id = t.ex ? r.Dword() : r.Word();
        item.cls = ClassName(r.NameOrOrdinal());
        item.text = r.NameOrOrdinal();
        // The length word is read before Skip moves the cursor, so the skip starts just behind it;
        // a zero skips nothing.
        r.Skip(r.Word());  // creation data
        t.items.push_back(item);
    }
    return r.Ok();
}

// Has no field for the extended style, because ExpectItems requires it to be zero for every
// control.
struct ExpectedItem {
    DWORD id;
    const char* cls;
    const char* text;
    DWORD style;
    short x, y, cx, cy;
};

// Compares by position, so the order of the controls is checked as well as their contents. Class
// names are compared without regard to case, as Windows treats them.
void ExpectItems(const Template& t, const std::vector<ExpectedItem>& expected)
{
    // Keeps the loop from indexing past the shorter list. It leaves only this helper; the calling
    // test goes on.
    ASSERT_EQ(expected.size(), t.items.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        const ExpectedItem& e = expected[i];
        const TemplateItem& a = t.items[i];
        SCOPED_TRACE("item " + std::to_string(i));
        EXPECT_EQ(e.id, a.id);
        EXPECT_STRCASEEQ(e.cls, a.cls.c_str());
        EXPECT_EQ(std::string(e.text), a.text);
        EXPECT_EQ(e.style, a.style) << std::hex << e.style << " " << a.style;
        EXPECT_EQ(0u, a.exStyle);
        EXPECT_EQ(e.x, a.x);
        EXPECT_EQ(e.y, a.y);
        EXPECT_EQ(e.cx, a.cx);
        EXPECT_EQ(e.cy, a.cy);
    }
}

const DWORD kStaticId = 0xFFFF;  // id -1 as stored in a standard template

const DWORD kToolButton = WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON;

// The icon has to stay first: DialogManagerBuildsTheTemplates takes the first child of the About
// box for it.
const std::vector<ExpectedItem> kAboutItems = {
    {kStaticId, "Static", "#128", WS_CHILD | WS_VISIBLE | SS_ICON, 7, 7, 21, 21},
    {kStaticId, "Static", "Kestrin 移动存储安全程序",
     WS_CHILD | WS_VISIBLE | WS_GROUP | SS_LEFT | SS_NOPREFIX, 40, 10, 100, 8},
    {IDOK, "Button", "确定", WS_CHILD | WS_VISIBLE | WS_GROUP | WS_TABSTOP | BS_DEFPUSHBUTTON,
     232, 7, 50, 14},
    {kStaticId, "Static", "版权所有 (C) 2026", WS_CHILD | WS_VISIBLE | WS_GROUP | SS_LEFT,
     40, 40, 193, 8},
    {kStaticId, "Static", "程序版本：1.1.0.906", WS_CHILD | WS_VISIBLE | WS_GROUP | SS_LEFT,
     40, 25, 77, 8},
    {kStaticId, "Static", "Kestrin 开发团队", WS_CHILD | WS_VISIBLE | WS_GROUP | SS_LEFT,
     40, 55, 81, 8},
};

// The OK and Cancel buttons have no WS_VISIBLE, and the live test expects them to stay hidden even
// while the dialog is shown.
const std::vector<ExpectedItem> kLauncherItems = {
    {IDOK, "Button", "确定", WS_CHILD | WS_TABSTOP | BS_DEFPUSHBUTTON, 260, 7, 50, 14},
    {IDCANCEL, "Button", "取消", WS_CHILD | WS_TABSTOP | BS_PUSHBUTTON, 260, 23, 50, 14},
    {IDC_TOOL1, "Button", "", kToolButton, 7, 27, 50, 14},
    {IDC_TOOL2, "Button", "", kToolButton, 7, 40, 50, 14},
    {IDC_TOOL3, "Button", "", kToolButton, 7, 53, 50, 14},
    {IDC_TOOL4, "Button", "", kToolButton, 7, 67, 50, 14},
    {IDC_TOOL5, "Button", "", kToolButton, 7, 81, 50, 14},
    {IDC_TOOL6, "Button", "", kToolButton, 7, 95, 50, 14},
    {IDC_TOOL7, "Button", "", kToolButton, 7, 109, 50, 14},
    {IDC_TOOL8, "Button", "", kToolButton, 7, 123, 50, 14},
    {IDC_MARKUP, "Static", "", WS_CHILD | WS_GROUP | SS_LEFT, 105, 39, 154, 127},
};

// Returning TRUE for WM_INITDIALOG lets the dialog manager set the default focus; FALSE for the
// rest leaves those messages to its default handling.
INT_PTR CALLBACK PlainDialogProc(HWND, UINT msg, WPARAM, LPARAM)
{
    return msg == WM_INITDIALOG;
}

// The dialog built by the dialog manager from a template of this module.
class LiveDialog {
public:
    // Creates a modeless dialog, so the call returns at once and no message loop is needed. Handle
    // is null when creation fails, which the caller has to check.
    explicit LiveDialog(UINT id)
        : m_hWnd(::CreateDialogParamW(Module(), MAKEINTRESOURCEW(id), nullptr, PlainDialogProc, 0)) {}
    ~LiveDialog() { if (m_hWnd) ::DestroyWindow(m_hWnd); }
    // The object owns its window; a copy would destroy the same window a second time.
    LiveDialog(const LiveDialog&) = delete;
    LiveDialog& operator=(const LiveDialog&) = delete;

    HWND Handle() const { return m_hWnd; }

    static std::string Text(HWND hwnd)
    {
        WCHAR text[512] = {};
        ::GetWindowTextW(hwnd, text, 512);
        return Gbk(text);
    }

private:
    HWND m_hWnd;
};

}  // namespace

TEST(ResourceDialogs, AboutTemplateHoldsItsControls)
{
    Template t;
    ASSERT_TRUE(ParseTemplate(IDD_ABOUTBOX, t));
    EXPECT_FALSE(t.ex);
    // The styles are compared whole, so an added bit fails too. WS_VISIBLE is absent here, and the
    // live test has to show this dialog itself.
    EXPECT_EQ(static_cast<DWORD>(WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT), t.style);
    EXPECT_EQ(0u, t.exStyle);
    EXPECT_EQ(0, t.x); EXPECT_EQ(0, t.y);
    EXPECT_EQ(289, t.cx); EXPECT_EQ(83, t.cy);
    EXPECT_EQ("", t.menu);
    EXPECT_EQ("", t.cls);
    EXPECT_EQ("关于 Kestrin移动存储安全程序", t.title);
    EXPECT_EQ(9, t.pointSize);
    EXPECT_EQ("宋体", t.face);
    ExpectItems(t, kAboutItems);
}

TEST(ResourceDialogs, LauncherTemplateHoldsItsControls)
{
    Template t;
    ASSERT_TRUE(ParseTemplate(IDD_LAUNCHER_DIALOG, t));
    EXPECT_TRUE(t.ex);
    EXPECT_EQ(static_cast<DWORD>(WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT),
              t.style);
    EXPECT_EQ(static_cast<DWORD>(WS_EX_APPWINDOW), t.exStyle);
    EXPECT_EQ(0, t.x); EXPECT_EQ(0, t.y);
    EXPECT_EQ(320, t.cx); EXPECT_EQ(200, t.cy);
    EXPECT_EQ("", t.menu);
    EXPECT_EQ("", t.cls);
    EXPECT_EQ("Kestrin 移动存储安全程序", t.title);
    EXPECT_EQ(9, t.pointSize);
    EXPECT_EQ(0, t.weight);
    EXPECT_EQ(0, t.italic);
    EXPECT_EQ(DEFAULT_CHARSET, t.charset);  // off 936 the dialog asks for 936's set itself
    EXPECT_EQ("宋体", t.face);
    ExpectItems(t, kLauncherItems);
}

TEST(ResourceDialogs, DialogManagerBuildsTheTemplates)
{
    // Built for real: hidden controls stay hidden, texts come back in GBK,
    // and the About icon is found in this module.
    struct Case { UINT dialog; const std::vector<ExpectedItem>* items; const char* title; };
    const Case cases[] = {
        {IDD_ABOUTBOX, &kAboutItems, "关于 Kestrin移动存储安全程序"},
        {IDD_LAUNCHER_DIALOG, &kLauncherItems, "Kestrin 移动存储安全程序"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dialog);
        // Lives for one pass of the loop, so the first dialog is destroyed before the second is
        // built.
        LiveDialog dlg(c.dialog);
        ASSERT_NE(nullptr, dlg.Handle());
        ::ShowWindow(dlg.Handle(), SW_SHOWNA);  // the About box is shown by its modal loop
        EXPECT_EQ(c.title, LiveDialog::Text(dlg.Handle()));
        for (const ExpectedItem& e : *c.items) {
            // The five static controls of the About box share this id, so GetDlgItem could not
            // tell them apart.
            if (e.id == kStaticId)
                continue;  // never addressed
            SCOPED_TRACE(e.id);
            HWND hItem = ::GetDlgItem(dlg.Handle(), static_cast<int>(e.id));
            ASSERT_NE(nullptr, hItem);
            char cls[64] = {};
            ::GetClassNameA(hItem, cls, sizeof(cls));
            EXPECT_STRCASEEQ(e.cls, cls);
            EXPECT_EQ(std::string(e.text), LiveDialog::Text(hItem));
            // IsWindowVisible also looks at the parents, so the dialog has to be shown before
            // this; in a hidden dialog every control would count as hidden.
            EXPECT_EQ((e.style & WS_VISIBLE) != 0, ::IsWindowVisible(hItem) != FALSE);
        }
        if (c.dialog == IDD_ABOUTBOX) {
            // The first child is the control created first, which is the first item of the
            // template.
            HWND hIcon = ::GetWindow(dlg.Handle(), GW_CHILD);
            ASSERT_NE(nullptr, hIcon);
            EXPECT_NE(0, ::SendMessageA(hIcon, STM_GETICON, 0, 0));
        } else {
            EXPECT_TRUE(::GetWindowLongA(dlg.Handle(), GWL_EXSTYLE) & WS_EX_APPWINDOW);
        }
    }
}

// ----------------------------------------------------------------- the icon

TEST(ResourceIcon, HoldsThree24BitImages)
{
#pragma pack(push, 2)
    // Packed to two bytes the entry takes 14 bytes, as stored. Default packing would pad it to 16,
    // and every entry after the first would be read from the wrong offset.
    struct GroupEntry {
        BYTE width, height, colours, reserved;
        WORD planes, bitCount;
        DWORD bytes;
        WORD id;
    };
#pragma pack(pop)
    DWORD size = 0;
    const BYTE* group = LockedResource(IDR_MAINFRAME, MAKEINTRESOURCEA(14) /* RT_GROUP_ICON */, &size);
    ASSERT_NE(nullptr, group);
    WORD count = 0;
    // The count is the third word of the six-byte group header. With three entries the group needs
    // at least 6 + 3 * 14 = 48 bytes, as checked below.
    memcpy(&count, group + 4, sizeof(count));
    ASSERT_EQ(3, count);
    ASSERT_GE(size, 6u + 3 * sizeof(GroupEntry));
    std::vector<int> sizes;
    for (WORD i = 0; i < count; ++i) {
        GroupEntry entry;
        memcpy(&entry, group + 6 + i * sizeof(GroupEntry), sizeof(entry));
        SCOPED_TRACE(entry.width);
        EXPECT_EQ(entry.width, entry.height);
        EXPECT_EQ(24, entry.bitCount);
        sizes.push_back(entry.width);
        // The group holds only the directory; each image is a separate resource, found by the id
        // in its entry.
        const BYTE* image = LockedResource(entry.id, MAKEINTRESOURCEA(3) /* RT_ICON */);
        ASSERT_NE(nullptr, image);
        const BITMAPINFOHEADER* info = reinterpret_cast<const BITMAPINFOHEADER*>(image);
        EXPECT_EQ(entry.width, info->biWidth);
        EXPECT_EQ(2 * entry.width, info->biHeight);  // colour image and mask
        EXPECT_EQ(24, info->biBitCount);
    }
    // The order in the directory is checked too, largest image first.
    EXPECT_EQ((std::vector<int>{48, 32, 16}), sizes);
}

TEST(ResourceIcon, DrawsAShapeWithTransparentCorners)
{
    for (int size : {48, 32, 16}) {
        SCOPED_TRACE(size);
        // Loaded without LR_SHARED, so the handle belongs to this test and is destroyed at the end
        // of the pass.
        HICON hIcon = static_cast<HICON>(::LoadImageA(Module(), MAKEINTRESOURCEA(IDR_MAINFRAME),
                                                      IMAGE_ICON, size, size, 0));
        ASSERT_NE(nullptr, hIcon);
        ICONINFO ii = {};
        // GetIconInfo creates new bitmaps for the colour image and the mask, which the caller has
        // to delete.
        ASSERT_TRUE(::GetIconInfo(hIcon, &ii));
        BITMAP bm = {};
        ::GetObjectA(ii.hbmColor, sizeof(bm), &bm);
        EXPECT_EQ(size, bm.bmWidth);  // its own image, not a scaled one
        ::DeleteObject(ii.hbmColor);
        ::DeleteObject(ii.hbmMask);

        // The ground is painted first and the icon drawn over it, so a pixel still in this colour
        // is one the mask left transparent.
        const COLORREF ground = RGB(0, 200, 0);
        HDC hdc = ::CreateCompatibleDC(nullptr);
        BITMAPINFO info = TopDown32Info(size, size);
        void* bits = nullptr;
        HBITMAP hbm = ::CreateDIBSection(hdc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        ASSERT_NE(nullptr, hbm);
        // The old bitmap is kept because hbm has to be selected out of the device context before
        // it can be deleted.
        HGDIOBJ hOld = ::SelectObject(hdc, hbm);
        HBRUSH hBrush = ::CreateSolidBrush(ground);
        // FillRect leaves out the right and bottom edges, so this covers the square exactly,
        // including the corners sampled below.
        RECT rc = {0, 0, size, size};
        ::FillRect(hdc, &rc, hBrush);
        ::DeleteObject(hBrush);
        ::DrawIconEx(hdc, 0, 0, hIcon, size, size, 0, nullptr, DI_NORMAL);
        EXPECT_EQ(ground, ::GetPixel(hdc, 0, size - 1)) << "bottom corner beside the point";
        EXPECT_EQ(ground, ::GetPixel(hdc, size - 1, size - 1));
        EXPECT_NE(ground, ::GetPixel(hdc, size / 2, size / 2)) << "the shield itself";
        // For size 48 the samples are the lower corners (0, 47) and (47, 47), the centre (24, 24)
        // and, here, (24, 12) above it.
        EXPECT_NE(ground, ::GetPixel(hdc, size / 2, size / 4));
        ::SelectObject(hdc, hOld);
        ::DeleteObject(hbm);
        ::DeleteDC(hdc);
        ::DestroyIcon(hIcon);
    }
}

// -------------------------------------------------------------- the version

// The launcher keeps the version resource it always had (1.0.0.1, not the
// program version); StickCheck's carries the program version of the About
// box, so that its Properties tell which release it belongs to.
TEST(ResourceVersion, NamesTheProgramAndItsVersion)
{
    char self[MAX_PATH] = {};
    ASSERT_NE(0u, ::GetModuleFileNameA(nullptr, self, sizeof(self)));
    struct Program {
        std::string path;
        DWORD versionMS, versionLS;
        const char* internalName;
        const char* fileName;
        const char* version;
    };
    // Each half packs two numbers of 16 bits: 0x00010000 and 0x00000001 read as 1.0 and 0.1,
    // together 1.0.0.1.
    std::vector<Program> programs = {{self, 0x00010000u, 0x00000001u, "Velmora", "Velmora.exe", "1.0.0.1"}};
#ifdef RESOURCES_STICK_CHECK_EXE
    // 0x00010001 is 1.1, and 906 is 0 in the high word and 906 in the low one, giving 1.1.0.906.
    programs.push_back({e2e::NativePath(RESOURCES_STICK_CHECK_EXE), 0x00010001u, 906u, "StickCheck", "StickCheck.exe", "1.1.0.906"});
#endif
    for (const Program& program : programs) {
        SCOPED_TRACE(program.path);
        DWORD handle = 0;
        DWORD size = ::GetFileVersionInfoSizeA(program.path.c_str(), &handle);
        ASSERT_NE(0u, size);
        std::vector<BYTE> data(size);
        ASSERT_TRUE(::GetFileVersionInfoA(program.path.c_str(), 0, size, data.data()));

        // VerQueryValueA hands out pointers into data, so they hold only while this pass's buffer
        // exists and are not freed.
        VS_FIXEDFILEINFO* fixed = nullptr;
        UINT n = 0;
        ASSERT_TRUE(::VerQueryValueA(data.data(), "\\", reinterpret_cast<void**>(&fixed), &n));
        EXPECT_EQ(program.versionMS, fixed->dwFileVersionMS);
        EXPECT_EQ(program.versionLS, fixed->dwFileVersionLS);
        EXPECT_EQ(program.versionMS, fixed->dwProductVersionMS);
        EXPECT_EQ(program.versionLS, fixed->dwProductVersionLS);

        WORD* translation = nullptr;
        ASSERT_TRUE(::VerQueryValueA(data.data(), "\\VarFileInfo\\Translation",
                                     reinterpret_cast<void**>(&translation), &n));
        // One translation is a language word and a code page word, four bytes, and both are read
        // below.
        ASSERT_GE(n, 4u);
        EXPECT_EQ(0x804, translation[0]);
        struct Case { const char* key; const char* value; };
        const Case cases[] = {
            {"InternalName", program.internalName}, {"OriginalFilename", program.fileName},
            {"FileVersion", program.version}, {"ProductVersion", program.version},
        };
        for (const Case& c : cases) {
            char query[128];
            // The string block is named after the translation, four hex digits for each word with
            // leading zeros: 0x804 must become 0804, or the block is not found.
            snprintf(query, sizeof(query), "\\StringFileInfo\\%04x%04x\\%s", translation[0], translation[1], c.key);
            char* value = nullptr;
            ASSERT_TRUE(::VerQueryValueA(data.data(), query, reinterpret_cast<void**>(&value), &n)) << query;
            EXPECT_STREQ(c.value, value);
        }
    }
}
