// NextWord: word splitting and entity decoding for DrawTextRun.
#include "controls/markup_label/markup_words.h"

#include "controls/markup_label/entity_table.h"

CString NextWord(const char*& pCursor, BOOL& bLineBreak)
{
    CString strWord;
    bLineBreak = FALSE;
    const char* p = pCursor;

    while (*p) {
        if (*p == '\r') {
            ++p;
            if (!*p)
                break;
        }
        if (*p == '\n') {
            strWord += ' ';
            ++p;
            bLineBreak = TRUE;
            break;
        }
        char ch = *p;
        if (*p == ENTITY_MARK) {
            // A mark with nothing after it is consumed and gives nothing:
            // leaving the cursor on it would hand the caller the same
            // byte for ever.
            if (!p[1]) {
                ++p;
                break;
            }
            ++p;
            ch = static_cast<char>(EntityCharFromPlaceholder(static_cast<unsigned char>(*p)));
        }
        strWord += ch;
        // Only a raw blank ends a word; the blank of an entity is its
        // placeholder byte here and never matches.
        char byte = *p++;
        if (byte == ' ')
            break;
    }

    pCursor = p;
    return strWord;
}
