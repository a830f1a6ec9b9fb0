// EntityTable and the two passes over the text that it drives.
#include "controls/markup_label/entity_table.h"

EntityRow EntityTable[] = {
    { "&amp;",    0, 0x26 },
    { "&bull;",   0, 0x95 },
    { "&cent;",   0, 0xA2 },
    { "&copy;",   0, 0xA9 },
    { "&deg;",    0, 0xB0 },
    { "&euro;",   0, 0x80 },
    { "&frac12;", 0, 0xBD },
    { "&frac14;", 0, 0xBC },
    { "&gt;",     0, 0x3E },
    { "&iquest;", 0, 0xBF },
    { "&lt;",     0, 0x3C },
    { "&micro;",  0, 0xB5 },
    { "&middot;", 0, 0xB7 },
    { "&nbsp;",   0, 0x20 },
    { "&para;",   0, 0xB6 },
    { "&plusmn;", 0, 0xB1 },
    { "&pound;",  0, 0xA3 },
    { "&quot;",   0, 0x22 },
    { "&reg;",    0, 0xAE },
    { "&sect;",   0, 0xA7 },
    { "&sup1;",   0, 0xB9 },
    { "&sup2;",   0, 0xB2 },
    { "&times;",  0, 0xD7 },
    { "&trade;",  0, 0x99 },
    { nullptr,    0, 0 },
};
static_assert(sizeof(EntityTable) / sizeof(EntityTable[0]) == ENTITY_COUNT + 1, "24 entities and the end row");

void NumberEntities()
{
    for (int i = 0; EntityTable[i].name; ++i)
        EntityTable[i].placeholder = static_cast<unsigned char>(i + 2);
}

unsigned char EntityCharFromPlaceholder(unsigned char b)
{
    for (int i = 0; EntityTable[i].name; ++i) {
        if (EntityTable[i].placeholder == b)
            return EntityTable[i].character;
    }
    return ' ';
}

void ReplaceEntities(CString& strText)
{
    // An unnumbered table would put a zero byte into the text and cut it.
    if (EntityTable[0].placeholder == 0)
        NumberEntities();
    // Every name begins with an ampersand: text without one has nothing to
    // replace, and the 24 passes below would cost the most on long texts.
    if (strText.Find('&') < 0)
        return;

    for (int i = 0; EntityTable[i].name; ++i) {
        const char code[3] = { ENTITY_MARK, static_cast<char>(EntityTable[i].placeholder), '\0' };
        strText.Replace(EntityTable[i].name, code);
    }
}
