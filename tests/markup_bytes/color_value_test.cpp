// Colour text: the three forms, the order in which they are tried, every
// row of ColorNames against the published keyword values, and system
// colours resolved when they are read.
#include "controls/markup_label/color_value.h"

#include "framework/c_string.h"

#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>

namespace {

// Each row pairs a text with the result of GetColor alone, so a rejected text and a text that
// really means black look the same here; the test that walks the rows checks the system flag
// separately.
struct ColorCase
{
    const char* text;
    // A COLORREF keeps red in its lowest byte, so RGB(255, 128, 0) is 0x000080FF and not the
    // digits of "#FF8000" read as one number.
    COLORREF expected;
};

// The rows pin down odd input as well as good input. Names match in full without trimming, so "
// Red" is black, while blanks around comma numbers are skipped. A comma part keeps its low byte:
// 300 is 256 + 44 and gives 44, -1 gives 255. A missing part is 0 and a fourth is ignored. The '#'
// rows that give a colour are seven characters long, and the pairs are read after the '#' wherever
// it stands: "x#1A2B3" gives 1A, 2B and 3. In "#0G8000" the pair "0G" stops at the G and counts as
// 0.
const ColorCase COLOR_CASES[] = {
    { "Red", RGB(255, 0, 0) },
    { "red", RGB(255, 0, 0) },
    { "RED", RGB(255, 0, 0) },
    { " Red", 0 },
    { "Red ", 0 },
    { "10,20", RGB(10, 20, 0) },
    { "300,-1,7", RGB(44, 255, 7) },
    { "1,2,3,4", RGB(1, 2, 3) },
    { " 7, 8 ,9", RGB(7, 8, 9) },
    { "red,green", 0 },
    { ",", 0 },
    { "#FF,00,00", 0 },
    { "#ff8000", RGB(255, 128, 0) },
    { "#FF8000", RGB(255, 128, 0) },
    { "#1E90FF", RGB(30, 144, 255) },
    { "#12345", 0 },
    { "#1234567", 0 },
    { "#GG0000", 0 },
    { "#0G8000", RGB(0, 128, 0) },
    { "x#1A2B3", RGB(0x1A, 0x2B, 3) },
    { "ab#1234", RGB(0x12, 0x34, 0) },
    { "123456#", 0 },
    { "Gray", RGB(0x80, 0x80, 0x80) },
    { "Grey", 0 },
    { "LightGray", 0 },
    { "LightGrey", RGB(0xD3, 0xD3, 0xD3) },
    { "DarkGrey", 0 },
    { "BlanchedAlmond", RGB(255, 235, 205) },
    { "YellowGreen", RGB(0x9A, 0xCD, 0x32) },
    { "\xBA\xEC", 0 },  // a GBK character is no name
    { "", 0 },
};

TEST(ColorValue, TextFormsGiveTheirColourAndMalformedTextGivesBlack)
{
    // A new ColorValue for each row keeps one result from leaking into the next, and the failure
    // text quotes the row, since the line number is the same for the whole table.
    for (const ColorCase& c : COLOR_CASES) {
        ColorValue value(c.text);
        EXPECT_EQ(c.expected, value.GetColor()) << "text \"" << c.text << "\"";
        // A text that is no system colour name must leave the flag clear. Without this check a
        // value that held a flagged index could pass a black row whenever that system colour
        // happened to be black.
        EXPECT_EQ(0u, value.GetValue() & COLOR_SYSTEM_FLAG) << "text \"" << c.text << "\"";
    }
}

// Null and malformed text are treated differently. A null constructor argument gives 0, a null
// passed to Parse leaves the earlier colour alone, and text that cannot be read replaces it with
// black.
TEST(ColorValue, NullTextHoldsBlackAndParseOfNullKeepsTheValue)
{
    ColorValue fromNull(nullptr);
    EXPECT_EQ(0u, fromNull.GetValue());
    EXPECT_EQ(0u, fromNull.GetColor());

    // The start value must not be black, or a Parse that wrongly cleared the colour on null would
    // go unnoticed.
    ColorValue value("Teal");
    value.Parse(nullptr);
    EXPECT_EQ(RGB(0, 128, 128), value.GetColor());
    value.Parse("nonsense");
    EXPECT_EQ(0u, value.GetColor());
}

// The CSS colour keywords as published, written out independently of the
// program's table, in the table's order.
struct NamedColor
{
    // Compared with the program's table by EXPECT_STREQ, so the capitals count here although the
    // lookup ignores case.
    const char* name;
    const char* rgb;  // #RRGGBB
};

// Row i is checked against ColorNames[i], so a name added or moved here must be added or moved at
// the same place in the program's table. Two names may share a colour, as Aqua and Cyan do with
// #00FFFF.
const NamedColor CSS_COLORS[] = {
    { "AliceBlue", "#F0F8FF" },
    { "AntiqueWhite", "#FAEBD7" },
    { "Aqua", "#00FFFF" },
    { "Aquamarine", "#7FFFD4" },
    { "Azure", "#F0FFFF" },
    { "Beige", "#F5F5DC" },
    { "Bisque", "#FFE4C4" },
    { "Black", "#000000" },
    { "BlanchedAlmond", "#FFEBCD" },
    { "Blue", "#0000FF" },
    { "BlueViolet", "#8A2BE2" },
    { "Brown", "#A52A2A" },
    { "Burlywood", "#DEB887" },
    { "CadetBlue", "#5F9EA0" },
    { "Chartreuse", "#7FFF00" },
    { "Chocolate", "#D2691E" },
    { "Coral", "#FF7F50" },
    { "CornflowerBlue", "#6495ED" },
    { "Cornsilk", "#FFF8DC" },
    { "Crimson", "#DC143C" },
    { "Cyan", "#00FFFF" },
    { "DarkBlue", "#00008B" },
    { "DarkCyan", "#008B8B" },
    { "DarkGoldenRod", "#B8860B" },
    { "DarkGray", "#A9A9A9" },
    { "DarkGreen", "#006400" },
    { "DarkKhaki", "#BDB76B" },
    { "DarkMagenta", "#8B008B" },
    { "DarkOliveGreen", "#556B2F" },
    { "DarkOrange", "#FF8C00" },
    { "DarkOrchid", "#9932CC" },
    { "DarkRed", "#8B0000" },
    { "DarkSalmon", "#E9967A" },
    { "DarkSeaGreen", "#8FBC8F" },
    { "DarkSlateBlue", "#483D8B" },
    { "DarkSlateGray", "#2F4F4F" },
    { "DarkTurquoise", "#00CED1" },
    { "DarkViolet", "#9400D3" },
    { "DeepPink", "#FF1493" },
    { "DeepSkyBlue", "#00BFFF" },
    { "DimGray", "#696969" },
    { "DodgerBlue", "#1E90FF" },
    { "FireBrick", "#B22222" },
    { "FloralWhite", "#FFFAF0" },
    { "ForestGreen", "#228B22" },
    { "Fuchsia", "#FF00FF" },
    { "Gainsboro", "#DCDCDC" },
    { "GhostWhite", "#F8F8FF" },
    { "Gold", "#FFD700" },
    { "GoldenRod", "#DAA520" },
    { "Gray", "#808080" },
    { "Green", "#008000" },
    { "GreenYellow", "#ADFF2F" },
    { "HoneyDew", "#F0FFF0" },
    { "HotPink", "#FF69B4" },
    { "IndianRed", "#CD5C5C" },
    { "Indigo", "#4B0082" },
    { "Ivory", "#FFFFF0" },
    { "Khaki", "#F0E68C" },
    { "Lavender", "#E6E6FA" },
    { "LavenderBlush", "#FFF0F5" },
    { "Lawngreen", "#7CFC00" },
    { "LemonChiffon", "#FFFACD" },
    { "LightBlue", "#ADD8E6" },
    { "LightCoral", "#F08080" },
    { "LightCyan", "#E0FFFF" },
    { "LightGoldenRodYellow", "#FAFAD2" },
    { "LightGreen", "#90EE90" },
    { "LightGrey", "#D3D3D3" },
    { "LightPink", "#FFB6C1" },
    { "LightSalmon", "#FFA07A" },
    { "LightSeaGreen", "#20B2AA" },
    { "LightSkyBlue", "#87CEFA" },
    { "LightSlateGray", "#778899" },
    { "LightSteelBlue", "#B0C4DE" },
    { "LightYellow", "#FFFFE0" },
    { "Lime", "#00FF00" },
    { "LimeGreen", "#32CD32" },
    { "Linen", "#FAF0E6" },
    { "Magenta", "#FF00FF" },
    { "Maroon", "#800000" },
    { "MediumAquamarine", "#66CDAA" },
    { "MediumBlue", "#0000CD" },
    { "MediumOrchid", "#BA55D3" },
    { "MediumPurple", "#9370DB" },
    { "MediumSeaGreen", "#3CB371" },
    { "MediumSlateBlue", "#7B68EE" },
    { "MediumSpringGreen", "#00FA9A" },
    { "MediumTurquoise", "#48D1CC" },
    { "MediumVioletRed", "#C71585" },
    { "MidnightBlue", "#191970" },
    { "MintCream", "#F5FFFA" },
    { "MistyRose", "#FFE4E1" },
    { "Moccasin", "#FFE4B5" },
    { "NavajoWhite", "#FFDEAD" },
    { "Navy", "#000080" },
    { "OldLace", "#FDF5E6" },
    { "Olive", "#808000" },
    { "OliveDrab", "#6B8E23" },
    { "Orange", "#FFA500" },
    { "OrangeRed", "#FF4500" },
    { "Orchid", "#DA70D6" },
    { "PaleGoldenRod", "#EEE8AA" },
    { "PaleGreen", "#98FB98" },
    { "PaleTurquoise", "#AFEEEE" },
    { "PaleVioletRed", "#DB7093" },
    { "PapayaWhip", "#FFEFD5" },
    { "PeachPuff", "#FFDAB9" },
    { "Peru", "#CD853F" },
    { "Pink", "#FFC0CB" },
    { "Plum", "#DDA0DD" },
    { "PowderBlue", "#B0E0E6" },
    { "Purple", "#800080" },
    { "Red", "#FF0000" },
    { "RosyBrown", "#BC8F8F" },
    { "RoyalBlue", "#4169E1" },
    { "SaddleBrown", "#8B4513" },
    { "Salmon", "#FA8072" },
    { "SandyBrown", "#F4A460" },
    { "SeaGreen", "#2E8B57" },
    { "SeaShell", "#FFF5EE" },
    { "Sienna", "#A0522D" },
    { "Silver", "#C0C0C0" },
    { "SkyBlue", "#87CEEB" },
    { "SlateBlue", "#6A5ACD" },
    { "SlateGray", "#708090" },
    { "Snow", "#FFFAFA" },
    { "SpringGreen", "#00FF7F" },
    { "SteelBlue", "#4682B4" },
    { "Tan", "#D2B48C" },
    { "Teal", "#008080" },
    { "Thistle", "#D8BFD8" },
    { "Tomato", "#FF6347" },
    { "Turquoise", "#40E0D0" },
    { "Violet", "#EE82EE" },
    { "Wheat", "#F5DEB3" },
    { "White", "#FFFFFF" },
    { "WhiteSmoke", "#F5F5F5" },
    { "Yellow", "#FFFF00" },
    { "YellowGreen", "#9ACD32" },
};

struct SystemColorName
{
    const char* name;
    // The number that GetSysColor takes, without COLOR_SYSTEM_FLAG.
    int index;
};

// These rows follow the 140 named colours in ColorNames, in this order. Several names share an
// index: Background and Desktop are both 1, BtnFace and Control both 15.
const SystemColorName SYSTEM_COLORS[] = {
    { "ActiveBorder", 10 }, { "ActiveCaption", 2 }, { "ActiveCaptionText", 9 },
    { "AppWorkspace", 12 }, { "Background", 1 }, { "BtnFace", 15 },
    { "BtnHighlight", 20 }, { "BtnHilight", 20 }, { "BtnShadow", 16 },
    { "BtnText", 18 }, { "CaptionText", 9 }, { "Control", 15 },
    { "ControlDark", 16 }, { "ControlDarkDark", 21 }, { "ControlLight", 20 },
    { "ControlLightLight", 20 }, { "ControlText", 18 }, { "Desktop", 1 },
    { "GradientActiveCaption", 27 }, { "GradientInactiveCaption", 28 }, { "GrayText", 17 },
    { "Highlight", 13 }, { "HighlightText", 14 }, { "HotLight", 26 },
    { "HotTrack", 26 }, { "InactiveBorder", 11 }, { "InactiveCaption", 3 },
    { "InactiveCaptionText", 19 }, { "Info", 24 }, { "InfoBk", 24 },
    { "InfoText", 23 }, { "Menu", 4 }, { "MenuBar", 30 },
    { "MenuHilight", 29 }, { "MenuText", 7 }, { "ScrollBar", 0 },
    { "Window", 5 }, { "WindowFrame", 6 }, { "WindowText", 8 },
};

// Skips the '#' and reads the rest as one hex number, whose top byte is red. "#1E90FF" becomes
// 0x1E90FF, which splits into 0x1E, 0x90 and 0xFF, or RGB(30, 144, 255). It does not go through
// ColorValue, so an error in that parser cannot hide itself in the expected colours.
COLORREF FromHex(const char* rgb)
{
    unsigned long v = strtoul(rgb + 1, nullptr, 16);
    return RGB((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
}

// Works on a copy, as the literals in the tables cannot be changed. The returned temporary lives
// until the end of the full expression, so a caller that reads the colour in the same statement
// still has the text.
CString Lower(const char* s)
{
    CString str(s);
    str.MakeLower();
    return str;
}

TEST(ColorNames, EveryNamedColourRowHoldsItsKeywordValue)
{
    const int nNamed = sizeof(CSS_COLORS) / sizeof(CSS_COLORS[0]);
    // The system colour tests use 140 as the start of the second group, so a changed number of
    // named rows must stop the test here.
    ASSERT_EQ(140, nNamed);
    for (int i = 0; i < nNamed; ++i) {
        COLORREF expected = FromHex(CSS_COLORS[i].rgb);
        EXPECT_STREQ(CSS_COLORS[i].name, ColorNames[i].name) << "row " << i + 1;
        // A named row stores the COLORREF itself, with no flag, so it can be compared directly.
        EXPECT_EQ(expected, ColorNames[i].value) << CSS_COLORS[i].name;
        // Matching ignores case, and each name finds its own row.
        EXPECT_EQ(expected, ColorValue(CSS_COLORS[i].name).GetColor()) << CSS_COLORS[i].name;
        EXPECT_EQ(expected, ColorValue(Lower(CSS_COLORS[i].name)).GetColor()) << CSS_COLORS[i].name;
    }
}

TEST(ColorNames, EverySystemColourNameHoldsItsIndexAndResolvesThroughGetSysColor)
{
    const int nSystem = sizeof(SYSTEM_COLORS) / sizeof(SYSTEM_COLORS[0]);
    ASSERT_EQ(39, nSystem);
    // Stops the test before ColorNames[140 + i] could be read past the end of the table: 140 named
    // and 39 system rows make 179.
    ASSERT_EQ(COLOR_NAME_COUNT, 140 + nSystem);
    for (int i = 0; i < nSystem; ++i) {
        const SystemColorName& s = SYSTEM_COLORS[i];
        EXPECT_STREQ(s.name, ColorNames[140 + i].name) << "row " << 141 + i;
        ColorValue value(s.name);
        // The parsed value keeps the index and not a colour: "BtnFace" is held as
        // COLOR_SYSTEM_FLAG | 15, and GetColor turns that into the current colour.
        EXPECT_EQ(COLOR_SYSTEM_FLAG | static_cast<DWORD>(s.index), value.GetValue()) << s.name;
        EXPECT_EQ(GetSysColor(s.index), value.GetColor()) << s.name;
    }
    // ScrollBar is index 0 and still a system colour, not black.
    EXPECT_EQ(COLOR_SYSTEM_FLAG, ColorValue("scrollbar").GetValue());
}

// Sorting is checked only between neighbours inside a group, which says nothing about a name that
// stands in both groups. That is why the inner loop compares each row with all later ones.
TEST(ColorNames, NamesAreUniqueIgnoringCaseAndSortedWithinEachGroup)
{
    for (int i = 0; i < COLOR_NAME_COUNT; ++i) {
        for (int j = i + 1; j < COLOR_NAME_COUNT; ++j)
            EXPECT_NE(0, _stricmp(ColorNames[i].name, ColorNames[j].name)) << ColorNames[i].name;
        // The pair of rows 139 and 140 is left out because the order starts again there:
        // YellowGreen, the last named colour, is followed by ActiveBorder, the first system
        // colour.
        if (i + 1 < COLOR_NAME_COUNT && i + 1 != 140) {
            EXPECT_LT(_stricmp(ColorNames[i].name, ColorNames[i + 1].name), 0) << ColorNames[i].name;
        }
    }
}

TEST(ColorValue, SystemColourIsLookedUpWhenReadNotWhenParsed)
{
    // The three values are parsed before the system colours change, so a colour fixed at parse
    // time would show up as the old one below.
    ColorValue face("BtnFace");
    ColorValue desktop("Desktop");
    ColorValue background("Background");

    const int elements[2] = { COLOR_BTNFACE, COLOR_BACKGROUND };
    const COLORREF saved[2] = { GetSysColor(COLOR_BTNFACE), GetSysColor(COLOR_BACKGROUND) };
    // The XOR flips some bits in each of the three channels, so the new colour differs from the
    // saved one whatever the user's colours are, and the top byte stays 0.
    const COLORREF changed[2] = { saved[0] ^ 0x00A5A5A5, saved[1] ^ 0x005A5A5A };
    // This changes the colours of the whole desktop, not just of this process. If it fails, the
    // test ends here with nothing to restore.
    ASSERT_TRUE(SetSysColors(2, elements, changed));

    // The results are only stored for now, so that the user's colours are put back before the
    // checks run.
    COLORREF faceNow = face.GetColor();
    COLORREF desktopNow = desktop.GetColor();
    COLORREF backgroundNow = background.GetColor();
    SetSysColors(2, elements, saved);

    EXPECT_EQ(changed[0], faceNow);
    EXPECT_EQ(changed[1], desktopNow);
    // Background and Desktop share index 1, so both names must follow the one changed element.
    EXPECT_EQ(changed[1], backgroundNow);
    // The same object gives the old colour again after the restore, so reading it once did not fix
    // its colour.
    EXPECT_EQ(saved[0], face.GetColor());
}

}  // namespace
