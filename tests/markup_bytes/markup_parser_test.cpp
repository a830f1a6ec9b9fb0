// The markup steps at byte level: which tag stands at the front, what it
// consumes and what it does to the state, how runs are cut, and how
// malformed markup ends.
#include "controls/markup_label/markup_parser.h"

#include "controls/markup_label/entity_table.h"

#include <gtest/gtest.h>

#include <limits.h>
#include <string.h>
#include <string>
#include <vector>

namespace {

// The memset leaves each field not named here at zero. The strcpy has no bound, so a face name put
// here must stay below LF_FACESIZE bytes with its terminator.
LOGFONTA BaseFont(LONG lHeight)
{
    LOGFONTA lf;
    memset(&lf, 0, sizeof(lf));
    lf.lfHeight = lHeight;
    strcpy(lf.lfFaceName, "Tahoma");
    return lf;
}

// Neither colour is plain black or white, so an untouched colour can be told from RGB(0, 0, 0),
// which an unknown colour name gives.
const COLORREF BASE_TEXT = RGB(1, 2, 3);
const COLORREF BASE_BACK = RGB(250, 251, 252);

// What a composition would see: each run with the height and colours in
// force when it came, and the step kinds, until the text is consumed.
struct Walk
{
    std::vector<std::string> runs;  // "BRK" for a line-break run of BR or HR
    // The vectors heights, colors and faces grow together with runs, so one index reads the same
    // run in all four.
    std::vector<LONG> heights;
    std::vector<COLORREF> colors;
    std::vector<std::string> faces;
    std::vector<MarkupTag> tags;    // of the tag steps
    // Stays false when the text simply runs out, because the loop then stops at the terminator
    // without asking for another step.
    bool bEnded = false;          // a MARKUP_END step came
    MarkupState state;
    MarkupStyle style;

    explicit Walk(const char* text, LONG lHeight = -12)
    {
        // Begin comes before Run because each recorded run reads the current style. It is not
        // repeated in Run, so a second call to Run goes on with the style, state and lists of the
        // first.
        style.Begin(BaseFont(lHeight), BASE_TEXT, BASE_BACK);
        Run(text);
    }

    void Run(const char* text)
    {
        const char* p = text;
        const char* end = text + strlen(text);
        while (*p) {
            const char* before = p;
            MarkupStep step = TakeMarkupStep(p, state, style);
            if (step.kind == MARKUP_TAG)
                tags.push_back(step.tag);
            if (step.kind == MARKUP_END) {
                // MARKUP_END must leave the cursor at the terminator, with the remaining text
                // consumed.
                EXPECT_EQ(end, p);
                bEnded = true;
                break;
            }
            // A failed ASSERT returns from Run, which keeps a step that consumes nothing from
            // looping forever. It needs a function returning void, which is one reason the loop is
            // not in the constructor.
            ASSERT_GT(p, before) << "a step consumed nothing in " << text;
            if (step.kind == MARKUP_RUN) {
                // The flag has to be read before it is cleared at the end of this block; left set,
                // it would turn the next ordinary run into "BRK" as well.
                runs.push_back(state.m_bBreakRun ? std::string("BRK") : std::string(step.pRun, step.nRunLen));
                if (state.m_bBreakRun) {
                    EXPECT_EQ(std::string("\r\n"), std::string(step.pRun, step.nRunLen));
                }
                heights.push_back(style.lfCurrent.lfHeight);
                colors.push_back(style.crText);
                faces.push_back(style.lfCurrent.lfFaceName);
                state.m_bBreakRun = FALSE;  // the caller clears it after drawing
            }
        }
    }

    std::string Joined() const
    {
        std::string s;
        for (size_t i = 0; i < runs.size(); ++i)
            s += (i ? "|" : "") + runs[i];
        return s;
    }
};

TEST(MarkupTags, RecognisedByPrefixIgnoringCaseInTableOrder)
{
    // A tag matches when the text starts with its literal. That of FONT has no closing bracket, so
    // "<FONTX>" matches, while that of B includes it, so "<Bxyz" does not. "<HREF>" counts as HR
    // for the same reason, and "<A HREF" fails because the equals sign belongs to the literal.
    const struct { const char* text; MarkupTag tag; } cases[] = {
        { "<B>", MARKUP_TAG_B }, { "</b>x", MARKUP_TAG_B_END },
        { "<i>", MARKUP_TAG_I }, { "</I>", MARKUP_TAG_I_END },
        { "<u>", MARKUP_TAG_U }, { "</U>", MARKUP_TAG_U_END },
        { "<Center>", MARKUP_TAG_CENTER }, { "</CENTER>", MARKUP_TAG_CENTER_END },
        { "<strike>", MARKUP_TAG_STRIKE }, { "</Strike>", MARKUP_TAG_STRIKE_END },
        { "<BIG>", MARKUP_TAG_BIG }, { "</big>", MARKUP_TAG_BIG_END },
        { "<SMALL>", MARKUP_TAG_SMALL }, { "</small>", MARKUP_TAG_SMALL_END },
        { "<sub>", MARKUP_TAG_SUB }, { "</SUB>", MARKUP_TAG_SUB_END },
        { "<SUP>", MARKUP_TAG_SUP }, { "</sup>", MARKUP_TAG_SUP_END },
        { "<font color=\"red\">", MARKUP_TAG_FONT }, { "</Font>", MARKUP_TAG_FONT_END },
        { "<code>", MARKUP_TAG_CODE }, { "</CODE>", MARKUP_TAG_CODE_END },
        { "<a href=\"x\">", MARKUP_TAG_A }, { "</a>", MARKUP_TAG_A_END },
        { "<hr>", MARKUP_TAG_HR },
        // By prefix only.
        { "<FONTX>", MARKUP_TAG_FONT }, { "<FONT", MARKUP_TAG_FONT },
        { "<HRULE>", MARKUP_TAG_HR }, { "<HREF>", MARKUP_TAG_HR }, { "<Bxyz", MARKUP_TAG_NONE },
        // Other forms are text.
        { "<B >", MARKUP_TAG_NONE }, { "<BR/>", MARKUP_TAG_NONE }, { "<BR>", MARKUP_TAG_NONE },
        { "< B>", MARKUP_TAG_NONE }, { "<B", MARKUP_TAG_NONE }, { "<", MARKUP_TAG_NONE },
        { "<A HREF", MARKUP_TAG_NONE }, { "<AHREF=x>", MARKUP_TAG_NONE }, { "x<B>", MARKUP_TAG_NONE },
        { "<\xB0\xA1>", MARKUP_TAG_NONE }, { "<\x81", MARKUP_TAG_NONE }, { "", MARKUP_TAG_NONE },
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.tag, MatchMarkupTag(c.text)) << c.text;
    EXPECT_EQ(MARKUP_TAG_NONE, MatchMarkupTag(nullptr));

    // Each literal must lead back to its own number. If an earlier row were a prefix of a later
    // one, the earlier tag would be returned and the later one could not be reached.
    for (int tag = 1; tag <= MARKUP_TAG_COUNT; ++tag)
        EXPECT_EQ(tag, MatchMarkupTag(MarkupTagLiteral(static_cast<MarkupTag>(tag)))) << tag;

    // BR is no MarkupTag, as the table above shows with MARKUP_TAG_NONE, so it has its own test.
    // It wants the bracket straight after the name.
    EXPECT_TRUE(IsLineBreakTag("<BR>"));
    EXPECT_TRUE(IsLineBreakTag("<br>x"));
    EXPECT_FALSE(IsLineBreakTag("<BR >"));
    EXPECT_FALSE(IsLineBreakTag("<BR/>"));
    EXPECT_FALSE(IsLineBreakTag("<B"));
}

TEST(MarkupSteps, CountingTagsConsumeTheirLiteralAndNeverGoBelowZero)
{
    // A pointer to member picks the count for each row, so one loop body checks all the counting
    // tags.
    const struct { const char* tag; int MarkupState::*count; int delta; } cases[] = {
        { "<B>", &MarkupState::m_nBold, 1 },           { "</B>", &MarkupState::m_nBold, -1 },
        { "<I>", &MarkupState::m_nItalic, 1 },         { "</I>", &MarkupState::m_nItalic, -1 },
        { "<U>", &MarkupState::m_nUnderline, 1 },      { "</U>", &MarkupState::m_nUnderline, -1 },
        { "<CENTER>", &MarkupState::m_nCenter, 1 },    { "</CENTER>", &MarkupState::m_nCenter, -1 },
        { "<STRIKE>", &MarkupState::m_nStrike, 1 },    { "</STRIKE>", &MarkupState::m_nStrike, -1 },
        { "<SUB>", &MarkupState::m_nSub, 1 },          { "</SUB>", &MarkupState::m_nSub, -1 },
        { "<SUP>", &MarkupState::m_nSup, 1 },          { "</SUP>", &MarkupState::m_nSup, -1 },
    };
    for (const auto& c : cases) {
        std::string text = std::string(c.tag) + "rest";
        MarkupState state;
        MarkupStyle style;
        // Starting from 1 shows a real step in both directions: an opening tag gives 2 and a
        // closing tag gives 0.
        state.*c.count = 1;
        const char* p = text.c_str();
        MarkupStep step = TakeMarkupStep(p, state, style);
        EXPECT_EQ(MARKUP_TAG, step.kind) << c.tag;
        EXPECT_EQ(MatchMarkupTag(c.tag), step.tag) << c.tag;
        EXPECT_STREQ("rest", p) << c.tag;
        EXPECT_EQ(1 + c.delta, state.*c.count) << c.tag;

        // From zero a closing tag does nothing.
        state.*c.count = 0;
        p = text.c_str();
        TakeMarkupStep(p, state, style);
        EXPECT_EQ(c.delta > 0 ? 1 : 0, state.*c.count) << c.tag;
    }

    // Surplus closing tags leave no debt: after "</B></B>" the count is still 0, so the "<B>" that
    // follows brings it to 1 and not to -1.
    Walk walk("</B></B><B>x</U><U>y");
    EXPECT_EQ("x|y", walk.Joined());
    EXPECT_EQ(1, walk.state.m_nBold);
    EXPECT_EQ(1, walk.state.m_nUnderline);

    // The state carries over into the next text until Reset.
    walk.Run("<B><I>z");
    EXPECT_EQ(2, walk.state.m_nBold);
    walk.state.Reset();
    MarkupState fresh;
    // Comparing the whole structure bytewise also catches a field added later that Reset forgets
    // to set back.
    EXPECT_EQ(0, memcmp(&fresh, &walk.state, sizeof(fresh)));
    EXPECT_EQ(2, fresh.m_nRuleSize);
}

TEST(MarkupSteps, BigAndSmallStepTheHeightAwayFromOrTowardsZero)
{
    // The sign is kept while the size changes: -12 grows to -13 and 12 to 13. A height of 0 grows
    // to -1 but shrinks to 1. At LONG_MIN and LONG_MAX growing stops, since one more step would
    // overflow.
    const struct { LONG before; LONG grown; LONG shrunk; } heights[] = {
        { -12, -13, -11 }, { 12, 13, 11 }, { 0, -1, 1 }, { 1, 2, 0 }, { -1, -2, 0 },
        { LONG_MIN, LONG_MIN, LONG_MIN + 1 }, { LONG_MAX, LONG_MAX, LONG_MAX - 1 },
    };
    for (const auto& h : heights) {
        EXPECT_EQ(h.grown, GrowFontHeight(h.before)) << h.before;
        EXPECT_EQ(h.shrunk, ShrinkFontHeight(h.before)) << h.before;
    }

    Walk walk("<BIG><BIG>x</BIG>y<SMALL>z</SMALL>w", -12);
    EXPECT_EQ("x|y|z|w", walk.Joined());
    // From -12 two BIG give -14, "</BIG>" gives -13, SMALL gives -12 and "</SMALL>" gives -13
    // again, because each closing tag is just a step the other way.
    EXPECT_EQ((std::vector<LONG>{ -14, -13, -12, -13 }), walk.heights);

    // On a height of 0 SMALL gives +1, and from there each grow step moves
    // further from zero: the steps keep no count to undo.
    Walk fromZero("<SMALL>a</SMALL></SMALL>b", 0);
    // 0 shrinks to 1, then the two closing tags grow it to 2 and 3.
    EXPECT_EQ((std::vector<LONG>{ 1, 3 }), fromZero.heights);
}

TEST(MarkupSteps, FontAttributesTakeQuotedValues)
{
    // SIZE is a step from the current height and not a height of its own: on -12 a "2" gives -14
    // and a "-2" gives -10. The flag bSize tells that a size was taken, even where the value reads
    // as 0, as "big" does.
    const struct {
        const char* markup;
        COLORREF text;
        COLORREF back;
        LONG height;
        const char* face;
        BOOL bSize;
    } cases[] = {
        { "<FONT COLOR=\"red\" SIZE=\"2\">", RGB(255, 0, 0), BASE_BACK, -14, "Tahoma", TRUE },
        { "<FONT color=\"#0000FF\">", RGB(0, 0, 255), BASE_BACK, -12, "Tahoma", FALSE },
        { "<FONT BGCOLOR=\"0,255,0\">", BASE_TEXT, RGB(0, 255, 0), -12, "Tahoma", FALSE },
        { "<FONT FACE=\"Courier New\">", BASE_TEXT, BASE_BACK, -12, "Courier New", FALSE },
        { "<FONT SIZE=\"-2\">", BASE_TEXT, BASE_BACK, -10, "Tahoma", TRUE },
        { "<FONT SIZE=\" +3px\">", BASE_TEXT, BASE_BACK, -15, "Tahoma", TRUE },
        { "<FONT SIZE=\"big\">", BASE_TEXT, BASE_BACK, -12, "Tahoma", TRUE },
        // No equals sign is needed, nor more of the name than its prefix.
        { "<FONT COLOR = \"red\">", RGB(255, 0, 0), BASE_BACK, -12, "Tahoma", FALSE },
        { "<FONTCOLOR\"red\">", RGB(255, 0, 0), BASE_BACK, -12, "Tahoma", FALSE },
        // Unknown parts are dropped up to the next blank.
        { "<FONT X=\"1\" COLOR=\"red\">", RGB(255, 0, 0), BASE_BACK, -12, "Tahoma", FALSE },
        { "<FONT WEIGHT=bold SIZE=\"1\">", BASE_TEXT, BASE_BACK, -13, "Tahoma", TRUE },
        // Without quotes nothing changes; without a closing quote the value
        // is not taken.
        { "<FONT COLOR=red>", BASE_TEXT, BASE_BACK, -12, "Tahoma", FALSE },
        { "<FONT SIZE=2 FACE=Arial>", BASE_TEXT, BASE_BACK, -12, "Tahoma", FALSE },
        { "<FONT COLOR=\"red>", BASE_TEXT, BASE_BACK, -12, "Tahoma", FALSE },
        { "<FONT>", BASE_TEXT, BASE_BACK, -12, "Tahoma", FALSE },
        { "<FONT COLOR=\"nosuch\">", RGB(0, 0, 0), BASE_BACK, -12, "Tahoma", FALSE },
        // Successive sizes add up.
        { "<FONT SIZE=\"2\"><FONT SIZE=\"3\">", BASE_TEXT, BASE_BACK, -17, "Tahoma", TRUE },
    };
    for (const auto& c : cases) {
        // The added "x" must come out as the single run; had the tag left part of its attributes
        // behind, they would show up in the runs.
        std::string markup = std::string(c.markup) + "x";
        Walk walk(markup.c_str());
        ASSERT_EQ(1u, walk.runs.size()) << c.markup;
        EXPECT_EQ("x", walk.runs[0]) << c.markup;
        EXPECT_EQ(c.text, walk.style.crText) << c.markup;
        EXPECT_EQ(c.back, walk.style.crBack) << c.markup;
        EXPECT_EQ(c.height, walk.style.lfCurrent.lfHeight) << c.markup;
        EXPECT_STREQ(c.face, walk.style.lfCurrent.lfFaceName) << c.markup;
        EXPECT_EQ(c.bSize, walk.style.bFontSize) << c.markup;
        // FONT changes the current font and leaves the base alone, which the closing tag needs in
        // order to restore it.
        EXPECT_EQ(-12, walk.style.lfBase.lfHeight) << c.markup;
    }
}

TEST(MarkupSteps, LongFaceNameIsCutToThirtyOneBytesAtACharacterBoundary)
{
    // LF_FACESIZE is 32 with the terminator, leaving 31 bytes for the name. With the leading "a",
    // 15 double-byte characters end exactly at byte 31, so they fit, and a 16th would end at byte
    // 33.
    const struct { std::string face; std::string expected; } cases[] = {
        { std::string(31, 'a'), std::string(31, 'a') },
        { std::string(40, 'b'), std::string(31, 'b') },
        // 16 GBK characters: the 16th would end at byte 32, so 15 remain.
        { [] { std::string s; for (int i = 0; i < 16; ++i) s += "\xCB\xCE"; return s; }(),
          [] { std::string s; for (int i = 0; i < 15; ++i) s += "\xCB\xCE"; return s; }() },
        { "a" + [] { std::string s; for (int i = 0; i < 16; ++i) s += "\xCB\xCE"; return s; }(),
          "a" + [] { std::string s; for (int i = 0; i < 15; ++i) s += "\xCB\xCE"; return s; }() },
    };
    for (const auto& c : cases) {
        MarkupStyle style;
        style.Begin(BaseFont(-12), BASE_TEXT, BASE_BACK);
        // Bytes after the face name field must stay as they were.
        std::string attr = " FACE=\"" + c.face + "\"";
        // The scan gets a start and a length, as for the inside of a tag, and the blank in front
        // stands where the tag name would end.
        ScanFontAttributes(attr.data(), static_cast<int>(attr.size()), style);
        EXPECT_EQ(c.expected, std::string(style.lfCurrent.lfFaceName)) << c.face;
        EXPECT_EQ('\0', style.lfCurrent.lfFaceName[LF_FACESIZE - 1]);
    }
}

TEST(MarkupSteps, FontEndAndCodeEndRestoreTheBase)
{
    // There is no stack of fonts: "</FONT>" after two nested FONT tags goes straight to the base
    // colour and not back to red.
    Walk nested("<FONT COLOR=\"red\"><FONT COLOR=\"blue\">a</FONT>b");
    EXPECT_EQ("a|b", nested.Joined());
    EXPECT_EQ((std::vector<COLORREF>{ RGB(0, 0, 255), BASE_TEXT }), nested.colors);

    Walk sized("<FONT BGCOLOR=\"red\" FACE=\"Arial\" SIZE=\"2\"><BIG>a</FONT>b</FONT>c");
    // SIZE takes -12 to -14 and BIG takes it to -15. The first "</FONT>" undoes both at once, so
    // the second finds nothing left to change.
    EXPECT_EQ((std::vector<LONG>{ -15, -12, -12 }), sized.heights);
    EXPECT_EQ((std::vector<std::string>{ "Arial", "Tahoma", "Tahoma" }), sized.faces);
    EXPECT_EQ(BASE_BACK, sized.style.crBack);
    EXPECT_EQ((std::vector<MarkupTag>{ MARKUP_TAG_FONT, MARKUP_TAG_BIG, MARKUP_TAG_FONT_END, MARKUP_TAG_FONT_END }),
              sized.tags);
    // The flag stays for the composition, which moves the line at the
    // closing tag and clears it.
    EXPECT_TRUE(sized.style.bFontSize);

    Walk plain("<FONT COLOR=\"red\">a</FONT>b");
    EXPECT_FALSE(plain.style.bFontSize);

    // CODE changes the face and keeps the height, so x is drawn at -13. "</CODE>" restores the
    // whole base font, which also drops the step BIG had made, and y is back at -12.
    Walk code("<BIG><CODE>x</CODE>y<FONT SIZE=\"1\"><CODE>z</CODE>w");
    EXPECT_EQ((std::vector<std::string>{ "Courier New", "Tahoma", "Courier New", "Tahoma" }), code.faces);
    EXPECT_EQ((std::vector<LONG>{ -13, -12, -13, -12 }), code.heights);
    EXPECT_TRUE(code.style.bFontSize);  // "</CODE>" leaves the size flag alone
}

TEST(MarkupSteps, RuleSizeComesFromTheNumberAfterTheEqualsSign)
{
    // The number is read straight after the equals sign, so a quote there reads as 0. Without an
    // equals sign the size keeps its value of 2, other words before SIZE are passed over, and a
    // number too large for int stops at INT_MAX.
    const struct { const char* markup; int nRuleSize; } cases[] = {
        { "<HR>", 2 },
        { "<HR SIZE=4>", 4 },
        { "<HR SIZE=\"4\">", 0 },
        { "<HR size = 7>", 7 },
        { "<HR SIZE>", 2 },
        { "<HR NOSHADE SIZE=5>", 5 },
        { "<HR WIDTH=50% SIZE=3>", 3 },
        { "<HRSIZE=6>", 6 },
        { "<HRULE>", 2 },
        { "<HR SIZE=99999999999>", INT_MAX },
    };
    for (const auto& c : cases) {
        Walk walk(c.markup);
        EXPECT_EQ(c.nRuleSize, walk.state.m_nRuleSize) << c.markup;
        // An HR counts one pending rule and also delivers a line-break run. Nothing in Walk takes
        // the count down again, so two rules further below leave it at 2.
        EXPECT_EQ(1, walk.state.m_nRulesPending) << c.markup;
        EXPECT_EQ("BRK", walk.Joined()) << c.markup;
    }

    // The size stays for later rules; a SIZE word in the text changes nothing.
    Walk walk("a<HR SIZE=4>SIZE=9 b<HR>c");
    EXPECT_EQ("a|BRK|SIZE=9 b|BRK|c", walk.Joined());
    EXPECT_EQ(4, walk.state.m_nRuleSize);
    EXPECT_EQ(2, walk.state.m_nRulesPending);
}

TEST(MarkupSteps, LinkTargetIsTheTextBetweenTheQuotePositions)
{
    // The target is cut by position: one byte is dropped after the equals sign and one before the
    // closing bracket, whether or not they are quotes. So "abc" gives "b", "ab" gives nothing, and
    // a second attribute ends up inside the target.
    const struct { const char* markup; const char* target; } cases[] = {
        { "<A HREF=\"readme.txt\">", "readme.txt" },
        { "<a href=\"APP:Close\">", "APP:Close" },
        { "<A HREF=abc>", "b" },
        { "<A HREF=ab>", "" },
        { "<A HREF=x>", "" },
        { "<A HREF=>", "" },
        { "<A HREF=\"\">", "" },
        { "<A HREF=\"a b\" TITLE=\"t\">", "a b\" TITLE=\"t" },
        { "<A HREF=\"\xD6\xD0\xCE\xC4.txt\">", "\xD6\xD0\xCE\xC4.txt" },
    };
    for (const auto& c : cases) {
        std::string markup = std::string(c.markup) + "link</A>after";
        Walk walk(markup.c_str());
        EXPECT_EQ("link|after", walk.Joined()) << c.markup;
        EXPECT_STREQ(c.target, walk.style.strLinkTarget) << c.markup;
        // "</A>" ends the link but keeps the target.
        EXPECT_FALSE(walk.state.m_bInLink) << c.markup;
    }
    // A null tag gives an empty target even when a length comes with it.
    EXPECT_STREQ("", LinkTargetFromTag(nullptr, 20));

    MarkupState state;
    MarkupStyle style;
    // A single step without "</A>" shows the link flag while it is set; in the walks above the
    // closing tag has already cleared it.
    const char* p = "<A HREF=\"x\">y";
    TakeMarkupStep(p, state, style);
    EXPECT_TRUE(state.m_bInLink);
    EXPECT_STREQ("y", p);
}

TEST(MarkupSteps, RunsEndAtTheNextLessThanSignAndALoneOneIsText)
{
    // A "<" that opens no known tag becomes a run of one byte, and matching starts afresh right
    // behind it, so "<<B>x" still finds the B. CR LF in the text itself stays inside its run and
    // is not reported as a break.
    const struct { const char* markup; const char* runs; } cases[] = {
        { "a<b", "a|<|b" },
        { "plain text", "plain text" },
        { "x<", "x|<" },
        { "<<B>x", "<|x" },
        { "one<BR>two<br>three", "one|BRK|two|BRK|three" },
        { "a<BR >b", "a|<|BR >b" },
        { "a<BR/>b", "a|<|BR/>b" },
        { "line\r\none  two ", "line\r\none  two " },
        { "\xD6\xD0<B>\xCE\xC4", "\xD6\xD0|\xCE\xC4" },
        { "1 > 0", "1 > 0" },
        { "<>", "<|>" },
    };
    for (const auto& c : cases) {
        Walk walk(c.markup);
        EXPECT_EQ(c.runs, walk.Joined()) << c.markup;
        EXPECT_FALSE(walk.bEnded) << c.markup;
    }
}

TEST(MarkupSteps, TagWithoutClosingBracketEndsTheCompositionWithoutChanges)
{
    // These tags match on their opening part alone, so a missing bracket is noticed after the
    // match. The rest of the text is then dropped, which is why "a" is the one run, and no
    // attribute before the gap takes effect.
    const char* cases[] = {
        "a<FONT COLOR=\"red\" and more text",
        "a<A HREF=\"target\" more",
        "a<HR SIZE=5 more",
        "a<font",
    };
    for (const char* markup : cases) {
        Walk walk(markup);
        EXPECT_TRUE(walk.bEnded) << markup;
        EXPECT_EQ("a", walk.Joined()) << markup;
        EXPECT_EQ(BASE_TEXT, walk.style.crText) << markup;
        EXPECT_FALSE(walk.state.m_bInLink) << markup;
        EXPECT_EQ(0, walk.state.m_nRulesPending) << markup;
        EXPECT_EQ(2, walk.state.m_nRuleSize) << markup;
    }

    // At the end of the text there is nothing more to take.
    MarkupState state;
    MarkupStyle style;
    const char* p = "";
    // Walk stops at the terminator by itself and does not make this call, so an empty text and a
    // null cursor are tried directly.
    EXPECT_EQ(MARKUP_END, TakeMarkupStep(p, state, style).kind);
    p = nullptr;
    EXPECT_EQ(MARKUP_END, TakeMarkupStep(p, state, style).kind);
}

TEST(MarkupSteps, NumbersReadAsAtoiWouldWithinTheirBounds)
{
    // Blanks and tabs are skipped before the sign, but not after it, so "- 1" is 0. Values beyond
    // int stop at INT_MAX or INT_MIN, where atoi itself promises nothing.
    const struct { const char* text; int value; } cases[] = {
        { "42", 42 }, { " \t-7x", -7 }, { "+3", 3 }, { "", 0 }, { "x1", 0 }, { "- 1", 0 },
        { "2147483647", INT_MAX }, { "2147483648", INT_MAX }, { "-2147483648", INT_MIN },
        { "-99999999999999999999", INT_MIN },
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.value, MarkupAtoi(c.text, c.text + strlen(c.text))) << c.text;
    // The bound is the end, not the terminator.
    const char* digits = "12345";
    EXPECT_EQ(12, MarkupAtoi(digits, digits + 2));
}

}  // namespace
