// Seeded random markups through the byte-level steps: the step loop and the
// word loop must always come to the end of the text, every step consuming
// at least one byte, with every run inside the text and the state sound.
#include "controls/markup_label/entity_table.h"
#include "controls/markup_label/markup_parser.h"
#include "controls/markup_label/markup_words.h"

#include <gtest/gtest.h>

#include <random>
#include <string.h>
#include <string>

namespace {

// Pieces are joined at random, so this list mixes whole tags with unfinished ones, attribute
// beginnings, loose quotes, numbers and half entities: "<FONT " followed by "SIZE=\"", "9" and
// "\"" gives a real attribute, and most other orders give a broken one. "\x81" is a lead byte that
// takes whatever byte comes next.
const char* const FRAGMENTS[] = {
    "<B>", "</B>", "<i>", "</I>", "<U>", "</u>", "<CENTER>", "</CENTER>", "<STRIKE>", "</STRIKE>",
    "<BIG>", "</BIG>", "<small>", "</SMALL>", "<SUB>", "</SUB>", "<SUP>", "</SUP>",
    "<FONT", "<FONT ", "</FONT>", "<CODE>", "</CODE>", "<A HREF=", "<a href=\"", "</A>", "<HR", "<HR ",
    "<BR>", "<br", "<BR/>", "<", ">", "\"", " ", "=", "SIZE=", "SIZE=\"", "COLOR=\"", "BGCOLOR=\"",
    "FACE=\"", "-", "+", "9", "12", "99999999999", "red", "#FF8000", "10,20,30", "BtnFace",
    "&amp;", "&lt;", "&gt;", "&nbsp;", "&quot;", "&copy", "&", ";", "\x01", "\r", "\n", "\r\n", "\t",
    "\xD6\xD0", "\xCE\xC4", "\x81", "\xFE\x40", "word", "APP:",
};

std::string RandomMarkup(std::mt19937& rng)
{
    const size_t nFragments = sizeof(FRAGMENTS) / sizeof(FRAGMENTS[0]);
    std::string text;
    int nPieces = std::uniform_int_distribution<int>(0, 40)(rng);
    for (int i = 0; i < nPieces; ++i) {
        // About one piece in six is a raw byte; rng() % 255 gives 0 to 254, so adding 1 keeps out
        // zero, at which c_str() would cut the text short.
        if (rng() % 6 == 0)
            text += static_cast<char>(1 + rng() % 255);  // any byte but the terminator
        else
            text += FRAGMENTS[rng() % nFragments];
    }
    return text;
}

// One composition's walk over the text; returns a failure text or "".
std::string CheckWalk(const std::string& markup, MarkupState& state)
{
    CString text(markup.c_str());
    ReplaceEntities(text);
    // The pointers are taken after ReplaceEntities, which changes the text in place; taken earlier
    // they could point into an old buffer or give a wrong end.
    const char* begin = text;
    const char* end = begin + text.GetLength();

    LOGFONTA lf;
    memset(&lf, 0, sizeof(lf));
    lf.lfHeight = -12;
    MarkupStyle style;
    style.Begin(lf, RGB(0, 0, 0), RGB(255, 255, 255));

    const char* p = begin;
    int nSteps = 0;
    while (*p) {
        const char* before = p;
        MarkupStep step = TakeMarkupStep(p, state, style);
        // p may equal end, since the last step stops on the terminator.
        if (p < before || p > end)
            return "cursor left the text";
        // With at least one byte to a step, a text of n bytes has at most n steps; the extra one
        // leaves room for MARKUP_END.
        if (++nSteps > text.GetLength() + 1)
            return "more steps than bytes";
        if (step.kind == MARKUP_END) {
            if (p != end)
                return "ended before the end of the text";
            break;
        }
        if (p == before)
            return "a step consumed nothing";
        const int counts[] = { state.m_nBold, state.m_nItalic, state.m_nUnderline, state.m_nCenter,
                               state.m_nStrike, state.m_nSub, state.m_nSup, state.m_nRulesPending };
        for (int n : counts) {
            if (n < 0)
                return "a count went below zero";
        }
        // The search is bounded by the field size, so the check itself does not read past a name
        // that lacks its terminator.
        if (memchr(style.lfCurrent.lfFaceName, 0, LF_FACESIZE) == nullptr)
            return "face name not terminated";
        if (step.kind != MARKUP_RUN)
            continue;

        // A break run points at the constant MARKUP_LINE_BREAK and not into the text, so the
        // bounds test below does not apply to it. The flag is cleared here because the next
        // ordinary run would otherwise be judged as a break.
        if (state.m_bBreakRun) {
            if (step.pRun != MARKUP_LINE_BREAK || step.nRunLen != 2)
                return "break run is not CR LF";
            state.m_bBreakRun = FALSE;
        } else if (step.nRunLen < 1 || step.pRun < begin || step.pRun + step.nRunLen > end) {
            return "run outside the text";
        }

        // The words of the run, as DrawTextRun takes them.
        CString run(step.pRun, step.nRunLen);
        // The copy ends in its own terminator, so NextWord stops at the end of the run and does
        // not read on into the markup behind it.
        const char* cursor = run;
        const char* runEnd = cursor + run.GetLength();
        int nWords = 0;
        while (*cursor) {
            const char* wordStart = cursor;
            BOOL bLineBreak = FALSE;
            CString word = NextWord(cursor, bLineBreak);
            if (cursor <= wordStart || cursor > runEnd)
                return "a word consumed nothing or left the run";
            // A word can be shorter than its bytes, as an entity code turns two bytes into one and
            // a lone CR is dropped, but not longer.
            if (word.GetLength() > cursor - wordStart)
                return "a word is longer than its bytes";
            if (++nWords > run.GetLength())
                return "more words than bytes";
        }
    }
    return "";
}

TEST(MarkupRobustness, RandomMarkupsAlwaysComeToTheEndOfTheText)
{
    NumberEntities();
    std::mt19937 rng(20240611u);
    MarkupState state;  // carried over as a label carries it from text to text
    const int nMarkups = 120000;
    for (int i = 0; i < nMarkups; ++i) {
        std::string markup = RandomMarkup(rng);
        std::string failure = CheckWalk(markup, state);
        ASSERT_EQ("", failure) << "markup " << i << ": " << ::testing::PrintToString(markup);
        // Resets come after markups 0, 1000, 2000 and so on, so open tags and links pile up over a
        // thousand texts in between.
        if (i % 1000 == 0)
            state.Reset();
    }
}

}  // namespace
