// The markup language of the markup label, at byte level:
//   MarkupState     the label's persistent markup state (counts and flags)
//   MarkupStyle     the formatting values of one composition
//   TakeMarkupStep  one tag or one run at the front of the unconsumed text
// and the pieces it is made of (tag recognition, FONT and HR attribute
// scanning, link targets, BIG/SMALL height steps), which take bytes and
// return bytes or state so that they can be tested without a device context.
//
// The text handed in is the label's window text after ReplaceEntities
// (entity_table.h), zero-terminated. Nothing here copies the rest of the
// text: each step looks only at its front and scans each byte a bounded
// number of times, so a composition costs time in proportion to the text.
#pragma once

#include "framework/win32.h"
#include "framework/c_string.h"

// Fields of the label that tags change; they persist from one composition
// to the next and only Reset sets them back.
struct MarkupState
{
    int m_nUnderline;
    int m_nBold;
    int m_nItalic;
    int m_nCenter;
    int m_nStrike;
    int m_nSub;
    int m_nSup;
    int m_nRulesPending;  // rules to draw after the current run
    BOOL m_bBreakRun;     // the current run is the line-break run of a BR or HR tag
    BOOL m_bInLink;
    int m_nRuleSize;      // rule thickness in pixels

    MarkupState() { Reset(); }
    // Counts and pending rules 0, both flags FALSE, rule size 2.
    void Reset();
};

// Formatting values that live for one composition.
struct MarkupStyle
{
    LOGFONTA lfCurrent;
    LOGFONTA lfBase;
    COLORREF crText;
    COLORREF crBack;
    COLORREF crBaseText;
    COLORREF crBaseBack;
    CString strLinkTarget;
    // A FONT SIZE acted: the "</FONT>" that follows moves the line down,
    // which the composition does, clearing the flag.
    BOOL bFontSize;

    MarkupStyle();
    // Start of a composition: current and base font from lf, current and
    // base colours from the two given, no link target, size flag clear.
    void Begin(const LOGFONTA& lf, COLORREF crTextColor, COLORREF crBackColor);
};

// The 25 tags, in the order in which they are tried.
enum MarkupTag
{
    MARKUP_TAG_NONE = 0,
    MARKUP_TAG_B, MARKUP_TAG_B_END,
    MARKUP_TAG_I, MARKUP_TAG_I_END,
    MARKUP_TAG_U, MARKUP_TAG_U_END,
    MARKUP_TAG_CENTER, MARKUP_TAG_CENTER_END,
    MARKUP_TAG_STRIKE, MARKUP_TAG_STRIKE_END,
    MARKUP_TAG_BIG, MARKUP_TAG_BIG_END,
    MARKUP_TAG_SMALL, MARKUP_TAG_SMALL_END,
    MARKUP_TAG_SUB, MARKUP_TAG_SUB_END,
    MARKUP_TAG_SUP, MARKUP_TAG_SUP_END,
    MARKUP_TAG_FONT, MARKUP_TAG_FONT_END,
    MARKUP_TAG_CODE, MARKUP_TAG_CODE_END,
    MARKUP_TAG_A, MARKUP_TAG_A_END,
    MARKUP_TAG_HR,
    MARKUP_TAG_COUNT = MARKUP_TAG_HR
};

enum MarkupStepKind
{
    MARKUP_TAG,  // a tag acted on the state; nothing to draw
    MARKUP_RUN,  // pRun/nRunLen is a run to draw now
    MARKUP_END   // the composition is over; the text is consumed
};

struct MarkupStep
{
    MarkupStepKind kind;
    // MARKUP_TAG: the tag that acted; MARKUP_TAG_NONE for runs (the break
    // runs of BR and HR included) and for the end.
    MarkupTag tag;
    // MARKUP_RUN: the run's bytes, not zero-terminated; they point into the
    // text, or at MARKUP_LINE_BREAK for a BR or HR tag (then m_bBreakRun is set).
    const char* pRun;
    int nRunLen;
};

// The line-break run, CR LF, that BR and HR tags produce.
extern const char MARKUP_LINE_BREAK[];
const int MARKUP_LINE_BREAK_LEN = 2;

// Takes one step at the front of pText and advances pText past what the
// step consumed. At the end of the text, and for a "<FONT", "<A HREF=" or
// "<HR" with no ">" after it, returns MARKUP_END and leaves pText at the
// terminating zero, so that the loop ends without drawing anything again.
// Every other step consumes at least one byte.
MarkupStep TakeMarkupStep(const char*& pText, MarkupState& state, MarkupStyle& style);

// The first tag whose literal is a prefix of the zero-terminated text,
// ignoring ASCII case, double-byte characters compared as units
// ("<FONTX" is FONT, "<HRULE>" is HR); MARKUP_TAG_NONE when none is.
MarkupTag MatchMarkupTag(const char* pText);

// The literal of a tag ("<B>", "<FONT", "<A HREF=", ...); null for NONE.
const char* MarkupTagLiteral(MarkupTag tag);

// TRUE when the text begins with "<BR>", ignoring case.
BOOL IsLineBreakTag(const char* pText);

// Scans the attribute text of a FONT tag (the nAttrLen bytes between "<FONT"
// and ">") for COLOR, BGCOLOR, FACE and SIZE with double-quoted values and
// applies them to the current colours and font of the style. FACE is cut to
// 31 bytes at a character boundary; SIZE is subtracted from the height and
// sets the size flag.
void ScanFontAttributes(const char* pAttr, int nAttrLen, MarkupStyle& style);

// Scans the attribute text of an HR tag (the bytes between "<HR" and ">"):
// a part beginning with SIZE sets nRuleSize to the number after the next
// "=" (no quotes; SIZE="4" gives 0). Without one nRuleSize is unchanged.
void ScanRuleAttributes(const char* pAttr, int nAttrLen, int& nRuleSize);

// The target of "<A HREF=" whose first ">" stands at index nClose of pTag:
// the nClose - 10 bytes from index 9, empty when that is not positive.
CString LinkTargetFromTag(const char* pTag, int nClose);

// BIG and SMALL steps on a LOGFONT height: away from zero for a positive
// height grows it; zero counts as negative. Both stop at the ends of LONG.
LONG GrowFontHeight(LONG lHeight);
LONG ShrinkFontHeight(LONG lHeight);

// The leading decimal integer of the bytes [p, pEnd) as atoi reads it:
// leading white space, one sign, digits; no digits give 0; a value beyond
// the range of int stops at its end.
int MarkupAtoi(const char* p, const char* pEnd);
