// Seeded random markup, composed in full on a real label many times: every
// composition must end, must not crash, must keep one target per link
// rectangle, and must give back every GDI object it made.
#include "tests/markup/markup_test_util.h"

#include "controls/markup_label/entity_table.h"
#include "controls/markup_label/markup_parser.h"

#include <string.h>

namespace {

std::string RandomMarkup(Random& rnd)
{
    static const char* const tags[] = {
        "<B>", "</B>", "<I>", "</I>", "<U>", "</U>", "<CENTER>", "</CENTER>", "<STRIKE>", "</STRIKE>",
        "<BIG>", "</BIG>", "<SMALL>", "</SMALL>", "<SUB>", "</SUB>", "<SUP>", "</SUP>", "<FONT",
        "</FONT>", "<CODE>", "</CODE>", "<A HREF=", "</A>", "<HR", "<BR>", "<br>", "<BR/>", "<", ">",
        "<FONT COLOR=\"red\">", "<FONT SIZE=\"9\">", "<FONT SIZE=\"-40\">", "<FONT FACE=\"",
        "<A HREF=\"APP:x\">", "<A HREF=\"a.htm\">", "<HR SIZE=3>", "<HR SIZE=-2>", "<HR SIZE=",
        "<FONT BGCOLOR=\"#00FF00\" COLOR=\"1,2,3\">", "<FONT SIZE=\"99999\">",
    };
    static const char* const attributes[] = {
        " COLOR=\"", " BGCOLOR=\"blue\"", " FACE=\"Courier New\"", " SIZE=\"3\"", " SIZE", "\"", "=",
        " FACE=\"ABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKLMNOP\"", " ", "HREF", "\"APP:", "%1",
    };
    static const char* const entities[] = {
        "&amp;", "&lt;", "&gt;", "&nbsp;", "&quot;", "&copy;", "&euro;", "&trade;", "&amp", "&AMP;",
        "&hellip;", "&", ";",
    };
    static const char* const words[] = {
        "word", " ", "  ", "\r\n", "\r", "\n", "\t", "超长的中文词语", "a", "Wide-word-without-blanks-at-all",
        "\x01", "\x01\x05", "\x01\x02", "\x81", "\xA1\xA1", "\xFE\x40",
    };
    std::string str;
    int nParts = 1 + static_cast<int>(rnd.Below(40));
    for (int i = 0; i < nParts; ++i) {
        switch (rnd.Below(6)) {
        case 0: str += rnd.Pick(tags); break;
        case 1: str += rnd.Pick(attributes); break;
        case 2: str += rnd.Pick(entities); break;
        case 3:
        case 4: str += rnd.Pick(words); break;
        default:
            // Raw bytes, anything but the terminator.
            for (unsigned n = rnd.Below(6); n > 0; --n)
                str += static_cast<char>(1 + rnd.Below(255));
            break;
        }
    }
    return str;
}

// How many runs the parser cuts the text into, starting from the markup
// state given (a label keeps its state from one composition to the next).
int RunCount(const std::string& strText, MarkupState state)
{
    CString str(strText.c_str());
    ReplaceEntities(str);
    MarkupStyle style;
    int nRuns = 0;
    const char* p = str;
    MarkupStep step;
    while ((step = TakeMarkupStep(p, state, style)).kind != MARKUP_END)
        nRuns += step.kind == MARKUP_RUN;
    return nRuns;
}

} // namespace

TEST(MarkupRobustness, TenThousandRandomMarkupsComposeCompletely)
{
    LabelHost host;
    RecordingLabel label;
    host.AddLabel(&label, "", 10, 10, 240, 120);
    host.Paint();
    HDC hScreen = GetDC(nullptr);
    HDC hDC = CreateCompatibleDC(hScreen);
    HBITMAP hBitmap = CreateCompatibleBitmap(hScreen, 240, 120);
    HGDIOBJ hOld = SelectObject(hDC, hBitmap);

    auto compose = [&](const std::string& strText) {
        label.SetWindowText(strText.c_str());
        label.lines.clear();
        label.MarkForRender();
        label.RenderMarkup(hDC);
    };
    // Warm-up, so that the caches of the first font use are filled.
    compose("<B>x</B><FONT SIZE=\"3\">y</FONT><HR><A HREF=\"t\">z</A>");
    int nObjectsBefore = FwCountGdiObjects();

    Random rnd(20241222);
    int nLinks = 0;
    for (int i = 0; i < 10000; ++i) {
        std::string strText = RandomMarkup(rnd);
        const MarkupState stateBefore = label.State();
        compose(strText);
        // The runs of the text as the label holds it: converting a window
        // text to characters and back can change bytes that form none.
        CString strHeld;
        label.GetWindowText(strHeld);
        const int nRuns = RunCount(std::string(strHeld, strHeld.GetLength()), stateBefore);
        // One target per rectangle, and no more rectangles than runs.
        ASSERT_EQ(label.TargetCount(), label.GetLinkCount()) << "case " << i;
        int nRects = 0;
        for (int j = 0; j < label.GetLinkCount(); ++j)
            nRects += label.GetLinkRect(j) != nullptr;
        ASSERT_EQ(nRects, label.GetLinkCount()) << "case " << i;
        ASSERT_LE(label.GetLinkCount(), nRuns) << "case " << i;
        ASSERT_FALSE(label.NeedsRender());
        nLinks += label.GetLinkCount();
        if (::testing::Test::HasFatalFailure())
            break;
    }
    EXPECT_GT(nLinks, 100);
    EXPECT_LE(FwCountGdiObjects() - nObjectsBefore, 2);

    SelectObject(hDC, hOld);
    DeleteObject(hBitmap);
    DeleteDC(hDC);
    ReleaseDC(nullptr, hScreen);
}

// Markup that ends in the middle of a tag must end the walk without drawing
// anything twice.
TEST(MarkupRobustness, UnfinishedTagsEndTheComposition)
{
    LabelHost host;
    for (const char* pszText : { "ab<FONT COLOR=\"red\"", "ab<A HREF=\"x", "ab<HR SIZE=3", "ab<", "ab\x01",
                                 "<A HREF=\"t\">ab<FONT" }) {
        SCOPED_TRACE(pszText);
        RecordingLabel label;
        host.AddLabel(&label, pszText, 10, 10, 200, 40);
        host.Paint();
        int nDrawn = 0;
        for (const DrawnLine& line : label.lines)
            nDrawn += line.text.find("ab") != std::string::npos;
        EXPECT_EQ(1, nDrawn);
        EXPECT_LE(label.GetLinkCount(), 1);
    }
}
