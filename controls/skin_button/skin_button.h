// SkinButton: the launcher's image button.
//
// An owner-drawn push button that paints one frame of a horizontal bitmap
// strip per state (normal, mouse over, pressed, focused, disabled), shapes its
// window to the painted face by leaving out magenta, follows the mouse for its
// hover frame and shows the cursor its owner gives it.
//
// The icon, caption placement and alignment, check mode, tooltip style and
// frame margins are settings the launcher leaves at their defaults; their
// setters exist so that those ways of painting can be used and tested.
//
// For the keyboard and for screen readers: a focused button draws the
// system's focus rectangle over its face once the keyboard has been used in
// its window, as Windows shows keyboard cues (framework/keyboard_cues.h);
// for a mouse user it paints exactly its frames. Through Active
// Accessibility it has the name and description its owner gives it, the
// role of a push button and a default action that clicks it, one object for
// the button's life (skin_button_accessible.h), since its caption is a
// picture.
#pragma once

#include "framework/win32.h"
#include "framework/c_button.h"
#include "framework/c_image_list.h"
#include "framework/c_string.h"
#include "framework/c_tool_tip_ctrl.h"
#include "gfx/skin_bitmap.h"

class SkinButtonAccessible;

class SkinButton : public CButton
{
public:
    // Pixels of this colour in a frame are holes in the button's window.
    static constexpr COLORREF KEY_COLOR = RGB(255, 0, 255);

    // Posted to the button by its accessible object's default action; a
    // private message of the button (WM_APP range: the system's Button
    // class may use WM_USER's).
    static constexpr UINT WM_DEFAULTACTION = WM_APP + 0x0100;

    explicit SkinButton(BOOL bShowText);
    virtual ~SkinButton();

    // Loads bitmap resource nBitmapID as the button's strip, replacing (and
    // deleting) any strip loaded before. FALSE when no such bitmap exists;
    // the button then has no strip.
    BOOL LoadStrip(UINT nBitmapID);
    // The cursor shown over the button, NULL for the window class's own. The
    // button takes the handle over; buttons given the same handle share it
    // and the last of them destroys it. The cursor the button held before is
    // released the same way: destroyed unless another button still holds it.
    BOOL SetButtonCursor(HCURSOR hCursor);
    BOOL IsChecked();
    // Creates the (inactive, tool-less) tooltip control on first use.
    void EnsureToolTip();

    // The settings the launcher leaves alone. Each repaints the button.
    // The icon: image 0 of hImageList; the button owns the list from here on
    // and deletes any list it held before. NULL removes the icon.
    BOOL SetImageList(HIMAGELIST hImageList);
    // nTextPos: 0 inside, 1 below the content rectangle, other values to its
    // right. nHAlign: 1 left, 2 right, else centred; nVAlign: 1 top,
    // 2 bottom, else centred.
    void SetTextPlacement(int nTextPos, int nHAlign, int nVAlign);
    // Seven frames instead of five; the checked state picks frames 3 to 5.
    // Margins set for the wider frames are kept; pieces of a frame that they
    // leave no room for are not drawn.
    void SetCheckMode(BOOL bCheckMode);
    void SetChecked(BOOL bChecked);
    // Window style of the tooltip control; used when it is created.
    void SetToolTipStyle(DWORD dwStyle);
    // What a screen reader says of the button (program text): its caption,
    // which is a picture, and what it does. Either may be empty.
    void SetAccessibleName(LPCSTR lpszName);
    void SetAccessibleDescription(LPCSTR lpszDescription);
    const CString& GetAccessibleName() const { return m_strAccessibleName; }
    const CString& GetAccessibleDescription() const { return m_strAccessibleDescription; }
    // Whether a click would reach the button now: it is shown, and neither
    // it nor its window is disabled (a box of the window is open, say).
    BOOL ClickWouldReach() const;

    // Slices of a frame that keep their size when the frame is stretched;
    // the caption and the icon keep to them as well. FALSE, changing nothing,
    // when a margin is negative or, with a strip loaded, when left and right
    // together are wider, or top and bottom together taller, than a frame
    // of the strip in the current mode. Loading a strip sets them to 0.
    BOOL SetMargins(int nTop, int nLeft, int nRight, int nBottom);

    virtual BOOL PreTranslateMessage(MSG* pMsg) override;
    virtual void DrawItem(LPDRAWITEMSTRUCT lpDIS) override;

protected:
    virtual void PreSubclassWindow() override;
    // WM_NCDESTROY: the accessible object is cut from the button.
    virtual void PostNcDestroy() override;

    BOOL ComposeImage(CBitmap* pFace, UINT nState);
    BOOL DrawFrame(CDC* pDC, RECT rc, int nFrame);
    BOOL DrawSliced(CDC* pDC, RECT dst, RECT src);
    BOOL DrawCaption(CDC* pDC, BOOL bPressed);
    // The focus mark: for a focused button once the keyboard cues show, and
    // not where Windows hides the focus (ODS_NOFOCUSRECT).
    BOOL ShowsFocusMark(UINT nState) const;
    // Draws it onto the composed face: the system's focus rectangle around
    // the content rectangle.
    void DrawFocusMark(CBitmap* pFace);

    void OnMouseMove(UINT nFlags, CPoint point);
    // The hover state after a move: on, with a leave notification the
    // system confirms it tracks, while the pointer is over the button; off
    // (the tracking cancelled) once it is not.
    void FollowPointer();
    BOOL PointerIsOver() const;
    BOOL LeaveIsTracked() const;  // TME_QUERY: WM_MOUSELEAVE will come here
    void EndHover();
    BOOL OnEraseBkgnd(CDC* pDC);
    BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
    LRESULT OnMouseLeave(WPARAM wParam, LPARAM lParam);
    void OnSize(UINT nType, int cx, int cy);
    LRESULT OnGetObject(WPARAM wParam, LPARAM lParam);
    // WM_DEFAULTACTION: the click, if it still reaches the button.
    LRESULT OnDefaultAction(WPARAM wParam, LPARAM lParam);

    SkinBitmap m_strip;
    BOOL m_bShowText;
    BOOL m_bTracking;
    BOOL m_bHover;
    BOOL m_bPressed;
    BOOL m_bFocus;
    BOOL m_bEnabled;
    COLORREF m_crText;
    CImageList m_imageList;
    int m_nTextPos;
    int m_nHAlign;
    int m_nVAlign;
    BOOL m_bCheckMode;
    BOOL m_bChecked;
    DWORD m_dwToolTipStyle;
    CToolTipCtrl m_toolTip;
    int m_nTopMargin;
    int m_nLeftMargin;
    int m_nRightMargin;
    int m_nBottomMargin;
    HCURSOR m_hCursor;
    CString m_strAccessibleName;
    CString m_strAccessibleDescription;
    // What screen readers get, made at the first ask (one reference, the
    // button's), cut off and let go at WM_NCDESTROY.
    SkinButtonAccessible* m_pAccessible;

private:
    void Repaint();  // after a setting changed, once the button has a window
    // The client area inside the margins and 2 pixels more: where the
    // caption goes and the focus mark runs.
    CRect ContentRect() const;
    // Tells listening screen readers that a text of the button changed.
    void NotifyAccessibleChange(DWORD dwEvent);
    void ReleaseAccessible();

    DECLARE_MESSAGE_MAP()
};
