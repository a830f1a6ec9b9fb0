// The markup steps: tag recognition, attribute scanning and runs.
#include "controls/markup_label/markup_parser.h"

#include "controls/markup_label/color_value.h"
#include "framework/code_page.h"

#include <limits.h>
#include <mbstring.h>
#include <string.h>

// Turns marked-up text into a sequence of steps, one for each call of TakeMarkupStep, which moves
// the caller's text pointer past what it consumed. A step is a tag, a run of text to draw, or the
// end. Tags take effect before their step is returned: nesting counts, pending rules and flags go
// into the caller's MarkupState, font, colours and link target into its MarkupStyle.
// MarkupStyle::Begin must come before the first step, because the closing FONT and CODE tags
// restore the base values it stored. Begin leaves MarkupState alone, so open tags carry over until
// Reset.
const char MARKUP_LINE_BREAK[] = "\r\n";

namespace {

struct TagLiteral
{
    const char* text;
    // Without the terminating zero. TakeMarkupStep also skips this many bytes, so a wrong count
    // would leave part of a tag as text or swallow text behind it.
    int nBytes;
};

// In the order in which they are tried; index = MarkupTag.
const TagLiteral TAG_LITERALS[] = {
    { nullptr, 0 },
    { "<B>", 3 }, { "</B>", 4 },
    { "<I>", 3 }, { "</I>", 4 },
    { "<U>", 3 }, { "</U>", 4 },
    { "<CENTER>", 8 }, { "</CENTER>", 9 },
    { "<STRIKE>", 8 }, { "</STRIKE>", 9 },
    { "<BIG>", 5 }, { "</BIG>", 6 },
    { "<SMALL>", 7 }, { "</SMALL>", 8 },
    { "<SUB>", 5 }, { "</SUB>", 6 },
    { "<SUP>", 5 }, { "</SUP>", 6 },
    { "<FONT", 5 }, { "</FONT>", 7 },
    { "<CODE>", 6 }, { "</CODE>", 7 },
    { "<A HREF=", 8 }, { "</A>", 4 },
    { "<HR", 3 },
};
// The extra row is the null one at index 0, which lets tag numbers from 1 index the table
// directly. Only the number of rows is checked; a row in the wrong place still compiles and makes
// one tag act as another.
static_assert(sizeof(TAG_LITERALS) / sizeof(TAG_LITERALS[0]) == MARKUP_TAG_COUNT + 1, "one literal per tag");

const char CODE_FACE[] = "Courier New";

// TRUE when the nBytes of the literal begin the text, ignoring case, with a
// double-byte character compared as one unit. The text is checked for its
// length first so that the comparison never reads beyond it.
BOOL PrefixIs(const char* p, const char* pEnd, const char* pszLiteral, int nBytes)
{
    // A null pEnd stands for zero-terminated text, where the loop below alone bounds the read.
    if (pEnd && pEnd - p < nBytes)
        return FALSE;
    for (int i = 0; i < nBytes; ++i) {
        if (!p[i])
            return FALSE;
    }
    return _mbsnbicmp(reinterpret_cast<const unsigned char*>(p),
                      reinterpret_cast<const unsigned char*>(pszLiteral),
                      static_cast<size_t>(nBytes)) == 0;
}

// Null when the byte does not occur before pEnd. p must not lie beyond pEnd, since a negative
// difference would become a huge length in the cast.
const char* FindByte(const char* p, const char* pEnd, char ch)
{
    return static_cast<const char*>(memchr(p, ch, static_cast<size_t>(pEnd - p)));
}

// Callers compute in long long and clamp afterwards, because the same sum in a LONG could overflow
// before any check.
LONG ClampToLong(long long value)
{
    if (value > LONG_MAX)
        return LONG_MAX;
    if (value < LONG_MIN)
        return LONG_MIN;
    return static_cast<LONG>(value);
}

// Stops at zero so that a stray closing tag does not cancel a later opening one: a closing B
// followed by an opening B gives 0, then 1, not -1, then 0.
void Decrement(int& nCount)
{
    if (nCount > 0)
        --nCount;
}

// The face name field holds 31 bytes and a zero; a longer name is cut at
// the last whole character that fits.
void SetFaceName(LOGFONTA& lf, const char* pName, int nLen)
{
    const int nMax = LF_FACESIZE - 1;
    int nTake = 0;
    while (nTake < nLen) {
        // A lead byte with nothing after it counts as one byte. With 30 bytes taken, a double-byte
        // character would make 32, over the limit of 31, so the name ends at 30.
        int nChar = (IsLeadByte(static_cast<BYTE>(pName[nTake])) && nTake + 1 < nLen) ? 2 : 1;
        if (nTake + nChar > nMax)
            break;
        nTake += nChar;
    }
    // Clearing the whole field supplies the terminator, as the copy below brings none.
    memset(lf.lfFaceName, 0, sizeof(lf.lfFaceName));
    memcpy(lf.lfFaceName, pName, static_cast<size_t>(nTake));
}

MarkupStep TagStep(MarkupTag tag)
{
    MarkupStep step = { MARKUP_TAG, tag, nullptr, 0 };
    return step;
}

// The text is not copied: the step points into the caller's text or at MARKUP_LINE_BREAK. A run
// need not end in a zero, so its length must be used.
MarkupStep RunStep(const char* pRun, int nRunLen)
{
    MarkupStep step = { MARKUP_RUN, MARKUP_TAG_NONE, pRun, nRunLen };
    return step;
}

// The end of the composition: the rest of the text counts as consumed.
MarkupStep EndStep(const char*& pText)
{
    // With the pointer on the terminator, a further call reports the end again.
    pText += strlen(pText);
    MarkupStep step = { MARKUP_END, MARKUP_TAG_NONE, nullptr, 0 };
    return step;
}

MarkupStep BreakRunStep(MarkupState& state)
{
    state.m_bBreakRun = TRUE;
    return RunStep(MARKUP_LINE_BREAK, MARKUP_LINE_BREAK_LEN);
}

}  // namespace

void MarkupState::Reset()
{
    m_nUnderline = 0;
    m_nBold = 0;
    m_nItalic = 0;
    m_nCenter = 0;
    m_nStrike = 0;
    m_nSub = 0;
    m_nSup = 0;
    m_nRulesPending = 0;
    m_bBreakRun = FALSE;
    m_bInLink = FALSE;
    // Holds until a rule gives a SIZE; that size then stays for later rules without one.
    m_nRuleSize = 2;
}

MarkupStyle::MarkupStyle()
    : crText(0), crBack(0), crBaseText(0), crBaseBack(0), bFontSize(FALSE)
{
    memset(&lfCurrent, 0, sizeof(lfCurrent));
    memset(&lfBase, 0, sizeof(lfBase));
}

void MarkupStyle::Begin(const LOGFONTA& lf, COLORREF crTextColor, COLORREF crBackColor)
{
    lfCurrent = lf;
    // Tags change lfCurrent only; lfBase keeps the starting font for the closing FONT and CODE
    // tags.
    lfBase = lf;
    crText = crBaseText = crTextColor;
    crBack = crBaseBack = crBackColor;
    strLinkTarget.Empty();
    bFontSize = FALSE;
}

// The first matching row wins. Rows that include the closing bracket need an exact tag, while
// FONT, A HREF= and HR match as prefixes, with their attributes left to TakeMarkupStep.
MarkupTag MatchMarkupTag(const char* pText)
{
    if (!pText || *pText != '<')
        return MARKUP_TAG_NONE;
    for (int tag = 1; tag <= MARKUP_TAG_COUNT; ++tag) {
        if (PrefixIs(pText, nullptr, TAG_LITERALS[tag].text, TAG_LITERALS[tag].nBytes))
            return static_cast<MarkupTag>(tag);
    }
    return MARKUP_TAG_NONE;
}

const char* MarkupTagLiteral(MarkupTag tag)
{
    if (tag <= MARKUP_TAG_NONE || tag > MARKUP_TAG_COUNT)
        return nullptr;
    return TAG_LITERALS[tag].text;
}

BOOL IsLineBreakTag(const char* pText)
{
    return pText && PrefixIs(pText, nullptr, "<BR>", 4);
}

int MarkupAtoi(const char* p, const char* pEnd)
{
    while (p < pEnd && (*p == ' ' || (*p >= '\t' && *p <= '\r')))
        ++p;
    bool bNegative = false;
    if (p < pEnd && (*p == '+' || *p == '-')) {
        bNegative = *p == '-';
        ++p;
    }
    long long value = 0;
    while (p < pEnd && *p >= '0' && *p <= '9') {
        // Digits past this bound are skipped but not added. The value can reach at most 2147483648
        // * 10 + 9 = 21474836489, which fits a long long and is clamped below.
        if (value <= static_cast<long long>(INT_MAX) + 1)
            value = value * 10 + (*p - '0');
        ++p;
    }
    if (bNegative)
        value = -value;
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return static_cast<int>(value);
}

// Moves the height away from zero, since a negative LOGFONT height is also a size: 12 becomes 13
// and -12 becomes -13.
LONG GrowFontHeight(LONG lHeight)
{
    return ClampToLong(lHeight > 0 ? static_cast<long long>(lHeight) + 1
                                   : static_cast<long long>(lHeight) - 1);
}

// Moves towards zero (-12 becomes -11), so unlike growing it cannot overflow.
LONG ShrinkFontHeight(LONG lHeight)
{
    return lHeight > 0 ? lHeight - 1 : lHeight + 1;
}

void ScanFontAttributes(const char* pAttr, int nAttrLen, MarkupStyle& style)
{
    enum { ATTR_COLOR, ATTR_BGCOLOR, ATTR_FACE, ATTR_SIZE, ATTR_NONE };
    static const TagLiteral names[] = {
        { "COLOR", 5 }, { "BGCOLOR", 7 }, { "FACE", 4 }, { "SIZE", 4 },
    };

    const char* p = pAttr;
    const char* pEnd = pAttr + (nAttrLen > 0 ? nAttrLen : 0);
    while (p < pEnd) {
        if (*p == ' ') {
            ++p;
            continue;
        }
        int attr = ATTR_NONE;
        for (int i = 0; i < ATTR_NONE; ++i) {
            if (PrefixIs(p, pEnd, names[i].text, names[i].nBytes)) {
                attr = i;
                break;
            }
        }
        if (attr == ATTR_NONE) {
            while (p < pEnd && *p != ' ')
                ++p;
            continue;
        }

        // The value stands between the next two double quotes, wherever
        // they are; without an opening quote the rest is not read.
        const char* pOpen = FindByte(p, pEnd, '"');
        if (!pOpen)
            return;
        p = pOpen + 1;
        const char* pClose = FindByte(p, pEnd, '"');
        // No quote is left beyond p, so further turns change nothing: other words are skipped, and
        // a known name ends the scan at its missing opening quote.
        if (!pClose)
            continue;
        int nValueLen = static_cast<int>(pClose - p);
        switch (attr) {
        case ATTR_COLOR:
            style.crText = ColorValue(CString(p, nValueLen)).GetColor();
            break;
        case ATTR_BGCOLOR:
            style.crBack = ColorValue(CString(p, nValueLen)).GetColor();
            break;
        case ATTR_FACE:
            SetFaceName(style.lfCurrent, p, nValueLen);
            break;
        case ATTR_SIZE:
            // SIZE is relative to the current height and adds up over FONT tags: from -12, a SIZE
            // of 4 gives -16 and another 4 gives -20.
            style.lfCurrent.lfHeight = ClampToLong(static_cast<long long>(style.lfCurrent.lfHeight)
                                                   - MarkupAtoi(p, pClose));
            style.bFontSize = TRUE;
            break;
        }
        p = pClose + 1;
    }
}

void ScanRuleAttributes(const char* pAttr, int nAttrLen, int& nRuleSize)
{
    const char* p = pAttr;
    const char* pEnd = pAttr + (nAttrLen > 0 ? nAttrLen : 0);
    while (p < pEnd) {
        if (*p == ' ') {
            ++p;
            continue;
        }
        if (PrefixIs(p, pEnd, "SIZE", 4)) {
            const char* pEquals = FindByte(p, pEnd, '=');
            if (pEquals)
                nRuleSize = MarkupAtoi(pEquals + 1, pEnd);
            return;
        }
        while (p < pEnd && *p != ' ')
            ++p;
    }
}

// For a quoted target x.htm the closing bracket is at index 15, so nLen is 5 and bytes 9 to 13 are
// taken. An empty pair of quotes gives nLen 0 and an empty string.
CString LinkTargetFromTag(const char* pTag, int nClose)
{
    // Index 8 is the byte after "<A HREF=" (the opening quote when there is
    // one) and index nClose - 1 the byte before ">" (the closing quote).
    int nLen = nClose - 10;
    if (!pTag || nLen <= 0)
        return CString();
    return CString(pTag + 9, nLen);
}

// Each call before the end consumes at least one byte, so a loop that runs until MARKUP_END
// terminates.
MarkupStep TakeMarkupStep(const char*& pText, MarkupState& state, MarkupStyle& style)
{
    if (!pText || !*pText) {
        MarkupStep step = { MARKUP_END, MARKUP_TAG_NONE, nullptr, 0 };
        return step;
    }
    const char* p = pText;

    if (*p != '<') {
        // A run up to the next "<", found once; it starts the next step.
        const char* pNext = strchr(p, '<');
        int nLen = pNext ? static_cast<int>(pNext - p) : static_cast<int>(strlen(p));
        pText = p + nLen;
        return RunStep(p, nLen);
    }

    MarkupTag tag = MatchMarkupTag(p);
    if (tag == MARKUP_TAG_NONE) {
        if (IsLineBreakTag(p)) {
            pText = p + 4;
            return BreakRunStep(state);
        }
        // A "<" that starts no tag is text of its own.
        pText = p + 1;
        // For example, "a < b" comes out as three runs: "a ", "<" and " b".
        return RunStep(p, 1);
    }

    // Tags that end with their own ">" are consumed with their literal.
    int nLiteral = TAG_LITERALS[tag].nBytes;
    MarkupStep step = TagStep(tag);
    switch (tag) {
    case MARKUP_TAG_B:          ++state.m_nBold; break;
    case MARKUP_TAG_B_END:      Decrement(state.m_nBold); break;
    case MARKUP_TAG_I:          ++state.m_nItalic; break;
    case MARKUP_TAG_I_END:      Decrement(state.m_nItalic); break;
    case MARKUP_TAG_U:          ++state.m_nUnderline; break;
    case MARKUP_TAG_U_END:      Decrement(state.m_nUnderline); break;
    case MARKUP_TAG_CENTER:     ++state.m_nCenter; break;
    case MARKUP_TAG_CENTER_END: Decrement(state.m_nCenter); break;
    case MARKUP_TAG_STRIKE:     ++state.m_nStrike; break;
    case MARKUP_TAG_STRIKE_END: Decrement(state.m_nStrike); break;
    case MARKUP_TAG_SUB:        ++state.m_nSub; break;
    case MARKUP_TAG_SUB_END:    Decrement(state.m_nSub); break;
    case MARKUP_TAG_SUP:        ++state.m_nSup; break;
    case MARKUP_TAG_SUP_END:    Decrement(state.m_nSup); break;

    case MARKUP_TAG_BIG:
    case MARKUP_TAG_SMALL_END:
        style.lfCurrent.lfHeight = GrowFontHeight(style.lfCurrent.lfHeight);
        break;
    case MARKUP_TAG_BIG_END:
    case MARKUP_TAG_SMALL:
        style.lfCurrent.lfHeight = ShrinkFontHeight(style.lfCurrent.lfHeight);
        break;

    case MARKUP_TAG_FONT_END:
        style.crText = style.crBaseText;
        style.crBack = style.crBaseBack;
        // Goes back to the font given to Begin, not to the one before the matching opening tag.
        // One closing FONT thus undoes nested FONT tags, and BIG, SMALL and CODE changes too.
        style.lfCurrent = style.lfBase;
        break;
    case MARKUP_TAG_CODE:
        memset(style.lfCurrent.lfFaceName, 0, sizeof(style.lfCurrent.lfFaceName));
        memcpy(style.lfCurrent.lfFaceName, CODE_FACE, sizeof(CODE_FACE));
        break;
    case MARKUP_TAG_CODE_END:
        // Restores the whole font, size included, but leaves the colours.
        style.lfCurrent = style.lfBase;
        break;
    case MARKUP_TAG_A_END:
        // The target string stays in the style; the flag alone marks the link as ended.
        state.m_bInLink = FALSE;
        break;

    case MARKUP_TAG_FONT:
    case MARKUP_TAG_A:
    case MARKUP_TAG_HR: {
        // These run to the first ">"; without one the composition ends
        // here rather than read the tag again or draw earlier text twice.
        const char* pClose = strchr(p + nLiteral, '>');
        if (!pClose)
            return EndStep(pText);
        pText = pClose + 1;
        if (tag == MARKUP_TAG_FONT) {
            ScanFontAttributes(p + nLiteral, static_cast<int>(pClose - p - nLiteral), style);
        } else if (tag == MARKUP_TAG_A) {
            style.strLinkTarget = LinkTargetFromTag(p, static_cast<int>(pClose - p));
            state.m_bInLink = TRUE;
        } else {
            ScanRuleAttributes(p + nLiteral, static_cast<int>(pClose - p - nLiteral), state.m_nRuleSize);
            // Counted before the break run is returned, so whoever draws that run finds the rule
            // pending. The caller receives a run here, not a tag step.
            ++state.m_nRulesPending;
            return BreakRunStep(state);
        }
        return step;
    }
    default:
        break;
    }
    pText = p + nLiteral;
    return step;
}
