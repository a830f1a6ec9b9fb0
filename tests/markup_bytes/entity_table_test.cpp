// Entities: numbering, decoding, and the replacement pass in table order.
#include "controls/markup_label/entity_table.h"
#include "controls/markup_label/markup_parser.h"
#include "controls/markup_label/markup_words.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The entities and their code page 1252 bytes, written out in table order.
struct EntityCase
{
    // The full spelling with '&' and ';', since the semicolon is part of what is matched.
    const char* name;
    // Unsigned, so that a byte such as 0x95 compares as 149 and not as a negative number.
    unsigned char character;
};

// The position gives the placeholder, row i having i + 2: "&amp;" is 2, "&lt;" in row 10 is 12 and
// "&trade;" in row 23 is 25. "&nbsp;" stands for the ordinary blank 0x20.
const EntityCase ENTITIES[] = {
    { "&amp;", 0x26 },   { "&bull;", 0x95 },   { "&cent;", 0xA2 },   { "&copy;", 0xA9 },
    { "&deg;", 0xB0 },   { "&euro;", 0x80 },   { "&frac12;", 0xBD }, { "&frac14;", 0xBC },
    { "&gt;", 0x3E },    { "&iquest;", 0xBF }, { "&lt;", 0x3C },     { "&micro;", 0xB5 },
    { "&middot;", 0xB7 }, { "&nbsp;", 0x20 },  { "&para;", 0xB6 },   { "&plusmn;", 0xB1 },
    { "&pound;", 0xA3 }, { "&quot;", 0x22 },   { "&reg;", 0xAE },    { "&sect;", 0xA7 },
    { "&sup1;", 0xB9 },  { "&sup2;", 0xB2 },   { "&times;", 0xD7 },  { "&trade;", 0x99 },
};

// Takes the length from the CString, so the comparison covers the control bytes and would also
// notice a zero byte inside the text.
std::string Bytes(const CString& str)
{
    return std::string(static_cast<LPCSTR>(str), static_cast<size_t>(str.GetLength()));
}

// ReplaceEntities changes its argument in place, so the literal is copied first.
std::string Replaced(const char* text)
{
    CString str(text);
    ReplaceEntities(str);
    return Bytes(str);
}

TEST(EntityTable, NumberingGivesPlaceholdersTwoToTwentyFiveInTableOrder)
{
    NumberEntities();
    NumberEntities();  // every call assigns the same values
    const int nRows = sizeof(ENTITIES) / sizeof(ENTITIES[0]);
    // Stops before the loop could index past the end of EntityTable.
    ASSERT_EQ(ENTITY_COUNT, nRows);
    for (int i = 0; i < nRows; ++i) {
        EXPECT_STREQ(ENTITIES[i].name, EntityTable[i].name);
        EXPECT_EQ(i + 2, EntityTable[i].placeholder) << ENTITIES[i].name;
        EXPECT_EQ(ENTITIES[i].character, EntityTable[i].character) << ENTITIES[i].name;
        EXPECT_EQ(ENTITIES[i].character, EntityCharFromPlaceholder(static_cast<unsigned char>(i + 2)));
    }
    // The row after the last entity has a null name, which marks the end of the table.
    EXPECT_EQ(nullptr, EntityTable[nRows].name);
}

// Valid placeholders run from 2 to 25, so 1 and 26 test both edges.
TEST(EntityTable, PlaceholderWithoutRowGivesSpace)
{
    NumberEntities();
    for (unsigned char b : { 0, 1, 26, 0x41, 0xFF })
        EXPECT_EQ(' ', EntityCharFromPlaceholder(b)) << int(b);
}

TEST(EntityTable, ReplacementRunsInTableOrderCaseSensitiveOverTheWholeText)
{
    NumberEntities();
    // The literals are split because a hex escape takes in all hex digits that follow: "\x0CB"
    // would be one escape, not the byte 0x0C and a B.
    const struct { const char* text; std::string expected; } cases[] = {
        { "&lt;B&gt;", std::string("\x01\x0C") + "B" + "\x01\x0A" },
        // "&amp;" goes first, so what it leaves behind forms no other entity.
        { "&amp;lt;", std::string("\x01\x02") + "lt;" },
        { "&amp;amp;", std::string("\x01\x02") + "amp;" },
        { "&amp;&amp;", std::string("\x01\x02\x01\x02") },
        { "&AMP; &Amp;", "&AMP; &Amp;" },
        { "&copy 2024", "&copy 2024" },
        { "&hellip;", "&hellip;" },
        { "a&nbsp;b", std::string("a\x01\x0F") + "b" },
        { "\xD6\xD0&deg;\xCE\xC4", std::string("\xD6\xD0\x01\x06\xCE\xC4") },
        { "<A HREF=\"x&amp;y\">", std::string("<A HREF=\"x\x01\x02") + "y\">" },
        { "&trade;&euro;", std::string("\x01\x19\x01\x07") },
        { "", "" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, Replaced(c.text)) << c.text;

    // Every name becomes its mark and placeholder.
    for (int i = 0; i < ENTITY_COUNT; ++i) {
        // The angle brackets show that the text on both sides of the code is left alone.
        std::string expected = std::string("<") + ENTITY_MARK + char(i + 2) + ">";
        EXPECT_EQ(expected, Replaced((std::string("<") + ENTITIES[i].name + ">").c_str()));
    }
}

TEST(EntityTable, CodesDecodeToOneCharacterEachInWords)
{
    NumberEntities();
    const struct { const char* text; const char* word; } cases[] = {
        { "&lt;B&gt;", "<B>" },
        { "&amp;lt;", "&lt;" },
        { "&amp;amp;", "&amp;" },
        { "x&quot;y&quot;", "x\"y\"" },
        { "a&nbsp;b", "a b" },  // one word: the entity's blank does not end it
        { "&AMP;", "&AMP;" },
    };
    for (const auto& c : cases) {
        CString text(c.text);
        ReplaceEntities(text);
        // Points into the buffer of text, which therefore must not change while the cursor is in
        // use.
        const char* cursor = text;
        // Starts as TRUE so that the check for FALSE proves NextWord sets it.
        BOOL bLineBreak = TRUE;
        CString word = NextWord(cursor, bLineBreak);
        EXPECT_STREQ(c.word, word) << c.text;
        EXPECT_FALSE(bLineBreak);
        // The cursor at the end shows that the whole text was taken as a single word.
        EXPECT_EQ('\0', *cursor) << c.text;
    }
}

TEST(EntityTable, EntitiesNeitherOpenTagsNorLeaveAttributeValuesDecoded)
{
    NumberEntities();
    CString text("&lt;B&gt;x<A HREF=\"a&amp;b\">link</A><A HREF=\"c&d\">");
    ReplaceEntities(text);

    MarkupState state;
    MarkupStyle style;
    const char* p = text;
    MarkupStep step = TakeMarkupStep(p, state, style);
    ASSERT_EQ(MARKUP_RUN, step.kind);
    // The run still holds the codes, not '<' and '>'; its length is passed along because the run
    // is a piece of the larger text.
    EXPECT_EQ(std::string("\x01\x0C") + "B" + "\x01\x0A" + "x", std::string(step.pRun, step.nRunLen));
    EXPECT_EQ(0, state.m_nBold);

    step = TakeMarkupStep(p, state, style);
    EXPECT_EQ(MARKUP_TAG, step.kind);
    EXPECT_TRUE(state.m_bInLink);
    // The target keeps the code for "&amp;" as the two bytes 0x01 0x02.
    EXPECT_EQ(std::string("a\x01\x02") + "b", Bytes(style.strLinkTarget));

    TakeMarkupStep(p, state, style);  // the run "link"
    TakeMarkupStep(p, state, style);  // </A>
    // The second opening link tag, which replaces the stored target.
    TakeMarkupStep(p, state, style);
    EXPECT_EQ("c&d", Bytes(style.strLinkTarget));  // a raw ampersand stays
}

TEST(EntityTable, ReplacementNumbersAnUnnumberedTableInsteadOfCuttingTheText)
{
    // Puts the shared table back to its unnumbered state. A placeholder of 0 would write a zero
    // byte into the text and end it there as a C string. ReplaceEntities has to number the rows
    // again, and the other tests call NumberEntities themselves, so their order does not matter.
    for (int i = 0; i < ENTITY_COUNT; ++i)
        EntityTable[i].placeholder = 0;
    EXPECT_EQ(std::string("a\x01\x02") + "b", Replaced("a&amp;b"));
    EXPECT_EQ(2, EntityTable[0].placeholder);
}

}  // namespace
