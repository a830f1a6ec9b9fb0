#include "controls/markup_label/markup_label.h"

#include "controls/markup_label/color_value.h"
#include "controls/markup_label/entity_table.h"
#include "controls/markup_label/markup_links.h"
#include "controls/markup_label/markup_words.h"
#include "controls/hand_cursor.h"
#include "framework/c_dc.h"
#include "framework/code_page.h"
#include "framework/shell_com.h"

#include <new>
#include <string.h>

#include <string>

namespace {

const int REGISTRY_VALUE_SIZE = MAX_PATH;

// Width and height of the bytes in the DC's font, measured in their UTF-16
// form: the same characters as a 936 machine's ANSI call measures, so the
// same extent and the same line breaks. An empty measurement may report no
// height at all, which would make a line that did not fit look as if it
// had: it takes the given height of the font instead.
SIZE TextExtent(HDC hDC, const char* pch, int nLen, int nEmptyHeight = 0)
{
    SIZE size = { 0, nEmptyHeight };
    if (nLen > 0) {
        CWideText text(pch, nLen);
        ::GetTextExtentPoint32W(hDC, text, text.GetLength(), &size);
    }
    return size;
}

// Starts a command line as WinExec did, through its documented successor:
// the same command line, the same show command, no handle kept, and like
// WinExec it returns once the program waits for input or after 30 seconds,
// so that a click that follows cannot overtake the start. TRUE when the
// program was started.
BOOL StartCommandLine(const CString& strCommand, int nShowCmd)
{
    CWideText command(strCommand);
    std::wstring line = command.Text();  // the call may write into its command line
    STARTUPINFOW si = {};
    si.cb = sizeof(si);
    si.dwFlags = STARTF_USESHOWWINDOW;
    si.wShowWindow = static_cast<WORD>(nShowCmd);
    PROCESS_INFORMATION pi = {};
    if (!::CreateProcessW(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
        return FALSE;
    ::WaitForInputIdle(pi.hProcess, 30000);
    ::CloseHandle(pi.hThread);
    ::CloseHandle(pi.hProcess);
    return TRUE;
}

HFONT CreateRunFont(const LOGFONTA& lf)
{
    LOGFONTW lfWide = WideLogFont(lf);
    return ::CreateFontIndirectW(&lfWide);
}

void ApplyCounts(LOGFONTA& lf, const MarkupState& state)
{
    lf.lfWeight = state.m_nBold > 0 ? FW_BOLD : FW_NORMAL;
    lf.lfItalic = state.m_nItalic > 0;
    lf.lfUnderline = state.m_nUnderline > 0;
    lf.lfStrikeOut = state.m_nStrike > 0;
}

// The lines of one run, for DrawTextRun: a line takes whole words while the
// line with the next word appended stays narrower than the space left; a
// line that is full, broken or at the end of the run is drawn, and the next
// one starts at the left edge of the area.
//
// The width of a line is kept as its words are appended instead of measuring
// the growing line again, so that a run costs time in proportion to its
// length even where its characters take no width at all. Extents in one font
// add up, except that a font with a synthesised overhang (tmOverhang) may
// carry that once in every measured string: each join of two measured pieces
// then counts it once too much, and nJoin takes it off again.
struct RunLines
{
    RunLines(HDC hDCIn, const RECT& areaIn, int& nLineTopIn, const TEXTMETRICW& tm, BOOL bNeedEndIn,
             const char* pszRun, int xIn)
        : hDC(hDCIn), area(areaIn), nLineTop(nLineTopIn), nFontHeight(tm.tmHeight), bNeedEnd(bNeedEndIn),
          pCursor(pszRun), x(xIn), nHeight(tm.tmHeight)
    {
        if (tm.tmOverhang > 0)
            nJoin = 2 * TextExtent(hDC, "  ", 1).cx - TextExtent(hDC, "  ", 2).cx;
    }

    // The width of the line with a piece of that width appended.
    int Appended(int nPieceWidth) const
    {
        return strLine.IsEmpty() ? nPieceWidth : nLineWidth + nPieceWidth - nJoin;
    }

    // Blanks at the start of a line vanish; after earlier text they stay.
    void DropLeadingBlanks()
    {
        for (; *pCursor == ' '; ++pCursor) {
            if (x != 0) {
                SIZE size = TextExtent(hDC, " ", 1);
                nLineWidth = Appended(size.cx);
                nHeight = size.cy;
                strLine += ' ';
            }
        }
    }

    // Takes the next word onto the line, or leaves it for the next line.
    // TRUE when the line is complete: full, broken, or at the end of the run.
    BOOL TakeWord()
    {
        const char* pWordStart = pCursor;
        CString strWord = NextWord(pCursor, bLineBreak);
        SIZE size = TextExtent(hDC, strWord, strWord.GetLength(), nFontHeight);
        int nWidth = strWord.IsEmpty() ? nLineWidth : Appended(size.cx);
        nHeight = size.cy;
        // The last two pixels before the right edge stay free.
        if (nWidth < area.right - x - 2) {
            strLine += strWord;
            nLineWidth = nWidth;
        } else if (strLine.IsEmpty()) {
            // A word wider than the area is not broken; after earlier text
            // it starts a line of its own.
            if (x > 0) {
                nLineTop += size.cy;
                x = 0;
            }
            strLine = strWord;
            nLineWidth = nWidth;
        } else {
            // The line is full: the word begins the next one.
            pCursor = pWordStart;
            return TRUE;
        }
        return bLineBreak || !*pCursor;
    }

    // Draws the line if it fits in full above the bottom; the next line
    // starts at the left edge, one line lower if more follows.
    void FlushLine()
    {
        int nLineX = area.left + x;
        nResult = nLineX + nLineWidth;
        x = 0;
        if (nLineTop <= area.bottom - nHeight) {
            CWideText line(strLine, strLine.GetLength());
            ::TextOutW(hDC, nLineX, nLineTop, line, line.GetLength());
            if (*pCursor || bLineBreak)
                nLineTop += nHeight;
        } else if (!bNeedEnd) {
            // The line position stays, so no later line of this font fits.
            pCursor += strlen(pCursor);
        }
        ::SetTextJustification(hDC, 0, 0);
        strLine.Empty();
        nLineWidth = 0;
    }

    HDC hDC;
    const RECT& area;
    int& nLineTop;          // the label's line position
    int nFontHeight;
    BOOL bNeedEnd;
    const char* pCursor;    // where the run is read
    int x;                  // where the current line starts, from area.left
    int nJoin = 0;
    CString strLine;
    int nLineWidth = 0;
    BOOL bLineBreak = FALSE; // the last word ended with a line break
    int nHeight;            // height measured last
    int nResult = 0;        // right end of the last line drawn
};

} // namespace

// One composition: the formatting values, the font that the memory DC held
// before the first run, the font of the current run and the metrics of the
// font selected last, the text area and where the next run continues.
struct MarkupLabel::Composition
{
    MarkupStyle style;
    HGDIOBJ hInitialFont = nullptr;
    HFONT hRunFont = nullptr;
    TEXTMETRICW tm = {};
    RECT area = {};
    int x = 0;
    int nNextTool = 1;
    BOOL bTransparent = FALSE;
};

BEGIN_MESSAGE_MAP(MarkupLabel, CStatic)
    ON_WM_PAINT()
    ON_WM_SETCURSOR()
    ON_WM_DESTROY()
    ON_WM_ERASEBKGND()
    ON_WM_MOUSEMOVE()
    ON_MESSAGE(WM_PRINTCLIENT, OnPrintClient)
    ON_CONTROL_REFLECT(STN_CLICKED, OnClicked)
    ON_MESSAGE(WM_SETTEXT, OnSetText)
END_MESSAGE_MAP()

MarkupLabel::MarkupLabel()
    : m_hMemDC(nullptr),
      m_hMemBitmap(nullptr),
      m_hOldBitmap(nullptr),
      m_crBackColor(::GetSysColor(COLOR_WINDOW)),
      m_crForeColor(::GetSysColor(COLOR_WINDOWTEXT)),
      m_bNeedsRender(TRUE),
      m_bLinkToolTips(FALSE),
      m_bUseOwnFont(FALSE),
      m_bOverLink(FALSE),
      m_hHandCursor(nullptr),
      m_hSavedCursor(nullptr),
      m_nLeftMargin(0),
      m_nRightMargin(0),
      m_nLineTop(0),
      m_nAppCommands(0),
      m_pAppCommands(nullptr)
{
    ZeroMemory(&m_logFont, sizeof(m_logFont));
    m_linkRects.SetSize(0);
    m_linkTargets.SetSize(0);

    // The pointing hand, a copy of the label's own (destroyed with it);
    // without it links keep the arrow.
    m_hHandCursor = LoadHandCursor();

    NumberEntities();
    ResetAll();
}

MarkupLabel::~MarkupLabel()
{
    ResetAll();
    if (m_hHandCursor) {
        ::DestroyCursor(m_hHandCursor);
        m_hHandCursor = nullptr;
    }
    ReleaseImage();
}

void MarkupLabel::ResetAll()
{
    ResetMarkupState();
    m_crBackColor = ::GetSysColor(COLOR_WINDOW);
    m_crForeColor = ::GetSysColor(COLOR_WINDOWTEXT);
    m_nLeftMargin = m_nRightMargin = 0;
    for (int i = 0; i < m_linkRects.GetSize(); ++i)
        delete static_cast<RECT*>(m_linkRects.GetAt(i));
    m_linkRects.SetSize(0);
    m_linkTargets.SetSize(0);
    delete[] m_pAppCommands;
    m_pAppCommands = nullptr;
    m_nAppCommands = 0;
}

void MarkupLabel::ResetMarkupState()
{
    m_bNeedsRender = TRUE;
    m_state.Reset();
    m_bOverLink = FALSE;
    m_hSavedCursor = nullptr;
}

COLORREF MarkupLabel::SetBackColor(const char* pszColor)
{
    // The text form is the colour form after resolving the text; called
    // non-virtually so that an override of one form does not change the other.
    return MarkupLabel::SetBackColor(ColorValue(pszColor).GetColor());
}

COLORREF MarkupLabel::SetBackColor(COLORREF crColor)
{
    COLORREF crOld = m_crBackColor;
    m_crBackColor = crColor;
    return crOld;
}

COLORREF MarkupLabel::SetForeColor(const char* pszColor)
{
    // The text form is the colour form after resolving the text; called
    // non-virtually so that an override of one form does not change the other.
    return MarkupLabel::SetForeColor(ColorValue(pszColor).GetColor());
}

COLORREF MarkupLabel::SetForeColor(COLORREF crColor)
{
    COLORREF crOld = m_crForeColor;
    m_crForeColor = crColor;
    return crOld;
}

BOOL MarkupLabel::SetAppCommands(const AppCommand* pRows, int nRows)
{
    AppCommand* pCopy = nullptr;
    if (pRows && nRows > 0) {
        pCopy = new (std::nothrow) AppCommand[nRows];
        if (!pCopy)
            return FALSE;
        memcpy(pCopy, pRows, sizeof(AppCommand) * nRows);
    }
    delete[] m_pAppCommands;
    m_pAppCommands = pCopy;
    m_nAppCommands = pCopy ? nRows : 0;
    return TRUE;
}

void MarkupLabel::MarkForRender()
{
    m_bNeedsRender = TRUE;
    if (::IsWindow(m_hWnd))
        ::InvalidateRect(m_hWnd, nullptr, FALSE);
}

BOOL MarkupLabel::PreTranslateMessage(MSG* pMsg)
{
    if (m_bLinkToolTips && ::IsWindow(m_toolTip.m_hWnd))
        m_toolTip.RelayEvent(pMsg);
    return CStatic::PreTranslateMessage(pMsg);
}

void MarkupLabel::ReleaseImage()
{
    if (m_hOldBitmap && m_hMemDC)
        ::SelectObject(m_hMemDC, m_hOldBitmap);
    if (m_hMemBitmap)
        ::DeleteObject(m_hMemBitmap);
    if (m_hMemDC)
        ::DeleteDC(m_hMemDC);
    m_hMemDC = nullptr;
    m_hMemBitmap = nullptr;
    m_hOldBitmap = nullptr;
}

void MarkupLabel::RenderMarkup(HDC hDC)
{
    if (!hDC)
        return;
    RECT rcClient = {};
    ::GetClientRect(m_hWnd, &rcClient);
    int nWidth = rcClient.right - rcClient.left;
    int nHeight = rcClient.bottom - rcClient.top;
    if (!m_bNeedsRender) {
        ::BitBlt(hDC, 0, 0, nWidth, nHeight, m_hMemDC, 0, 0, SRCCOPY);
        return;
    }

    ReleaseImage();
    m_hMemDC = ::CreateCompatibleDC(hDC);
    m_hMemBitmap = ::CreateCompatibleBitmap(hDC, nWidth, nHeight);
    if (m_hMemDC && m_hMemBitmap)
        m_hOldBitmap = ::SelectObject(m_hMemDC, m_hMemBitmap);
    // Whatever is under the label is the image's starting point: it erases nothing.
    ::BitBlt(m_hMemDC, 0, 0, nWidth, nHeight, hDC, 0, 0, SRCCOPY);
    m_bNeedsRender = FALSE;
    ForgetLinks();

    CString strText;
    GetWindowText(strText);
    ReplaceEntities(strText);

    Composition comp;
    comp.bTransparent = (::GetWindowLongW(m_hWnd, GWL_EXSTYLE) & WS_EX_TRANSPARENT) != 0;
    if (!comp.bTransparent) {
        HBRUSH hBrush = ::CreateSolidBrush(m_crBackColor);
        if (hBrush) {
            ::FillRect(m_hMemDC, &rcClient, hBrush);
            ::DeleteObject(hBrush);
        }
    }
    if (!strText.IsEmpty() && ::IsWindowVisible(m_hWnd))
        ComposeText(comp, hDC, rcClient, strText);

    ::BitBlt(hDC, 0, 0, nWidth, nHeight, m_hMemDC, 0, 0, SRCCOPY);
}

void MarkupLabel::ForgetLinks()
{
    BOOL bToolsPresent = m_bLinkToolTips && ::IsWindow(m_toolTip.m_hWnd)
        && m_toolTip.GetToolCount() != 0;
    for (int i = 0; i < m_linkRects.GetSize(); ++i) {
        delete static_cast<RECT*>(m_linkRects.GetAt(i));
        if (bToolsPresent)
            m_toolTip.DelTool(this, i + 1);
    }
    m_linkRects.SetSize(0);
    m_linkTargets.SetSize(0);
}

void MarkupLabel::ComposeText(Composition& comp, HDC hTarget, const RECT& rcClient, const char* pszText)
{
    comp.area = rcClient;
    comp.area.left += m_nLeftMargin;
    comp.area.right -= m_nRightMargin;
    m_nLineTop = comp.area.top;

    LOGFONTA lf = {};
    if (m_bUseOwnFont) {
        lf = m_logFont;
    } else {
        HGDIOBJ hFont = reinterpret_cast<HGDIOBJ>(::SendMessageW(m_hWnd, WM_GETFONT, 0, 0));
        if (!hFont)
            hFont = ::GetCurrentObject(hTarget, OBJ_FONT);
        if (!hFont)
            hFont = ::GetStockObject(SYSTEM_FONT);
        LOGFONTW lfWide = {};
        if (::GetObjectW(hFont, sizeof(lfWide), &lfWide))
            lf = ProgramLogFont(lfWide);
    }
    ApplyCounts(lf, m_state);
    comp.style.Begin(lf, m_crForeColor, m_crBackColor);
    SelectRunFont(comp);

    // Each step is a tag, which changes the state, or a run, which is drawn
    // before the next step. The parser walks the text with a cursor, so the
    // whole composition costs time in proportion to the text.
    MarkupStep step;
    while ((step = TakeMarkupStep(pszText, m_state, comp.style)).kind != MARKUP_END) {
        if (step.kind == MARKUP_RUN) {
            DrawRun(comp, step.pRun, step.nRunLen);
        } else if (step.tag == MARKUP_TAG_FONT_END && comp.style.bFontSize) {
            // After a FONT SIZE the closing tag moves the line down by the
            // descent of the font drawn last (the base font before any run).
            m_nLineTop += comp.tm.tmDescent;
            comp.style.bFontSize = FALSE;
        }
    }

    if (comp.hInitialFont)
        ::SelectObject(m_hMemDC, comp.hInitialFont);
    if (comp.hRunFont)
        ::DeleteObject(comp.hRunFont);
}

void MarkupLabel::SelectRunFont(Composition& comp)
{
    if (comp.hInitialFont)
        ::SelectObject(m_hMemDC, comp.hInitialFont);
    if (comp.hRunFont)
        ::DeleteObject(comp.hRunFont);
    comp.hRunFont = CreateRunFont(comp.style.lfCurrent);
    HGDIOBJ hPrevious = ::SelectObject(m_hMemDC, comp.hRunFont);
    if (!comp.hInitialFont)
        comp.hInitialFont = hPrevious;
    ::GetTextMetricsW(m_hMemDC, &comp.tm);
}

void MarkupLabel::DrawRun(Composition& comp, const char* pRun, int nRunLen)
{
    ApplyCounts(comp.style.lfCurrent, m_state);
    SelectRunFont(comp);
    ::SetTextColor(m_hMemDC, comp.style.crText);
    if (comp.bTransparent)
        ::SetBkMode(m_hMemDC, TRANSPARENT);
    else
        ::SetBkColor(m_hMemDC, comp.style.crBack);

    // Sub- and superscript shift the run by half the ascent of its own font.
    int nShift = comp.tm.tmAscent / 2;
    int nOffset = (m_state.m_nSub > 0 ? nShift : 0) - (m_state.m_nSup > 0 ? nShift : 0);
    ShiftLine(comp.area, nOffset);

    LONG nLeft = comp.area.left;
    if (m_state.m_nCenter > 0)
        comp.area.left = (comp.area.right - comp.area.left - TextExtent(m_hMemDC, pRun, nRunLen).cx) / 2;
    // Below the bottom every later run returns at once, so where this run
    // ends matters only for its own link rectangle.
    comp.x = DrawTextRun(m_hMemDC, CString(pRun, nRunLen), comp.area, comp.x, comp.tm, m_state.m_bInLink);
    comp.area.left = nLeft;
    if (nRunLen == MARKUP_LINE_BREAK_LEN && memcmp(pRun, MARKUP_LINE_BREAK, MARKUP_LINE_BREAK_LEN) == 0)
        comp.x = 0;
    ShiftLine(comp.area, -nOffset);

    if (m_state.m_bInLink)
        RecordLink(comp, TextExtent(m_hMemDC, pRun, nRunLen));
    if (m_state.m_nRulesPending > 0)
        DrawPendingRule(comp);
    m_state.m_bBreakRun = FALSE;
}

void MarkupLabel::ShiftLine(RECT& area, int nOffset)
{
    area.top += nOffset;
    area.bottom += nOffset;
    m_nLineTop += nOffset;
}

void MarkupLabel::RecordLink(Composition& comp, SIZE sizeRun)
{
    RECT* pRect = new (std::nothrow) RECT;
    if (pRect) {
        pRect->left = comp.x - sizeRun.cx;
        pRect->top = comp.area.top;
        pRect->right = comp.x;
        pRect->bottom = comp.area.top + sizeRun.cy;
    }
    m_linkRects.Add(pRect);
    m_linkTargets.Add(comp.style.strLinkTarget);
    if (pRect && m_bLinkToolTips && !AppCommandText(comp.style.strLinkTarget))
        m_toolTip.AddTool(this, comp.style.strLinkTarget, pRect, comp.nNextTool++);
}

void MarkupLabel::DrawPendingRule(Composition& comp)
{
    // A rule spans the whole client width, margins included; the text goes
    // on below it.
    HPEN hPen = ::CreatePen(PS_SOLID, m_state.m_nRuleSize, comp.style.crText);
    if (hPen) {
        HGDIOBJ hOldPen = ::SelectObject(m_hMemDC, hPen);
        ::MoveToEx(m_hMemDC, comp.area.left - m_nLeftMargin, comp.area.top, nullptr);
        ::LineTo(m_hMemDC, comp.area.right + m_nRightMargin, comp.area.top);
        ::SelectObject(m_hMemDC, hOldPen);
        ::DeleteObject(hPen);
    }
    ShiftLine(comp.area, m_state.m_nRuleSize);
    comp.x = 0;
    --m_state.m_nRulesPending;
}

int MarkupLabel::DrawTextRun(HDC hDC, const char* pszRun, RECT& area, int x, const TEXTMETRICW& tm, BOOL bNeedEnd)
{
    if (area.top >= area.bottom - 1)
        return 0;
    ::SetTextJustification(hDC, 0, 0);
    RunLines run(hDC, area, m_nLineTop, tm, bNeedEnd, pszRun, x);
    run.DropLeadingBlanks();
    do {
        if (run.TakeWord() && !run.strLine.IsEmpty())
            run.FlushLine();
    } while (*run.pCursor);
    area.top = m_nLineTop > area.bottom - run.nHeight ? area.bottom : m_nLineTop;
    return run.nResult;
}

void MarkupLabel::PreSubclassWindow()
{
    // Clicks reach the parent as STN_CLICKED, which comes back here as OnClicked.
    ModifyStyle(0, SS_NOTIFY);
    CStatic::PreSubclassWindow();
    m_toolTip.Create(this, 0);
}

int MarkupLabel::HitTestLinks()
{
    POINT pt = {};
    ::GetCursorPos(&pt);
    for (int i = 0; i < m_linkRects.GetSize(); ++i) {
        const RECT* pRect = static_cast<const RECT*>(m_linkRects.GetAt(i));
        if (!pRect)
            continue;
        RECT rc = *pRect;
        ClientToScreen(&rc);
        if (::PtInRect(&rc, pt))
            return i;
    }
    return -1;
}

void MarkupLabel::OnMouseMove(UINT, CPoint)
{
    if (m_linkRects.GetSize() > 0 && ::IsWindowVisible(m_hWnd)) {
        m_bOverLink = FALSE;
        if (m_hHandCursor && HitTestLinks() >= 0) {
            HCURSOR hPrevious = ::SetCursor(m_hHandCursor);
            if (!m_hSavedCursor)
                m_hSavedCursor = hPrevious;
            m_bOverLink = TRUE;
        }
        if (!m_bOverLink) {
            if (m_hSavedCursor)
                ::SetCursor(m_hSavedCursor);
            m_hSavedCursor = nullptr;
        }
    }
    Default();
}

BOOL MarkupLabel::OnSetCursor(CWnd*, UINT, UINT)
{
    // Keeps the hand that OnMouseMove put up.
    if (m_bOverLink)
        return FALSE;
    return static_cast<BOOL>(Default());
}

void MarkupLabel::OnClicked()
{
    if (m_linkRects.GetSize() == 0)
        return;
    int nHit = HitTestLinks();
    if (nHit >= 0)
        OpenLinkTarget(m_linkTargets.GetAt(nHit), SW_SHOW);
}

void MarkupLabel::OnDestroy()
{
    CStatic::OnDestroy();
}

BOOL MarkupLabel::OnEraseBkgnd(CDC*)
{
    return TRUE;
}

void MarkupLabel::OnPaint()
{
    CPaintDC dc(this);
    RenderMarkup(dc.GetSafeHdc());
}

LRESULT MarkupLabel::OnPrintClient(WPARAM wParam, LPARAM)
{
    RenderMarkup(reinterpret_cast<HDC>(wParam));
    return 0;
}

LRESULT MarkupLabel::OnSetText(WPARAM wParam, LPARAM lParam)
{
    // The static control would paint the raw markup as it takes the text:
    // the text is stored the way every window stores it, and the image is
    // left alone. The label's procedure is a wide one, so the text arrives
    // as UTF-16: the program's own callers convert it from code page 936
    // (CWnd::SetWindowText), and an ANSI caller's text the system converts.
    return ::DefWindowProcW(m_hWnd, WM_SETTEXT, wParam, lParam);
}

BOOL MarkupLabel::OpenLinkTarget(const char* pszTarget, int nShowCmd)
{
    if (!pszTarget)
        return FALSE;
    if (const char* pszCommand = AppCommandText(pszTarget))
        return RunAppCommand(pszCommand);
    // A double quote would end the quoted argument of the .htm handler early,
    // and no file name or URL holds one: such a target runs nothing.
    if (strchr(pszTarget, '"'))
        return FALSE;

    AfxInitShellCom();
    HINSTANCE hResult = ::ShellExecuteW(nullptr, L"open", CWideText(pszTarget), nullptr, nullptr, nShowCmd);
    if (reinterpret_cast<INT_PTR>(hResult) > 32)
        return TRUE;

    // The shell cannot open it: hand it to the program that opens .htm files.
    char szKey[COMMAND_LINE_SIZE] = {};
    if (ReadRegistryString(HKEY_CLASSES_ROOT, ".htm", szKey) != ERROR_SUCCESS)
        return FALSE;
    strcat(szKey, "\\shell\\open\\command");
    if (ReadRegistryString(HKEY_CLASSES_ROOT, szKey, szKey) != ERROR_SUCCESS)
        return FALSE;
    CString strCommand;
    if (!BuildHandlerCommandLine(szKey, pszTarget, strCommand))
        return FALSE;
    return StartCommandLine(strCommand, nShowCmd);
}

BOOL MarkupLabel::RunAppCommand(const char* pszCommand)
{
    CString strCommand(pszCommand);
    if (strCommand.GetLength() > 0 && strCommand[0] == '"')
        strCommand = strCommand.Mid(1);
    if (!strCommand.IsEmpty() && strCommand[strCommand.GetLength() - 1] == '"')
        strCommand = strCommand.Left(strCommand.GetLength() - 1);

    if (m_nAppCommands <= 0 || !m_pAppCommands)
        return FALSE;
    for (int i = 0; i < m_nAppCommands; ++i) {
        const AppCommand& row = m_pAppCommands[i];
        if (!row.pszName || strCommand.CompareNoCase(row.pszName) != 0)
            continue;
        // A window that is gone is passed over; a later row of the same name may still take it.
        if (!row.hWnd || !::IsWindow(row.hWnd))
            continue;
        ::SendMessageW(row.hWnd, row.uMsg, row.wParam, 0);
        return TRUE;
    }
    return FALSE;
}

LONG MarkupLabel::ReadRegistryString(HKEY hRoot, const char* pszSubKey, char* pszOut)
{
    HKEY hKey = nullptr;
    LONG nResult = ::RegOpenKeyExW(hRoot, CWideText(pszSubKey), 0, KEY_QUERY_VALUE, &hKey);
    // The subkey and out may be one buffer: the key is open by now.
    pszOut[0] = '\0';
    if (nResult != ERROR_SUCCESS)
        return nResult;
    // The value is read wide and held to the limit of its program text: at
    // most REGISTRY_VALUE_SIZE bytes with the terminator. A string may be
    // stored without its terminator and comes back without one: the zero
    // after the space the call may fill ends it all the same.
    WCHAR szValue[REGISTRY_VALUE_SIZE + 1] = {};
    LONG nSize = REGISTRY_VALUE_SIZE * sizeof(WCHAR);
    nResult = ::RegQueryValueW(hKey, nullptr, szValue, &nSize);
    if (nResult == ERROR_SUCCESS) {
        // A command line with '?' for what GBK lacks would name another
        // program, or none: such a value is not used.
        CString strValue;
        if (!TextFromWideExact(szValue, -1, strValue))
            nResult = ERROR_NO_UNICODE_TRANSLATION;
        else if (strValue.GetLength() >= REGISTRY_VALUE_SIZE)
            nResult = ERROR_MORE_DATA;
        else
            memcpy(pszOut, static_cast<LPCSTR>(strValue), strValue.GetLength() + 1);
    }
    ::RegCloseKey(hKey);
    return nResult;
}
