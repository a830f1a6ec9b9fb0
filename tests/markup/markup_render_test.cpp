// Composition of the markup label on real windows of the display, observed
// through the pixels of its image, the lines it drew with their fonts and
// colours, and its link rectangles. Expected images are drawn independently
// with plain GDI.
#include "tests/markup/markup_test_util.h"

#include <stddef.h>
#include <string.h>
#include <wchar.h>

namespace {

const COLORREF WHITE = RGB(255, 255, 255);
const COLORREF BLACK = RGB(0, 0, 0);
const COLORREF RED = RGB(255, 0, 0);
const COLORREF BLUE = RGB(0, 0, 255);
const COLORREF GREEN = RGB(0, 128, 0);

class MarkupRender : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_lf = TestFont();
        m_lfBold = TestFont(-16, FW_BOLD);
        m_nLine = MeasureText(m_lf, "x").cy;
        m_crBack = GetSysColor(COLOR_WINDOW);
        m_crText = GetSysColor(COLOR_WINDOWTEXT);
    }

    int Width(const char* psz, bool bBold = false) const { return MeasureText(bBold ? m_lfBold : m_lf, psz).cx; }

    // Composes the label through a real paint and returns its image.
    Image Compose(RecordingLabel& label, const char* pszText, int w, int h, DWORD dwExStyle = 0)
    {
        m_hLabel = m_host.AddLabel(&label, pszText, 10, 10, w, h, dwExStyle);
        m_host.Paint();
        return PrintClient(m_hLabel);
    }

    Image Expected(int w, int h, const std::function<void(HDC)>& draw) const
    {
        return RenderReference(w, h, m_crBack, draw);
    }

    LabelHost m_host;
    HWND m_hLabel = nullptr;
    LOGFONTA m_lf;
    LOGFONTA m_lfBold;
    int m_nLine = 0;
    COLORREF m_crBack = 0;
    COLORREF m_crText = 0;
};

} // namespace

// Each run is drawn with a font of its own built from the counts and the
// FONT/CODE/BIG/SMALL state at that moment.
TEST_F(MarkupRender, EachRunGetsTheFontItsTagsAskFor)
{
    struct Case
    {
        const char* markup;
        const char* run;
        LONG weight;
        BYTE italic, underline, strike;
        LONG height;
        const char* face;
    };
    const Case cases[] = {
        { "<b>bold</B> plain", "bold", 700, 0, 0, 0, -16, "SimSun" },
        { "<b>bold</B> plain", " plain", 400, 0, 0, 0, -16, "SimSun" },
        { "</B></B><B>x", "x", 700, 0, 0, 0, -16, "SimSun" },
        { "<I>i</I><U>u</U><STRIKE>s</STRIKE>n", "i", 400, 1, 0, 0, -16, "SimSun" },
        { "<I>i</I><U>u</U><STRIKE>s</STRIKE>n", "u", 400, 0, 1, 0, -16, "SimSun" },
        { "<I>i</I><U>u</U><STRIKE>s</STRIKE>n", "s", 400, 0, 0, 1, -16, "SimSun" },
        { "<I>i</I><U>u</U><STRIKE>s</STRIKE>n", "n", 400, 0, 0, 0, -16, "SimSun" },
        { "<BIG><BIG>x</BIG>y", "x", 400, 0, 0, 0, -18, "SimSun" },
        { "<BIG><BIG>x</BIG>y", "y", 400, 0, 0, 0, -17, "SimSun" },
        { "<SMALL>s</SMALL>t", "s", 400, 0, 0, 0, -15, "SimSun" },
        { "<FONT SIZE=\"2\">a</FONT>b", "a", 400, 0, 0, 0, -18, "SimSun" },
        { "<FONT SIZE=\"2\">a</FONT>b", "b", 400, 0, 0, 0, -16, "SimSun" },
        { "<FONT FACE=\"Arial\" SIZE=\"-3\">a</FONT>b", "a", 400, 0, 0, 0, -13, "Arial" },
        { "<FONT FACE=\"Arial\" SIZE=\"-3\">a</FONT>b", "b", 400, 0, 0, 0, -16, "SimSun" },
        { "<BIG><CODE>x</CODE>y", "x", 400, 0, 0, 0, -17, "Courier New" },
        { "<BIG><CODE>x</CODE>y", "y", 400, 0, 0, 0, -16, "SimSun" },
        { "<B><I><U>all</U></I></B>", "all", 700, 1, 1, 0, -16, "SimSun" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.markup) + " / run '" + c.run + "'");
        RecordingLabel label;
        Compose(label, c.markup, 400, 60);
        const DrawnLine* pRun = label.FindLine(c.run);
        ASSERT_NE(nullptr, pRun);
        EXPECT_EQ(c.weight, pRun->lf.lfWeight);
        EXPECT_EQ(c.italic, pRun->lf.lfItalic);
        EXPECT_EQ(c.underline, pRun->lf.lfUnderline);
        EXPECT_EQ(c.strike, pRun->lf.lfStrikeOut);
        EXPECT_EQ(c.height, pRun->lf.lfHeight);
        EXPECT_STREQ(c.face, pRun->lf.lfFaceName);
    }
}

// A window font made with exactly the given description, as a dialog or a
// program other than ours would make it (no character set decided for it).
struct GivenFont
{
    explicit GivenFont(const LOGFONTA& lfGiven) : lf(lfGiven)
    {
        LOGFONTW lfWide = PlainWideLogFont(lf);
        hFont = CreateFontIndirectW(&lfWide);
    }
    ~GivenFont() { DeleteObject(hFont); }
    GivenFont(const GivenFont&) = delete;
    GivenFont& operator=(const GivenFont&) = delete;

    static LOGFONTW PlainWideLogFont(const LOGFONTA& lf)
    {
        LOGFONTW lfWide = {};
        memcpy(&lfWide, &lf, offsetof(LOGFONTA, lfFaceName));
        std::wstring face = Wide(lf.lfFaceName);
        wcsncpy(lfWide.lfFaceName, face.c_str(), LF_FACESIZE - 1);
        return lfWide;
    }

    LOGFONTA lf;
    HFONT hFont = nullptr;
};

LOGFONTA FontOf(const char* pszFace, BYTE nCharSet)
{
    LOGFONTA lf = TestFont();
    lf.lfCharSet = nCharSet;
    strcpy(lf.lfFaceName, pszFace);
    return lf;
}

// The character set of each run's font. On a 936 machine every font is the
// one the label is given, with its set as it is (DEFAULT_CHARSET leaves a
// Latin face its letters); off 936 a Chinese face gets code page 936's set,
// so that its Chinese text is not drawn as boxes, and a Latin face keeps the
// default set, so that it is not swapped for a Chinese font.
TEST_F(MarkupRender, RunFontsKeepALatinFaceAndGiveAChineseFaceTheChineseSetOff936)
{
    const bool bOn936 = GetACP() == 936;
    const char kMarkup[] = "plain <B>bold</B> <I>it</I> <U>un</U> <STRIKE>st</STRIKE> <BIG>big</BIG> "
                           "<SMALL>sm</SMALL> <FONT SIZE=\"2\">sz</FONT> <CODE>co</CODE> "
                           "<FONT FACE=\"DejaVu Sans\">sans</FONT> <FONT FACE=\"宋体\">中文</FONT> "
                           "<FONT FACE=\"SimSun\">ss</FONT>";
    struct Run
    {
        const char* text;
        const char* face;  // nullptr: the window font's
    };
    const Run runs[] = {
        { "plain ", nullptr }, { "bold", nullptr }, { "it", nullptr }, { "un", nullptr }, { "st", nullptr },
        { "big", nullptr }, { "sm", nullptr }, { "sz", nullptr }, { "co", "Courier New" },
        { "sans", "DejaVu Sans" }, { "中文", "宋体" }, { "ss", "SimSun" },
    };
    struct Case
    {
        const char* face;
        BYTE charset;           // of the window font
    };
    const Case cases[] = {
        { "DejaVu Serif", DEFAULT_CHARSET },
        { "Tahoma", DEFAULT_CHARSET },
        { "宋体", DEFAULT_CHARSET },
        { "SimSun", DEFAULT_CHARSET },
        { "宋体", GB2312_CHARSET },  // what the rule itself gives 宋体 off 936
        { "Tahoma", ANSI_CHARSET },   // a set of its own is never changed
    };
    auto isChinese = [](const char* pszFace) {
        return strcmp(pszFace, "宋体") == 0 || strcmp(pszFace, "SimSun") == 0;
    };
    for (const Case& c : cases) {
        GivenFont font(FontOf(c.face, c.charset));
        ASSERT_NE(nullptr, font.hFont);
        RecordingLabel label;
        m_hLabel = m_host.AddLabel(&label, kMarkup, 10, 10, 560, 200);
        SendMessageW(m_hLabel, WM_SETFONT, reinterpret_cast<WPARAM>(font.hFont), FALSE);
        m_host.Paint();
        for (const Run& run : runs) {
            const char* pszFace = run.face ? run.face : c.face;
            SCOPED_TRACE(std::string("window font ") + c.face + " set " + std::to_string(c.charset) +
                         ", run '" + run.text + "' on code page " + std::to_string(GetACP()));
            const DrawnLine* pRun = label.FindLine(run.text);
            ASSERT_NE(nullptr, pRun);
            EXPECT_STREQ(pszFace, pRun->lf.lfFaceName);
            BYTE nExpected = c.charset;
            if (!bOn936 && c.charset != ANSI_CHARSET)
                nExpected = isChinese(pszFace) ? GB2312_CHARSET : DEFAULT_CHARSET;
            EXPECT_EQ(nExpected, pRun->lf.lfCharSet);
        }
    }
}

// The label's compositions with a Latin window font, pixel for pixel, against
// the same runs drawn with the fonts it is given (made without any choice of
// character set): a Chinese set would give the runs a Chinese font (Windows'
// mapper weighs the set above the face), which draws the letters in another
// face and wraps them elsewhere.
TEST_F(MarkupRender, ALatinWindowFontDrawsEveryRunInTheFacesItIsGiven)
{
    const char* const markups[] = {
        "aaa bbb <B>aaa bbb</B> ccc",
        "<I>italic</I> <U>under</U> <STRIKE>strike</STRIKE> <B><I>both</I></B>",
        "<BIG>big</BIG> <SMALL>small</SMALL> <FONT SIZE=\"3\">sized</FONT> end",
        "<FONT FACE=\"DejaVu Sans\">sans face</FONT> <CODE>code</CODE> serif",
    };
    for (const char* pszFace : { "DejaVu Serif", "DejaVu Sans" }) {
        for (const char* pszMarkup : markups) {
            SCOPED_TRACE(std::string(pszFace) + ": " + pszMarkup);
            GivenFont font(FontOf(pszFace, DEFAULT_CHARSET));
            RecordingLabel label;
            const int w = 520, h = 80;
            m_hLabel = m_host.AddLabel(&label, pszMarkup, 10, 10, w, h);
            SendMessageW(m_hLabel, WM_SETFONT, reinterpret_cast<WPARAM>(font.hFont), FALSE);
            m_host.Paint();
            Image image = PrintClient(m_hLabel);
            ASSERT_FALSE(label.lines.empty());
            // Each run in the face its tags ask for, the set as given.
            Image expected = Expected(w, h, [&](HDC hDC) {
                for (const DrawnLine& line : label.lines) {
                    LOGFONTA lf = line.lf;
                    lf.lfCharSet = DEFAULT_CHARSET;
                    GivenFont runFont(lf);
                    HGDIOBJ hOld = SelectObject(hDC, runFont.hFont);
                    SetTextColor(hDC, line.crText);
                    SetBkColor(hDC, line.crBack);
                    SetBkMode(hDC, line.nBkMode);
                    std::wstring text = Wide(line.text);
                    TextOutW(hDC, line.x, line.y, text.c_str(), static_cast<int>(text.size()));
                    SelectObject(hDC, hOld);
                }
            });
            EXPECT_TRUE(image == expected) << "pixels not drawn in the given faces";
            for (const DrawnLine& line : label.lines)
                EXPECT_EQ(DEFAULT_CHARSET, line.lf.lfCharSet) << line.text;
            }
    }
}

TEST_F(MarkupRender, FontColoursApplyToLaterRunsAndFontEndRestoresTheBaseColours)
{
    RecordingLabel label;
    Compose(label, "<FONT COLOR=\"red\"><FONT COLOR=\"blue\" BGCOLOR=\"#FFFF00\">a</FONT>b"
                   "<FONT COLOR=red>c", 400, 60);
    ASSERT_EQ(3u, label.lines.size());
    EXPECT_EQ(BLUE, label.lines[0].crText);
    EXPECT_EQ(RGB(255, 255, 0), label.lines[0].crBack);
    EXPECT_EQ(OPAQUE, label.lines[0].nBkMode);
    // One "</FONT>" goes back to the label's colours, not to the outer red.
    EXPECT_EQ(m_crText, label.lines[1].crText);
    EXPECT_EQ(m_crBack, label.lines[1].crBack);
    // A value without quotes changes nothing.
    EXPECT_EQ(m_crText, label.lines[2].crText);
}

// After a FONT SIZE the closing FONT tag moves the line down by the descent
// of the font the last run was drawn with.
TEST_F(MarkupRender, FontEndAfterASizeMovesTheLineDownByTheLastDescent)
{
    LOGFONTA lfBig = TestFont(-20);
    const TEXTMETRICW tm = FontMetrics(lfBig);
    ASSERT_GT(tm.tmDescent, 0);

    RecordingLabel label;
    Compose(label, "<FONT SIZE=\"4\">a</FONT>b</FONT>c", 300, 60);
    ASSERT_EQ(3u, label.lines.size());
    EXPECT_EQ(0, label.lines[0].y);
    EXPECT_EQ(tm.tmDescent, label.lines[1].y);
    // Without a size since, a closing FONT tag leaves the line where it is.
    EXPECT_EQ(tm.tmDescent, label.lines[2].y);
}

TEST_F(MarkupRender, TextColourAndCellsMatchPlainGdiDrawing)
{
    RecordingLabel label;
    Image image = Compose(label, "<FONT COLOR=\"red\">Red</FONT> <FONT BGCOLOR=\"blue\">cell</FONT>",
                          300, 40);
    int xRed = Width("Red");
    Image expected = Expected(300, 40, [&](HDC hDC) {
        DrawReferenceText(hDC, m_lf, 0, 0, "Red", RED, m_crBack);
        // The blank between the two FONT tags is a run of its own, kept after text.
        DrawReferenceText(hDC, m_lf, xRed, 0, " ", m_crText, m_crBack);
        DrawReferenceText(hDC, m_lf, xRed + Width(" "), 0, "cell", m_crText, BLUE);
    });
    EXPECT_TRUE(image == expected);
    EXPECT_GT(image.Count(RED), 10);
    // The whole cell of the BGCOLOR run is filled, and nothing else is blue.
    int xCell = xRed + Width(" ");
    int nCell = Width("cell") * m_nLine;
    EXPECT_EQ(nCell, image.Count(BLUE, xCell, 0, xCell + Width("cell"), m_nLine)
                         + image.CountOther(BLUE, xCell, 0, xCell + Width("cell"), m_nLine));
    EXPECT_EQ(image.Count(BLUE), image.Count(BLUE, xCell, 0, xCell + Width("cell"), m_nLine));
    EXPECT_GT(image.Count(BLUE), nCell / 2);
}

TEST_F(MarkupRender, BackgroundIsFilledWithTheBackColourUnlessTransparent)
{
    {
        RecordingLabel label;
        label.SetBackColor(RGB(200, 210, 220));
        Image image = Compose(label, "", 120, 30);
        EXPECT_EQ(120 * 30, image.Count(RGB(200, 210, 220)));
    }
    {
        // A transparent label starts from what the host shows under it and
        // fills no text cells.
        RecordingLabel label;
        Image image = Compose(label, "<FONT BGCOLOR=\"blue\">ab</FONT>", 120, 30, WS_EX_TRANSPARENT);
        EXPECT_EQ(0, image.Count(BLUE));
        EXPECT_EQ(0, image.Count(m_crBack));
        EXPECT_GT(image.Count(BLACK), 5);
        EXPECT_EQ(120 * 30, image.Count(GREEN) + image.CountOther(GREEN, 0, 0, Width("ab"), m_nLine));
        ASSERT_EQ(1u, label.lines.size());
        EXPECT_EQ(TRANSPARENT, label.lines[0].nBkMode);
    }
}

// Lines hold as many whole words as keep them narrower than the width less
// two pixels; a word wider than the area stands alone on its own line.
TEST_F(MarkupRender, WordWrapFillsLinesGreedilyAndNeverBreaksAWord)
{
    int wTwo = Width("aa aa ");
    struct Case
    {
        const char* markup;
        int width;
        std::vector<const char*> lines;
    };
    const Case cases[] = {
        { "aa aa aa aa aa", wTwo + 3, { "aa aa ", "aa aa ", "aa" } },
        // At exactly width - 2 a line counts as full; the last word has no blank.
        { "aa aa aa aa aa", wTwo + 2, { "aa ", "aa ", "aa ", "aa aa" } },
        { "a verylongwordindeed b", Width("verylong"), { "a ", "verylongwordindeed ", "b" } },
        // A non-breaking space keeps two words together.
        { "aa bb&nbsp;cc", Width("aa bb c"), { "aa ", "bb cc" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.markup);
        RecordingLabel label;
        int h = m_nLine * 6;
        Image image = Compose(label, c.markup, c.width, h);
        Image expected = Expected(c.width, h, [&](HDC hDC) {
            for (size_t i = 0; i < c.lines.size(); ++i)
                DrawReferenceText(hDC, m_lf, 0, static_cast<int>(i) * m_nLine, c.lines[i], m_crText, m_crBack);
        });
        EXPECT_TRUE(image == expected);
        // Each line has ink where its text stands.
        for (size_t i = 0; i < c.lines.size(); ++i)
            EXPECT_GT(image.CountOther(m_crBack, 0, static_cast<int>(i) * m_nLine, c.width,
                                       static_cast<int>(i + 1) * m_nLine), 0) << "line " << i;
    }
}

// A raster font with synthesised bold has an overhang, which a measured
// string carries once: the words of a line, each measured, then add up to
// more than the line measures. A line that fits as a whole must not wrap.
// Wine's extents of the font add up, so for this test the label and the
// test measure as Windows does, through the import both call.
TEST_F(MarkupRender, LinesOfARasterFontWithOverhangWrapWhereTheWholeLineMeasures)
{
    RasterTestFont font;
    RASTER_TEST_FONT_NEEDED(font);
    const LOGFONTA& lf = font.lf;
    LOGFONTA lfBold = lf;
    lfBold.lfWeight = FW_BOLD;
    {
        HDC hDC = CreateCompatibleDC(nullptr);
        HFONT hFont = CreateTestFont(lfBold);
        HGDIOBJ hOld = SelectObject(hDC, hFont);
        WCHAR szFace[LF_FACESIZE] = {};
        GetTextFaceW(hDC, LF_FACESIZE, szFace);
        TEXTMETRICW tm = {};
        GetTextMetricsW(hDC, &tm);
        SelectObject(hDC, hOld);
        DeleteObject(hFont);
        DeleteDC(hDC);
        ASSERT_STREQ(L"MS Sans Serif", szFace) << font.strFile;
        ASSERT_EQ(0, tm.tmPitchAndFamily & TMPF_VECTOR);
        ASSERT_GT(tm.tmOverhang, 0);
    }
    MeasuredAsOnWindows measure;
    ASSERT_NE(nullptr, measure.pSlot) << "the import of GetTextExtentPoint32A was not found";

    // The first line just fits when measured as a whole.
    SIZE line = MeasureText(lfBold, "aa aa aa ");
    const int w = line.cx + 3, h = line.cy * 3;
    RecordingLabel label;
    m_hLabel = m_host.AddLabel(&label, "<B>aa aa aa aa</B>", 10, 10, w, h, 0, TRUE, &lf);
    m_host.Paint();
    ASSERT_EQ(2u, label.lines.size());
    EXPECT_EQ("aa aa aa ", label.lines[0].text);
    EXPECT_EQ("aa", label.lines[1].text);
    EXPECT_TRUE(PrintClient(m_hLabel) == Expected(w, h, [&](HDC hDC) {
        DrawReferenceText(hDC, lfBold, 0, 0, "aa aa aa ", m_crText, m_crBack);
        DrawReferenceText(hDC, lfBold, 0, line.cy, "aa", m_crText, m_crBack);
    }));
}

TEST_F(MarkupRender, LongWordAfterEarlierTextStartsANewLine)
{
    RecordingLabel label;
    int w = Width("verylong");
    Image image = Compose(label, "<B>a</B>verylongword", w, m_nLine * 3);
    Image expected = Expected(w, m_nLine * 3, [&](HDC hDC) {
        DrawReferenceText(hDC, m_lfBold, 0, 0, "a", m_crText, m_crBack);
        DrawReferenceText(hDC, m_lf, 0, m_nLine, "verylongword", m_crText, m_crBack);
    });
    EXPECT_TRUE(image == expected);
}

// A CR LF in the text ends the line but the next run continues at the x
// where the line ended; BR starts the next run at the left edge. Blanks at
// the start of a line vanish, after text on the same line they stay.
TEST_F(MarkupRender, LineBreaksAndLeadingBlanks)
{
    int w = 300, h = m_nLine * 4;
    struct Case
    {
        const char* markup;
        std::function<void(HDC)> draw;
    };
    const Case cases[] = {
        { "Line one\r\n<B>Line two</B>", [&](HDC hDC) {
              DrawReferenceText(hDC, m_lf, 0, 0, "Line one ", m_crText, m_crBack);
              DrawReferenceText(hDC, m_lfBold, Width("Line one "), m_nLine, "Line two", m_crText, m_crBack);
          } },
        { "Line one<BR><B>Line two</B>", [&](HDC hDC) {
              DrawReferenceText(hDC, m_lf, 0, 0, "Line one", m_crText, m_crBack);
              DrawReferenceText(hDC, m_lf, Width("Line one"), 0, " ", m_crText, m_crBack);
              DrawReferenceText(hDC, m_lfBold, 0, m_nLine, "Line two", m_crText, m_crBack);
          } },
        { "abc\rdef", [&](HDC hDC) {
              DrawReferenceText(hDC, m_lf, 0, 0, "abcdef", m_crText, m_crBack);
          } },
        { "x<BR>   y", [&](HDC hDC) {
              DrawReferenceText(hDC, m_lf, 0, 0, "x", m_crText, m_crBack);
              DrawReferenceText(hDC, m_lf, Width("x"), 0, " ", m_crText, m_crBack);
              DrawReferenceText(hDC, m_lf, 0, m_nLine, "y", m_crText, m_crBack);
          } },
        { "a<B>  b</B>", [&](HDC hDC) {
              DrawReferenceText(hDC, m_lf, 0, 0, "a", m_crText, m_crBack);
              DrawReferenceText(hDC, m_lfBold, Width("a"), 0, "  b", m_crText, m_crBack);
          } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.markup);
        RecordingLabel label;
        Image image = Compose(label, c.markup, w, h);
        EXPECT_TRUE(image == Expected(w, h, c.draw));
    }
}

// A rule lies across the whole width at the top of the line after its HR,
// as thick as the rule size, and the text goes on that many pixels lower.
TEST_F(MarkupRender, RulesSpanTheWidthAndPushLaterTextDown)
{
    struct Case
    {
        const char* markup;
        int thickness;
    };
    const Case cases[] = {
        { "one<HR>two", 2 },
        { "one<HR SIZE=4>two", 4 },
        { "one<HR SIZE=\"4\">two", 0 },
    };
    const int w = 200, h = m_nLine * 4;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.markup);
        RecordingLabel label;
        Image image = Compose(label, c.markup, w, h);
        // Rows of the rule, counted right of any text.
        int nRows = 0, nFirst = -1;
        for (int y = 0; y < h; ++y)
            if (image.Count(BLACK, w - 40, y, w, y + 1) == 40) {
                ++nRows;
                if (nFirst < 0)
                    nFirst = y;
            }
        if (c.thickness == 0) {
            // A zero-width pen still draws its one-pixel line.
            EXPECT_LE(nRows, 1);
        } else {
            EXPECT_EQ(c.thickness, nRows);
            EXPECT_EQ(m_nLine - c.thickness / 2, nFirst);
            EXPECT_EQ(w, image.Count(BLACK, 0, nFirst, w, nFirst + 1));
        }
        // The second line starts the rule size below the top of the line.
        int nTextTop = m_nLine + c.thickness;
        Image expected = Expected(w, h, [&](HDC hDC) {
            DrawReferenceText(hDC, m_lf, 0, nTextTop, "two", m_crText, m_crBack);
        });
        for (int y = nTextTop; y < nTextTop + m_nLine; ++y)
            for (int x = 0; x < Width("two"); ++x)
                ASSERT_EQ(expected.At(x, y), image.At(x, y)) << x << "," << y;
    }
}

TEST_F(MarkupRender, RuleSizeStaysForLaterRules)
{
    RecordingLabel label;
    Image image = Compose(label, "a<HR SIZE=4>b<HR>c", 200, m_nLine * 5);
    int nRows = 0;
    for (int y = 0; y < image.nHeight; ++y)
        nRows += image.Count(BLACK, 160, y, 200, y + 1) == 40;
    EXPECT_EQ(8, nRows);
    EXPECT_EQ(4, label.State().m_nRuleSize);
}

TEST_F(MarkupRender, SubAndSuperscriptShiftByHalfTheAscent)
{
    const TEXTMETRICW tm = FontMetrics(m_lf);
    int s = tm.tmAscent / 2;
    ASSERT_GT(s, 0);
    const int w = 200, h = m_nLine * 3;
    {
        RecordingLabel label;
        Image image = Compose(label, "<BR><SUB>2</SUB>x", w, h);
        Image expected = Expected(w, h, [&](HDC hDC) {
            DrawReferenceText(hDC, m_lf, 0, 0, " ", m_crText, m_crBack);
            DrawReferenceText(hDC, m_lf, 0, m_nLine + s, "2", m_crText, m_crBack);
            DrawReferenceText(hDC, m_lf, Width("2"), m_nLine, "x", m_crText, m_crBack);
        });
        EXPECT_TRUE(image == expected);
    }
    {
        RecordingLabel label;
        Image image = Compose(label, "<BR>x<SUP>2</SUP>y", w, h);
        Image expected = Expected(w, h, [&](HDC hDC) {
            DrawReferenceText(hDC, m_lf, 0, 0, " ", m_crText, m_crBack);
            DrawReferenceText(hDC, m_lf, 0, m_nLine, "x", m_crText, m_crBack);
            DrawReferenceText(hDC, m_lf, Width("x"), m_nLine - s, "2", m_crText, m_crBack);
            DrawReferenceText(hDC, m_lf, Width("x2"), m_nLine, "y", m_crText, m_crBack);
        });
        EXPECT_TRUE(image == expected);
        // Sub and sup together cancel.
        RecordingLabel both;
        Compose(both, "<SUB><SUP>z", w, h);
        EXPECT_EQ(0, both.lines.at(0).y);
    }
}

TEST_F(MarkupRender, CentredRunsAreCentredInTheClientWidth)
{
    const int w = 301, h = m_nLine * 2;
    RecordingLabel label;
    Image image = Compose(label, "<CENTER>Title</CENTER>", w, h);
    int x = (w - Width("Title")) / 2;
    Image expected = Expected(w, h, [&](HDC hDC) {
        DrawReferenceText(hDC, m_lf, x, 0, "Title", m_crText, m_crBack);
    });
    EXPECT_TRUE(image == expected);

    // Wider than the label: a negative left edge, the middle of the run in the middle.
    RecordingLabel wide;
    Image imageWide = Compose(wide, "<CENTER>abcdefghijklmnop</CENTER>", 60, h);
    int xWide = (60 - Width("abcdefghijklmnop")) / 2;
    ASSERT_LT(xWide, 0);
    EXPECT_TRUE(imageWide == Expected(60, h, [&](HDC hDC) {
        DrawReferenceText(hDC, m_lf, xWide, 0, "abcdefghijklmnop", m_crText, m_crBack);
    }));
}

// Text below the bottom is not drawn, but the walk goes on, so links there
// still get rectangles and targets.
TEST_F(MarkupRender, LinesBelowTheBottomAreNotDrawnButTheirLinksAreRecorded)
{
    RecordingLabel label;
    int h = m_nLine * 2 - 1;
    Image image = Compose(label, "a<BR>b<BR><A HREF=\"t1\">c</A><A HREF=\"t2\">dd</A>", 200, h);
    RECT ink = image.InkBox(m_crBack);
    EXPECT_LT(ink.bottom, m_nLine + 1);
    EXPECT_EQ(0, image.CountOther(m_crBack, 0, m_nLine, 200, h));
    ASSERT_EQ(2, label.GetLinkCount());
    EXPECT_STREQ("t1", label.GetLinkTarget(0));
    EXPECT_STREQ("t2", label.GetLinkTarget(1));
    const RECT* pRect = label.GetLinkRect(1);
    ASSERT_NE(nullptr, pRect);
    EXPECT_EQ(h, pRect->top);
    EXPECT_EQ(0, pRect->right);
    EXPECT_EQ(-Width("dd"), pRect->left);

    // Within one run too: the wrapped second line would only partly fit.
    RecordingLabel wrapped;
    Image imageWrapped = Compose(wrapped, "aaaa bbbb", Width("aaaa ") + 3, h);
    EXPECT_GT(imageWrapped.CountOther(m_crBack, 0, 0, imageWrapped.nWidth, m_nLine), 0);
    EXPECT_EQ(0, imageWrapped.CountOther(m_crBack, 0, m_nLine, imageWrapped.nWidth, h));
}

TEST_F(MarkupRender, ImageIsComposedOnceAndEveryPaintCopiesIt)
{
    RecordingLabel label;
    Image first = Compose(label, "first text", 200, 40);
    label.SetForeColor(RED);
    label.SetWindowText("<B>second</B>");
    m_host.Paint();
    EXPECT_TRUE(PrintClient(m_hLabel) == first);
    EXPECT_EQ(0, PrintClient(m_hLabel).Count(RED));
    // What the display shows is that same image.
    POINT origin = m_host.Origin();
    EXPECT_TRUE(CaptureScreen(origin.x + 10, origin.y + 10, 200, 40) == first);
    EXPECT_EQ(1u, label.lines.size());

    // Marking it for a new composition shows the new text and colour.
    label.MarkForRender();
    m_host.Paint();
    Image second = PrintClient(m_hLabel);
    EXPECT_FALSE(second == first);
    EXPECT_GT(second.Count(RED), 10);
}

// A static control paints its new text itself while it takes the text:
// the label must not let raw markup appear over its image, not even until
// the next paint.
TEST_F(MarkupRender, SettingTheTextNeverShowsTheRawMarkup)
{
    RecordingLabel label;
    Image first = Compose(label, "first text", 200, 40);
    POINT origin = m_host.Origin();
    ASSERT_TRUE(CaptureScreen(origin.x + 10, origin.y + 10, 200, 40) == first);

    const char* pszRaw = "<FONT COLOR=\"red\">raw</FONT> <B>markup</B> &amp; tags";
    EXPECT_TRUE(label.SetWindowText(pszRaw));
    // Straight away, before any paint message is handled.
    EXPECT_TRUE(CaptureScreen(origin.x + 10, origin.y + 10, 200, 40) == first);
    FwPump();
    EXPECT_TRUE(CaptureScreen(origin.x + 10, origin.y + 10, 200, 40) == first);
    // The text is stored all the same, for the next composition.
    WCHAR szText[128] = {};
    GetWindowTextW(m_hLabel, szText, 128);
    EXPECT_EQ(std::string(pszRaw), Gbk(szText));
    EXPECT_EQ(static_cast<int>(strlen(pszRaw)), GetWindowTextLengthW(m_hLabel));
    label.MarkForRender();
    m_host.Paint();
    EXPECT_GT(PrintClient(m_hLabel).Count(RED), 10);
}

// A text that ends in the first byte of a double-byte character is stored
// as that text, not as one that runs on into what lay behind it.
TEST_F(MarkupRender, ATextEndingInALeadByteIsStoredWithItsEnd)
{
    RecordingLabel label;
    Compose(label, "x", 200, 40);
    for (const char* pszText : { "\x81", "ab\xC0", "<B>x</B>\xFE", "\xD6\xD0\xCE" }) {
        SCOPED_TRACE(pszText);
        label.SetWindowText(std::string(300, 'Q').c_str());
        label.SetWindowText(pszText);
        // What the text is as characters of code page 936, converted back.
        CString strText;
        label.GetWindowText(strText);
        EXPECT_EQ(Gbk(Wide(pszText).c_str()), std::string(strText, strText.GetLength()));
        EXPECT_EQ(static_cast<int>(Wide(pszText).size()), GetWindowTextLengthW(m_hLabel));
    }
}

TEST_F(MarkupRender, PrintClientBeforeAnyPaintComposesFromItsDC)
{
    RecordingLabel label;
    m_hLabel = m_host.AddLabel(&label, "text", 10, 10, 100, 30, WS_EX_TRANSPARENT);
    const COLORREF MAGENTA = RGB(255, 0, 255);
    Image printed = PrintClient(m_hLabel, MAGENTA);
    EXPECT_GT(printed.Count(MAGENTA), 100 * 30 / 2);
    EXPECT_FALSE(label.NeedsRender());
    m_host.Paint();
    // The paint copies the image made from the magenta DC, not the green host.
    POINT origin = m_host.Origin();
    Image screen = CaptureScreen(origin.x + 10, origin.y + 10, 100, 30);
    EXPECT_TRUE(screen == printed);
    EXPECT_EQ(0, screen.Count(GREEN));
}

TEST_F(MarkupRender, HiddenLabelComposesNoTextAndShowsNoneLater)
{
    RecordingLabel label;
    label.SetBackColor(RGB(10, 20, 30));
    m_hLabel = m_host.AddLabel(&label, "abc def", 10, 10, 100, 30, 0, FALSE);
    // A hidden window gets no paint: compose it the way a print request would.
    PrintClient(m_hLabel);
    ShowWindow(m_hLabel, SW_SHOW);
    m_host.Paint();
    Image image = PrintClient(m_hLabel);
    EXPECT_EQ(100 * 30, image.Count(RGB(10, 20, 30)));
    EXPECT_TRUE(label.lines.empty());
}

TEST_F(MarkupRender, EraseBackgroundLeavesTheAreaUntouched)
{
    RecordingLabel label;
    m_hLabel = m_host.AddLabel(&label, "x", 10, 10, 50, 20);
    Image before = RenderReference(50, 20, RGB(1, 2, 3), [](HDC) {});
    Image after = RenderReference(50, 20, RGB(1, 2, 3), [&](HDC hDC) {
        EXPECT_EQ(TRUE, SendMessageW(m_hLabel, WM_ERASEBKGND, reinterpret_cast<WPARAM>(hDC), 0));
    });
    EXPECT_TRUE(before == after);
}

TEST_F(MarkupRender, ColourSettersReturnThePreviousColourAndActBeforeTheFirstPaint)
{
    RecordingLabel label;
    EXPECT_EQ(GetSysColor(COLOR_WINDOW), label.BackColor());
    EXPECT_EQ(GetSysColor(COLOR_WINDOWTEXT), label.ForeColor());
    EXPECT_EQ(GetSysColor(COLOR_WINDOWTEXT), label.SetForeColor("red"));
    EXPECT_EQ(RED, label.SetForeColor(RGB(0, 0, 255)));
    EXPECT_EQ(BLUE, label.SetForeColor("Red"));
    EXPECT_EQ(GetSysColor(COLOR_WINDOW), label.SetBackColor("BtnFace"));
    EXPECT_EQ(GetSysColor(COLOR_BTNFACE), label.SetBackColor(RGB(1, 1, 1)));
    EXPECT_EQ(RGB(1, 1, 1), label.SetBackColor(RGB(250, 240, 230)));

    Image image = Compose(label, "Red", 100, 30);
    EXPECT_TRUE(image == RenderReference(100, 30, RGB(250, 240, 230), [&](HDC hDC) {
        DrawReferenceText(hDC, m_lf, 0, 0, "Red", RED, RGB(250, 240, 230));
    }));
    EXPECT_GT(image.Count(RED), 10);
    EXPECT_EQ(0, label.GetLinkCount());
}

TEST_F(MarkupRender, DestroyedLabelsLeaveNoGdiObjectsBehind)
{
    auto cycle = [&](bool bPaint) {
        RecordingLabel label;
        HWND hLabel = m_host.AddLabel(&label, "<B>x</B><HR><A HREF=\"t\">l</A><FONT SIZE=\"3\">y</FONT>",
                                      10, 10, 120, 60);
        if (bPaint)
            m_host.Paint();
        DestroyWindow(hLabel);
    };
    // The host keeps one font for each label it made; the labels themselves
    // must leave nothing.
    cycle(true);
    cycle(false);
    int nBefore = FwCountGdiObjects();
    for (int i = 0; i < 20; ++i)
        cycle(i % 2 == 0);
    EXPECT_LE(FwCountGdiObjects() - nBefore, 20 + 3);
}
