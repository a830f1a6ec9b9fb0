// The label's layout against a plain step-by-step layout written here, on
// seeded random markup: the lines it draws (text, place, font), where the
// line position ends and the link rectangles must be the same. The steps
// here measure each candidate line as a whole, as a line would be measured
// on the screen; the label adds up its words' widths instead, so this also
// shows that the two agree, with and without a font overhang.
#include "tests/markup/markup_test_util.h"

#include "controls/markup_label/entity_table.h"
#include "controls/markup_label/markup_parser.h"
#include "controls/markup_label/markup_words.h"

#include <string.h>
#include <sstream>

namespace {

std::string RandomMarkup(Random& rnd)
{
    static const char* const tags[] = {
        "<B>", "</B>", "<I>", "</I>", "<CENTER>", "</CENTER>", "<BIG>", "</BIG>", "<SMALL>", "</SMALL>",
        "<SUB>", "</SUB>", "<SUP>", "</SUP>", "</FONT>", "<CODE>", "</CODE>", "</A>", "<HR>", "<BR>",
        "<FONT SIZE=\"4\">", "<FONT SIZE=\"-3\">", "<FONT FACE=\"Tahoma\" SIZE=\"2\">",
        "<FONT SIZE=\"1\" SIZE=\"1\">", "<A HREF=\"a.htm\">", "<A HREF=\"b\">", "<HR SIZE=5>", "<", "<U>",
    };
    static const char* const words[] = {
        "word", " ", "  ", "\r\n", "\r", "\n", "a", "bb", "ccc", "dddddd", "Wide-word-without-blanks-at-all",
        "&nbsp;", "x ", " y", "中文", "eeee eeee", "f g h i j k",
    };
    std::string str;
    int nParts = 1 + static_cast<int>(rnd.Below(40));
    for (int i = 0; i < nParts; ++i)
        str += rnd.Below(3) == 0 ? rnd.Pick(tags) : rnd.Pick(words);
    return str;
}

struct RefLine
{
    std::string text;
    int x;
    int y;
    std::string font;
};

std::string FontKey(const LOGFONTA& lf)
{
    std::ostringstream out;
    out << lf.lfHeight << "/" << lf.lfWeight << "/" << int(lf.lfItalic) << int(lf.lfUnderline) << "/"
        << lf.lfFaceName;
    return out.str();
}

void ApplyCountsRef(LOGFONTA& lf, const MarkupState& s)
{
    lf.lfWeight = s.m_nBold > 0 ? 700 : 400;
    lf.lfItalic = s.m_nItalic > 0;
    lf.lfUnderline = s.m_nUnderline > 0;
    lf.lfStrikeOut = s.m_nStrike > 0;
}

// The layout steps, drawing nothing: each line is recorded where it would
// be drawn. The markup is walked with the label's own tag steps.
struct Reference
{
    HDC hDC = nullptr;
    HGDIOBJ hInitial = nullptr;
    HFONT hFont = nullptr;
    TEXTMETRICW tm = {};
    RECT A = {};
    int nLineTop = 0;
    int x = 0;
    MarkupState st;
    MarkupStyle style;
    std::vector<RefLine> lines;
    std::vector<RECT> links;
    bool bWrapped = false;  // a run went on to a further line
    bool bCut = false;      // a line did not fit above the bottom

    SIZE Measure(const std::string& s)
    {
        SIZE size = { 0, tm.tmHeight };
        if (!s.empty()) {
            std::wstring text = Wide(s);
            GetTextExtentPoint32W(hDC, text.c_str(), static_cast<int>(text.size()), &size);
        }
        return size;
    }

    void Select()
    {
        if (hInitial)
            SelectObject(hDC, hInitial);
        if (hFont)
            DeleteObject(hFont);
        hFont = CreateTestFont(style.lfCurrent);
        HGDIOBJ hPrev = SelectObject(hDC, hFont);
        if (!hInitial)
            hInitial = hPrev;
        GetTextMetricsW(hDC, &tm);
    }

    // Fills lines greedily with whole words, each candidate line measured
    // whole; returns the right end of the last line flushed.
    int DrawTextRun(const char* pszRun, int xIn)
    {
        int xx = xIn;
        if (A.top >= A.bottom - 1)
            return 0;
        std::string line;
        int result = 0;
        int lastH = 0;
        const char* cur = pszRun;
    step3:
        while (*cur == ' ') {
            ++cur;
            if (xx != 0)
                line += ' ';
        }
        for (;;) {
            const char* ws = cur;
            BOOL br = FALSE;
            CString w = NextWord(cur, br);
            std::string cand = line + static_cast<const char*>(w);
            SIZE s = Measure(cand);
            lastH = s.cy;
            bool over = s.cx >= A.right - xx - 2;
            if (!over) {
                line = cand;
            } else if (line.empty()) {
                if (xx > 0) {
                    nLineTop += s.cy;
                    xx = 0;
                }
                line = static_cast<const char*>(w);
                over = false;
            }
            if (br || over || !*cur) {
                if (line.empty())
                    break;
                if (over)
                    cur = ws;
                SIZE ls = Measure(line);
                lastH = ls.cy;
                int lx = A.left + xx;
                result = lx + ls.cx;
                xx = 0;
                if (nLineTop <= A.bottom - ls.cy) {
                    lines.push_back({ line, lx, nLineTop, FontKey(style.lfCurrent) });
                    if (*cur || br)
                        nLineTop += ls.cy;
                    bWrapped = bWrapped || (*cur && !br);
                } else {
                    bCut = true;
                }
                line.clear();
                if (!*cur)
                    break;  // the next word would be empty and end the run
            }
        }
        if (*cur && nLineTop < A.bottom)
            goto step3;
        A.top = nLineTop > A.bottom - lastH ? A.bottom : nLineTop;
        return result;
    }

    void DrawRun(const char* pRun, int nLen)
    {
        ApplyCountsRef(style.lfCurrent, st);
        Select();
        int s = tm.tmAscent / 2;
        auto shift = [&](int d) { A.top += d; A.bottom += d; nLineTop += d; };
        if (st.m_nSub > 0) shift(s);
        if (st.m_nSup > 0) shift(-s);
        LONG left = A.left;
        std::string run(pRun, static_cast<size_t>(nLen));
        if (st.m_nCenter > 0)
            A.left = (A.right - A.left - Measure(run).cx) / 2;
        x = DrawTextRun(run.c_str(), x);
        A.left = left;
        if (run == "\r\n")
            x = 0;
        if (st.m_nSub > 0) shift(-s);
        if (st.m_nSup > 0) shift(s);
        if (st.m_bInLink) {
            SIZE sz = Measure(run);
            links.push_back({ x - sz.cx, A.top, x, A.top + sz.cy });
        }
        if (st.m_nRulesPending > 0) {
            shift(st.m_nRuleSize);
            x = 0;
            --st.m_nRulesPending;
        }
        st.m_bBreakRun = FALSE;
    }

    void Compose(const char* pszText, const LOGFONTA& lfBase, int w, int h)
    {
        HDC hScreen = GetDC(nullptr);
        hDC = CreateCompatibleDC(hScreen);
        ReleaseDC(nullptr, hScreen);
        A = { 0, 0, w, h };
        nLineTop = 0;
        x = 0;
        LOGFONTA lf = lfBase;
        ApplyCountsRef(lf, st);
        style.Begin(lf, 0, 0);
        Select();
        CString str(pszText);
        ReplaceEntities(str);
        const char* p = str;
        MarkupStep step;
        while ((step = TakeMarkupStep(p, st, style)).kind != MARKUP_END) {
            if (step.kind == MARKUP_RUN)
                DrawRun(step.pRun, step.nRunLen);
            else if (step.tag == MARKUP_TAG_FONT_END && style.bFontSize) {
                nLineTop += tm.tmDescent;
                style.bFontSize = FALSE;
            }
        }
        SelectObject(hDC, hInitial);
        DeleteObject(hFont);
        DeleteDC(hDC);
    }
};

std::string Describe(const std::vector<RefLine>& lines)
{
    std::ostringstream out;
    for (const RefLine& l : lines)
        out << "[" << l.text << "]@" << l.x << "," << l.y << ":" << l.font << " ";
    return out.str();
}

struct Coverage
{
    int nLines = 0;
    int nWrapped = 0;   // cases with a run drawn on more than one line
    int nCut = 0;       // cases where the bottom stopped lines of a run
    int nLinks = 0;
};

// Composes nCases random texts on labels of random sizes in font lf and
// compares each with the steps; reports the first few that differ.
Coverage CompareWithSteps(LabelHost& host, const LOGFONTA& lf, unsigned nSeed, int nCases)
{
    Coverage cover;
    Random rnd(nSeed);
    int nDiffer = 0;
    for (int i = 0; i < nCases && nDiffer < 5; ++i) {
        std::string strText = RandomMarkup(rnd);
        int w = 10 + static_cast<int>(rnd.Below(250));
        int h = 5 + static_cast<int>(rnd.Below(120));
        RecordingLabel label;
        host.AddLabel(&label, strText.c_str(), 10, 10, w, h, 0, TRUE, &lf);
        host.Paint();
        Reference ref;
        ref.Compose(strText.c_str(), lf, w, h);

        std::vector<RefLine> got;
        for (const DrawnLine& d : label.lines)
            got.push_back({ d.text, d.x, d.y, FontKey(d.lf) });
        std::vector<RECT> gotLinks;
        for (int j = 0; j < label.GetLinkCount(); ++j)
            gotLinks.push_back(label.GetLinkRect(j) ? *label.GetLinkRect(j) : RECT{ -1, -1, -1, -1 });
        bool bSame = Describe(got) == Describe(ref.lines) && label.LineTop() == ref.nLineTop &&
                     gotLinks.size() == ref.links.size();
        for (size_t j = 0; bSame && j < gotLinks.size(); ++j)
            bSame = EqualRect(&gotLinks[j], &ref.links[j]) != FALSE;
        if (!bSame) {
            ++nDiffer;
            std::ostringstream links;
            for (const RECT& r : gotLinks)
                links << "(" << r.left << "," << r.top << "," << r.right << "," << r.bottom << ")";
            links << " steps ";
            for (const RECT& r : ref.links)
                links << "(" << r.left << "," << r.top << "," << r.right << "," << r.bottom << ")";
            ADD_FAILURE() << "case " << i << " w=" << w << " h=" << h << " text=[" << strText << "]\n label "
                          << Describe(got) << " top " << label.LineTop() << "\n steps " << Describe(ref.lines)
                          << " top " << ref.nLineTop << "\n links " << links.str();
        }
        cover.nLines += static_cast<int>(ref.lines.size());
        cover.nWrapped += ref.bWrapped;
        cover.nCut += ref.bCut;
        cover.nLinks += static_cast<int>(ref.links.size());
    }
    return cover;
}

} // namespace

TEST(MarkupLayoutSteps, RandomMarkupIsLaidOutAsLinesMeasuredWhole)
{
    LabelHost host;
    Coverage cover = CompareWithSteps(host, TestFont(), 4242, 1000);
    // The cases reach what they are meant to check.
    EXPECT_GT(cover.nLines, 1500);
    EXPECT_GT(cover.nWrapped, 150);
    EXPECT_GT(cover.nCut, 200);
    EXPECT_GT(cover.nLinks, 500);
}

// A raster font whose bold has an overhang, measured as Windows does: the
// label's sum of word widths must still break and place lines as the lines
// measured whole.
TEST(MarkupLayoutSteps, RasterFontWithOverhangIsLaidOutAsLinesMeasuredWhole)
{
    RasterTestFont font;
    RASTER_TEST_FONT_NEEDED(font);
    ASSERT_NE(0, font.nAdded) << font.strFile;
    const LOGFONTA& lf = font.lf;

    MeasuredAsOnWindows measure;
    ASSERT_NE(nullptr, measure.pSlot) << "the import of GetTextExtentPoint32A was not found";

    LabelHost host;
    Coverage cover = CompareWithSteps(host, lf, 99, 500);
    EXPECT_GT(cover.nWrapped, 80);
}
