// NextWord: where words end, what CR and LF become, and entity codes.
#include "controls/markup_label/markup_words.h"

#include "controls/markup_label/entity_table.h"

#include <gtest/gtest.h>

#include <string.h>
#include <string>

namespace {

// Every word of the run as "word" or "word/" (line break), joined by "|".
std::string Words(const std::string& run)
{
    NumberEntities();
    std::string out;
    const char* cursor = run.c_str();
    const char* end = cursor + run.size();
    while (*cursor) {
        const char* before = cursor;
        BOOL bLineBreak = FALSE;
        CString word = NextWord(cursor, bLineBreak);
        EXPECT_GT(cursor, before);
        EXPECT_LE(cursor, end);
        if (cursor <= before || cursor > end)
            break;
        if (!out.empty())
            out += "|";
        out += std::string(word, static_cast<size_t>(word.GetLength()));
        if (bLineBreak)
            out += "/";
    }
    return out;
}

TEST(NextWord, WordsEndAfterARawBlankAtALineBreakOrAtTheEnd)
{
    const struct { std::string run; std::string words; } cases[] = {
        { "ab cd", "ab |cd" },
        { "a  b", "a | |b" },                   // two blanks: the second is a word
        { " lead", " |lead" },
        { "a\tb c", "a\tb |c" },                // a tab is an ordinary character
        { "abc\r\ndef", "abc /|def" },          // LF gives a trailing blank and the flag
        { "abc\ndef", "abc /|def" },
        { "a\n\nb", "a /| /|b" },
        { "\n", " /" },
        { "a\rb", "ab" },                       // a CR on its own is dropped
        { "a\r\rb", "a\rb" },                   // one CR per pass: the second is kept
        { "abc\r", "abc" },                     // a CR at the end ends the word
        { "ab \r\ncd", "ab | /|cd" },
        { "\xD6\xD0 \xCE\xC4", "\xD6\xD0 |\xCE\xC4" },
        { "", "" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.words, Words(c.run)) << c.run;
}

TEST(NextWord, EntityCodesGiveTheirCharacterAndTheirBlankDoesNotEndAWord)
{
    const struct { std::string run; std::string words; } cases[] = {
        { "a\x01\x0F" "b c", "a b |c" },         // &nbsp; keeps a and b together
        { "\x01\x0C" "B\x01\x0A", "<B>" },       // placeholders 12 and 10 are no LF
        { "\x01\x0D" "x", "\xB5x" },             // placeholder 13 is no CR
        { "x\x01\x09y", "x\xBCy" },              // nor 9 a tab
        { "\x01\x1A" "z", " z" },                // no row: a space, still one word
        { "\x01 x", " |x" },                     // a raw blank after a mark ends the word
        { "ab\x01", "ab" },                      // a mark at the end gives nothing
        { "\x01", "" },
        { "\x01\x01\x02", " \x02" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.words, Words(c.run)) << c.run;

    // The trailing mark is consumed, so a caller that loops while bytes
    // remain comes to the end.
    const char* run = "\x01";
    BOOL bLineBreak = TRUE;
    CString word = NextWord(run, bLineBreak);
    EXPECT_TRUE(word.IsEmpty());
    EXPECT_FALSE(bLineBreak);
    EXPECT_EQ('\0', *run);
}

}  // namespace
