// MarkupLabel: a static control that shows its window text as a small
// HTML-like markup (bold, italic, underline, strike-out, centring, sizes,
// sub- and superscript, fonts, colours, entities, rules, line breaks and
// links). The image is composed once into a memory bitmap and copied on
// every paint; links show the hand cursor and open their target when clicked.
#pragma once

#include "framework/win32.h"
#include "framework/c_static.h"
#include "framework/c_tool_tip_ctrl.h"
#include "framework/c_ptr_array.h"
#include "framework/c_string.h"
#include "framework/c_string_array.h"
#include "controls/markup_label/app_command.h"
#include "controls/markup_label/markup_parser.h"

class MarkupLabel : public CStatic
{
public:
    MarkupLabel();
    virtual ~MarkupLabel();

    virtual COLORREF SetBackColor(const char* pszColor);
    virtual COLORREF SetBackColor(COLORREF crColor);
    virtual COLORREF SetForeColor(const char* pszColor);
    virtual COLORREF SetForeColor(COLORREF crColor);

    BOOL PreTranslateMessage(MSG* pMsg) override;

    // Composes the image at the first call, then copies it to hDC.
    void RenderMarkup(HDC hDC);

    // Installs a copy of nRows rows as the application-command table (one
    // block that ResetAll frees); the name strings must outlive the label.
    // nRows 0 or a null pRows empties the table.
    BOOL SetAppCommands(const AppCommand* pRows, int nRows);
    // Link rectangles get tooltips showing their targets (APP: links excepted)
    // from the next composition on.
    void SetLinkToolTips(BOOL bOn) { m_bLinkToolTips = bOn; }
    // The next paint composes the image again, from the current window text,
    // colours and size; the markup state carries over as tags left it.
    void MarkForRender();

    // Runs a link target: an APP: command, a file or URL through the shell,
    // or the .htm handler with the target as its one argument.
    BOOL OpenLinkTarget(const char* pszTarget, int nShowCmd);
    BOOL RunAppCommand(const char* pszCommand);
    // Default value of root\pszSubKey into pszOut (at least 260 bytes; never
    // more is written); the Win32 error code of the registry calls, 0 on
    // success. A value that does not fit in 260 bytes with its terminator,
    // stored with one or not, gives ERROR_MORE_DATA and leaves pszOut empty.
    static LONG ReadRegistryString(HKEY hRoot, const char* pszSubKey, char* pszOut);

    // The link table of the last composition: rectangle i (client
    // coordinates; null where it could not be allocated) belongs to target i.
    int GetLinkCount() const { return m_linkRects.GetSize(); }
    const RECT* GetLinkRect(int nIndex) const { return static_cast<const RECT*>(m_linkRects.GetAt(nIndex)); }
    const CString& GetLinkTarget(int nIndex) const { return m_linkTargets.GetAt(nIndex); }
    HCURSOR GetHandCursor() const { return m_hHandCursor; }
    BOOL IsOverLink() const { return m_bOverLink; }

protected:
    void PreSubclassWindow() override;

    void ResetAll();
    void ResetMarkupState();

    struct Composition;
    // Deletes the link rectangles of the last composition and their tooltips.
    void ForgetLinks();
    // Lays out and draws the text into the image, tag by tag and run by run.
    void ComposeText(Composition& comp, HDC hTarget, const RECT& rcClient, const char* pszText);
    // A font of its own from the current description, selected into the
    // image with its metrics read; the one before it is deleted.
    void SelectRunFont(Composition& comp);
    // One run: font, colours, shift, centring, the lines, the link rectangle
    // and a pending rule.
    void DrawRun(Composition& comp, const char* pRun, int nRunLen);
    // Moves the text area and the line position down by nOffset (up when negative).
    void ShiftLine(RECT& area, int nOffset);
    void RecordLink(Composition& comp, SIZE sizeRun);
    void DrawPendingRule(Composition& comp);
    // Lines of one run with word wrap, in the font selected into hDC whose
    // metrics are tm; returns the right end of the last line drawn. Once a
    // line no longer fits nothing more of the run can show; the rest is
    // still walked for its end only when bNeedEnd is set (a link's
    // rectangle ends there).
    int DrawTextRun(HDC hDC, const char* pszRun, RECT& rcArea, int x, const TEXTMETRICW& tm, BOOL bNeedEnd);
    void ReleaseImage();
    // Index of the first link rectangle under the pointer, or -1.
    int HitTestLinks();

    void OnPaint();
    BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
    void OnDestroy();
    BOOL OnEraseBkgnd(CDC* pDC);
    void OnMouseMove(UINT nFlags, CPoint point);
    LRESULT OnPrintClient(WPARAM wParam, LPARAM lParam);
    // Stores the text (UTF-16: the label's procedure is a wide one) without
    // painting it; the image stays as composed.
    LRESULT OnSetText(WPARAM wParam, LPARAM lParam);
    void OnClicked();

    HDC m_hMemDC;
    HBITMAP m_hMemBitmap;
    HGDIOBJ m_hOldBitmap;
    CToolTipCtrl m_toolTip;
    COLORREF m_crBackColor;
    COLORREF m_crForeColor;
    LOGFONTA m_logFont;
    BOOL m_bNeedsRender;
    BOOL m_bLinkToolTips;
    BOOL m_bUseOwnFont;
    // The nesting counts, pending rules, break and link flags and rule size:
    // they persist across compositions and only ResetMarkupState clears them.
    MarkupState m_state;
    BOOL m_bOverLink;
    CPtrArray m_linkRects;
    CStringArray m_linkTargets;
    HCURSOR m_hHandCursor;
    HCURSOR m_hSavedCursor;
    int m_nLeftMargin;
    int m_nRightMargin;
    int m_nLineTop;
    int m_nAppCommands;
    AppCommand* m_pAppCommands;

    DECLARE_MESSAGE_MAP()
};
