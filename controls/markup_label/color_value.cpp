// ColorValue and ColorNames.
#include "controls/markup_label/color_value.h"

#include <mbstring.h>
#include <stdlib.h>
#include <string.h>

namespace {

// The RGB macro fills only the low 24 bits, so bit 31 is free to mark a row as a system colour
// index. A row of plain colour can never be mistaken for one, not even when the index is 0, as it
// is for COLOR_SCROLLBAR.
const DWORD SYS = COLOR_SYSTEM_FLAG;

// Pair of hexadecimal digits read the way strtoul reads them: the pair is
// cut at the end of the text, and an empty pair is 0.
BYTE HexPair(const char* p)
{
    // The pair is copied out because strtoul would otherwise run on through the digits that
    // follow: read in place, "102030" would give 0x102030 instead of 0x10. The third byte stays
    // zero and ends the copy.
    char pair[3] = { 0, 0, 0 };
    // The second byte is looked at only when the first is not the terminator, so p may point at
    // the end of a string but not beyond it.
    for (int i = 0; i < 2 && p[i]; ++i)
        pair[i] = p[i];
    // Conversion stops at the first character that is no hexadecimal digit: "1G" gives 1 and "G1"
    // gives 0. Two digits never exceed 0xFF, but strtoul also accepts a sign: "-1" comes back with
    // all bits set, and the mask keeps 0xFF of it.
    return static_cast<BYTE>(strtoul(pair, nullptr, 16) & 0xFF);
}

}  // namespace

// Rows 1 to 140: the named colours; rows 141 to 179: the system colours.
// Each group is in alphabetical order; no name repeats, even ignoring case.
const ColorNameRow ColorNames[] = {
    { RGB(240, 248, 255), "AliceBlue" },
    { RGB(250, 235, 215), "AntiqueWhite" },
    { RGB(  0, 255, 255), "Aqua" },
    { RGB(127, 255, 212), "Aquamarine" },
    { RGB(240, 255, 255), "Azure" },
    { RGB(245, 245, 220), "Beige" },
    { RGB(255, 228, 196), "Bisque" },
    { RGB(  0,   0,   0), "Black" },
    { RGB(255, 235, 205), "BlanchedAlmond" },
    { RGB(  0,   0, 255), "Blue" },
    { RGB(138,  43, 226), "BlueViolet" },
    { RGB(165,  42,  42), "Brown" },
    { RGB(222, 184, 135), "Burlywood" },
    { RGB( 95, 158, 160), "CadetBlue" },
    { RGB(127, 255,   0), "Chartreuse" },
    { RGB(210, 105,  30), "Chocolate" },
    { RGB(255, 127,  80), "Coral" },
    { RGB(100, 149, 237), "CornflowerBlue" },
    { RGB(255, 248, 220), "Cornsilk" },
    { RGB(220,  20,  60), "Crimson" },
    { RGB(  0, 255, 255), "Cyan" },
    { RGB(  0,   0, 139), "DarkBlue" },
    { RGB(  0, 139, 139), "DarkCyan" },
    { RGB(184, 134,  11), "DarkGoldenRod" },
    { RGB(169, 169, 169), "DarkGray" },
    { RGB(  0, 100,   0), "DarkGreen" },
    { RGB(189, 183, 107), "DarkKhaki" },
    { RGB(139,   0, 139), "DarkMagenta" },
    { RGB( 85, 107,  47), "DarkOliveGreen" },
    { RGB(255, 140,   0), "DarkOrange" },
    { RGB(153,  50, 204), "DarkOrchid" },
    { RGB(139,   0,   0), "DarkRed" },
    { RGB(233, 150, 122), "DarkSalmon" },
    { RGB(143, 188, 143), "DarkSeaGreen" },
    { RGB( 72,  61, 139), "DarkSlateBlue" },
    { RGB( 47,  79,  79), "DarkSlateGray" },
    { RGB(  0, 206, 209), "DarkTurquoise" },
    { RGB(148,   0, 211), "DarkViolet" },
    { RGB(255,  20, 147), "DeepPink" },
    { RGB(  0, 191, 255), "DeepSkyBlue" },
    { RGB(105, 105, 105), "DimGray" },
    { RGB( 30, 144, 255), "DodgerBlue" },
    { RGB(178,  34,  34), "FireBrick" },
    { RGB(255, 250, 240), "FloralWhite" },
    { RGB( 34, 139,  34), "ForestGreen" },
    { RGB(255,   0, 255), "Fuchsia" },
    { RGB(220, 220, 220), "Gainsboro" },
    { RGB(248, 248, 255), "GhostWhite" },
    { RGB(255, 215,   0), "Gold" },
    { RGB(218, 165,  32), "GoldenRod" },
    { RGB(128, 128, 128), "Gray" },
    { RGB(  0, 128,   0), "Green" },
    { RGB(173, 255,  47), "GreenYellow" },
    { RGB(240, 255, 240), "HoneyDew" },
    { RGB(255, 105, 180), "HotPink" },
    { RGB(205,  92,  92), "IndianRed" },
    { RGB( 75,   0, 130), "Indigo" },
    { RGB(255, 255, 240), "Ivory" },
    { RGB(240, 230, 140), "Khaki" },
    { RGB(230, 230, 250), "Lavender" },
    { RGB(255, 240, 245), "LavenderBlush" },
    { RGB(124, 252,   0), "Lawngreen" },
    { RGB(255, 250, 205), "LemonChiffon" },
    { RGB(173, 216, 230), "LightBlue" },
    { RGB(240, 128, 128), "LightCoral" },
    { RGB(224, 255, 255), "LightCyan" },
    { RGB(250, 250, 210), "LightGoldenRodYellow" },
    { RGB(144, 238, 144), "LightGreen" },
    { RGB(211, 211, 211), "LightGrey" },
    { RGB(255, 182, 193), "LightPink" },
    { RGB(255, 160, 122), "LightSalmon" },
    { RGB( 32, 178, 170), "LightSeaGreen" },
    { RGB(135, 206, 250), "LightSkyBlue" },
    { RGB(119, 136, 153), "LightSlateGray" },
    { RGB(176, 196, 222), "LightSteelBlue" },
    { RGB(255, 255, 224), "LightYellow" },
    { RGB(  0, 255,   0), "Lime" },
    { RGB( 50, 205,  50), "LimeGreen" },
    { RGB(250, 240, 230), "Linen" },
    { RGB(255,   0, 255), "Magenta" },
    { RGB(128,   0,   0), "Maroon" },
    { RGB(102, 205, 170), "MediumAquamarine" },
    { RGB(  0,   0, 205), "MediumBlue" },
    { RGB(186,  85, 211), "MediumOrchid" },
    { RGB(147, 112, 219), "MediumPurple" },
    { RGB( 60, 179, 113), "MediumSeaGreen" },
    { RGB(123, 104, 238), "MediumSlateBlue" },
    { RGB(  0, 250, 154), "MediumSpringGreen" },
    { RGB( 72, 209, 204), "MediumTurquoise" },
    { RGB(199,  21, 133), "MediumVioletRed" },
    { RGB( 25,  25, 112), "MidnightBlue" },
    { RGB(245, 255, 250), "MintCream" },
    { RGB(255, 228, 225), "MistyRose" },
    { RGB(255, 228, 181), "Moccasin" },
    { RGB(255, 222, 173), "NavajoWhite" },
    { RGB(  0,   0, 128), "Navy" },
    { RGB(253, 245, 230), "OldLace" },
    { RGB(128, 128,   0), "Olive" },
    { RGB(107, 142,  35), "OliveDrab" },
    { RGB(255, 165,   0), "Orange" },
    { RGB(255,  69,   0), "OrangeRed" },
    { RGB(218, 112, 214), "Orchid" },
    { RGB(238, 232, 170), "PaleGoldenRod" },
    { RGB(152, 251, 152), "PaleGreen" },
    { RGB(175, 238, 238), "PaleTurquoise" },
    { RGB(219, 112, 147), "PaleVioletRed" },
    { RGB(255, 239, 213), "PapayaWhip" },
    { RGB(255, 218, 185), "PeachPuff" },
    { RGB(205, 133,  63), "Peru" },
    { RGB(255, 192, 203), "Pink" },
    { RGB(221, 160, 221), "Plum" },
    { RGB(176, 224, 230), "PowderBlue" },
    { RGB(128,   0, 128), "Purple" },
    { RGB(255,   0,   0), "Red" },
    { RGB(188, 143, 143), "RosyBrown" },
    { RGB( 65, 105, 225), "RoyalBlue" },
    { RGB(139,  69,  19), "SaddleBrown" },
    { RGB(250, 128, 114), "Salmon" },
    { RGB(244, 164,  96), "SandyBrown" },
    { RGB( 46, 139,  87), "SeaGreen" },
    { RGB(255, 245, 238), "SeaShell" },
    { RGB(160,  82,  45), "Sienna" },
    { RGB(192, 192, 192), "Silver" },
    { RGB(135, 206, 235), "SkyBlue" },
    { RGB(106,  90, 205), "SlateBlue" },
    { RGB(112, 128, 144), "SlateGray" },
    { RGB(255, 250, 250), "Snow" },
    { RGB(  0, 255, 127), "SpringGreen" },
    { RGB( 70, 130, 180), "SteelBlue" },
    { RGB(210, 180, 140), "Tan" },
    { RGB(  0, 128, 128), "Teal" },
    { RGB(216, 191, 216), "Thistle" },
    { RGB(255,  99,  71), "Tomato" },
    { RGB( 64, 224, 208), "Turquoise" },
    { RGB(238, 130, 238), "Violet" },
    { RGB(245, 222, 179), "Wheat" },
    { RGB(255, 255, 255), "White" },
    { RGB(245, 245, 245), "WhiteSmoke" },
    { RGB(255, 255,   0), "Yellow" },
    { RGB(154, 205,  50), "YellowGreen" },

    { SYS | COLOR_ACTIVEBORDER, "ActiveBorder" },
    { SYS | COLOR_ACTIVECAPTION, "ActiveCaption" },
    { SYS | COLOR_CAPTIONTEXT, "ActiveCaptionText" },
    { SYS | COLOR_APPWORKSPACE, "AppWorkspace" },
    { SYS | COLOR_BACKGROUND, "Background" },
    { SYS | COLOR_BTNFACE, "BtnFace" },
    { SYS | COLOR_BTNHIGHLIGHT, "BtnHighlight" },
    { SYS | COLOR_BTNHIGHLIGHT, "BtnHilight" },
    { SYS | COLOR_BTNSHADOW, "BtnShadow" },
    { SYS | COLOR_BTNTEXT, "BtnText" },
    { SYS | COLOR_CAPTIONTEXT, "CaptionText" },
    { SYS | COLOR_BTNFACE, "Control" },
    { SYS | COLOR_BTNSHADOW, "ControlDark" },
    { SYS | COLOR_3DDKSHADOW, "ControlDarkDark" },
    { SYS | COLOR_BTNHIGHLIGHT, "ControlLight" },
    { SYS | COLOR_BTNHIGHLIGHT, "ControlLightLight" },
    { SYS | COLOR_BTNTEXT, "ControlText" },
    { SYS | COLOR_DESKTOP, "Desktop" },
    { SYS | COLOR_GRADIENTACTIVECAPTION, "GradientActiveCaption" },
    { SYS | COLOR_GRADIENTINACTIVECAPTION, "GradientInactiveCaption" },
    { SYS | COLOR_GRAYTEXT, "GrayText" },
    { SYS | COLOR_HIGHLIGHT, "Highlight" },
    { SYS | COLOR_HIGHLIGHTTEXT, "HighlightText" },
    { SYS | COLOR_HOTLIGHT, "HotLight" },
    { SYS | COLOR_HOTLIGHT, "HotTrack" },
    { SYS | COLOR_INACTIVEBORDER, "InactiveBorder" },
    { SYS | COLOR_INACTIVECAPTION, "InactiveCaption" },
    { SYS | COLOR_INACTIVECAPTIONTEXT, "InactiveCaptionText" },
    { SYS | COLOR_INFOBK, "Info" },
    { SYS | COLOR_INFOBK, "InfoBk" },
    { SYS | COLOR_INFOTEXT, "InfoText" },
    { SYS | COLOR_MENU, "Menu" },
    { SYS | COLOR_MENUBAR, "MenuBar" },
    { SYS | COLOR_MENUHILIGHT, "MenuHilight" },
    { SYS | COLOR_MENUTEXT, "MenuText" },
    { SYS | COLOR_SCROLLBAR, "ScrollBar" },
    { SYS | COLOR_WINDOW, "Window" },
    { SYS | COLOR_WINDOWFRAME, "WindowFrame" },
    { SYS | COLOR_WINDOWTEXT, "WindowText" },
};
// The search in Parse runs to COLOR_NAME_COUNT and the table has no end row, so a constant larger
// than the table would make it read past the last row. Adding or removing a name means changing
// the constant too.
static_assert(sizeof(ColorNames) / sizeof(ColorNames[0]) == COLOR_NAME_COUNT, "one row per colour name");

// The zero has to be in place before Parse runs, because Parse returns without touching the member
// when it is given a null pointer.
ColorValue::ColorValue(const char* pszText)
    : m_value(0)
{
    Parse(pszText);
}

ColorValue::~ColorValue()
{
}

// Tries the three forms in a fixed order: comma, number sign, name. The first form recognised
// decides alone, with no fall-through to the next: "#12,5,6" holds a comma and is read as a
// triple, where atoi makes 0 of "#12", so the result is RGB(0, 5, 6).
void ColorValue::Parse(const char* pszText)
{
    if (!pszText)
        return;
    // Black is set up front, after the null check, so that each early return below and a name that
    // is not found leave 0 rather than the previous colour.
    m_value = 0;
    const unsigned char* text = reinterpret_cast<const unsigned char*>(pszText);

    // A comma decides for the decimal triple, whatever else the text holds.
    const unsigned char* comma = _mbschr(text, ',');
    if (comma) {
        // The comma itself ends the first number for atoi. Values out of range wrap instead of
        // being clamped: 256 becomes 0, 300 becomes 44 and -1 becomes 255.
        BYTE red = static_cast<BYTE>(atoi(pszText) & 0xFF);
        // With nothing after the comma this reads the terminator, and atoi gives 0.
        BYTE green = static_cast<BYTE>(atoi(reinterpret_cast<const char*>(comma + 1)) & 0xFF);
        BYTE blue = 0;
        // The second comma is optional: "10,20" gives RGB(10, 20, 0). Whatever follows a third
        // comma is ignored, since atoi stops there.
        const unsigned char* second = _mbschr(comma + 1, ',');
        if (second)
            blue = static_cast<BYTE>(atoi(reinterpret_cast<const char*>(second + 1)) & 0xFF);
        // RGB puts red in the lowest byte, so "255,128,0" is stored as 0x000080FF.
        m_value = RGB(red, green, blue);
        return;
    }

    // The sign is looked for anywhere in the text, not just at its start.
    const unsigned char* hash = _mbschr(text, '#');
    if (hash) {
        // The length is that of the whole text in bytes, including anything before the number
        // sign. Short forms such as "#FFF" (4 bytes) therefore stay black.
        if (strlen(pszText) != 7)
            return;
        // Each pair stops at the end of the text, so a number sign late in
        // the text never reads past it.
        const char* digits = reinterpret_cast<const char*>(hash + 1);
        // Counts what follows the sign, so that digits + 2 and digits + 4 are used only when they
        // lie inside the text. For "ab#1234" four bytes are left: red is 0x12, green 0x34, and
        // blue stays 0.
        size_t nLeft = strlen(digits);
        BYTE red = HexPair(digits);
        BYTE green = nLeft > 2 ? HexPair(digits + 2) : 0;
        BYTE blue = nLeft > 4 ? HexPair(digits + 4) : 0;
        m_value = RGB(red, green, blue);
        return;
    }

    // A plain search that does not depend on the table's sorting; because no name repeats, at most
    // one row can match.
    for (int i = 0; i < COLOR_NAME_COUNT; ++i) {
        if (_mbsicmp(text, reinterpret_cast<const unsigned char*>(ColorNames[i].name)) == 0) {
            // The row's value is taken over with its flag, not resolved here: "Window" stores
            // 0x80000005, as COLOR_WINDOW is 5. Resolving it now would freeze the colour at the
            // current scheme.
            m_value = ColorNames[i].value;
            return;
        }
    }
}

COLORREF ColorValue::GetColor() const
{
    // The flag must come off before the call, since GetSysColor expects the bare index: 0x80000005
    // becomes 5.
    if (m_value & COLOR_SYSTEM_FLAG)
        return GetSysColor(static_cast<int>(m_value & ~COLOR_SYSTEM_FLAG));
    // Without the flag the value is already a COLORREF, its top byte zero.
    return m_value;
}
