// ColorValue: a colour given as text (decimal triple, #RRGGBB or a name).
// ColorNames: the 179 colour names the markup understands, 140 named colours
// followed by 39 names of the user's system colours.
#pragma once

#include "framework/win32.h"

// A value with bit 31 set holds a system colour index (COLOR_...) that is
// resolved each time the colour is read, so it follows the user's scheme.
const DWORD COLOR_SYSTEM_FLAG = 0x80000000UL;

class ColorValue
{
public:
    // Parses the text; a null pointer leaves the value black (0).
    explicit ColorValue(const char* pszText);
    virtual ~ColorValue();

    // Sets the value from the text: "r,g,b" (atoi per component, low 8 bits),
    // "#RRGGBB" (exactly 7 bytes), or a name of ColorNames compared ignoring
    // case, nothing trimmed. Anything malformed gives 0. A null pointer
    // leaves the value as it was.
    void Parse(const char* pszText);

    // The COLORREF; a system colour is looked up with GetSysColor now.
    COLORREF GetColor() const;

    // The raw 32-bit value: a COLORREF, or COLOR_SYSTEM_FLAG | index.
    DWORD GetValue() const { return m_value; }

private:
    DWORD m_value;
};

struct ColorNameRow
{
    DWORD value;        // COLORREF, or COLOR_SYSTEM_FLAG | system colour index
    const char* name;   // ASCII letters only
};

const int COLOR_NAME_COUNT = 179;
// Declared without its bound so that the definition's row count is checked
// against COLOR_NAME_COUNT when it is compiled.
extern const ColorNameRow ColorNames[];
