#include "controls/skin_button/skin_button.h"

#include "controls/skin_button/shared_cursor.h"
#include "controls/skin_button/skin_button_accessible.h"
#include "framework/active_accessibility.h"
#include "framework/afx_resource.h"
#include "framework/c_dc.h"
#include "framework/c_string.h"
#include "framework/common_controls.h"
#include "framework/keyboard_cues.h"
#include "framework/shell_com.h"

#include <new>

namespace {

const COLORREF OUTLINE_COLOR = RGB(0, 0, 255);
const COLORREF DISABLED_TEXT_COLOR = RGB(100, 100, 100);

// Size of image 0 of a list; FALSE when there is no list or no image 0.
BOOL GetFirstImageSize(const CImageList& imageList, int* pnWidth, int* pnHeight)
{
    IMAGEINFO info = {};
    if (!imageList.GetImageInfo(0, &info))
        return FALSE;
    *pnWidth = info.rcImage.right - info.rcImage.left;
    *pnHeight = info.rcImage.bottom - info.rcImage.top;
    return TRUE;
}

}  // namespace

SkinButton::SkinButton(BOOL bShowText)
    : m_bShowText(bShowText),
      m_bTracking(FALSE),
      m_bHover(FALSE),
      m_bPressed(FALSE),
      m_bFocus(FALSE),
      m_bEnabled(TRUE),
      m_crText(::GetSysColor(COLOR_BTNTEXT)),
      m_nTextPos(0),
      m_nHAlign(0),
      m_nVAlign(0),
      m_bCheckMode(FALSE),
      m_bChecked(FALSE),
      m_dwToolTipStyle(0),
      m_nTopMargin(0),
      m_nLeftMargin(0),
      m_nRightMargin(0),
      m_nBottomMargin(0),
      m_hCursor(nullptr),
      m_pAccessible(nullptr)
{
}

SkinButton::~SkinButton()
{
    // Gone before its window: the window's end can no longer reach it.
    ReleaseAccessible();
    // Buttons given the same cursor share it: only the last one destroys it.
    if (m_hCursor != nullptr)
        SharedCursor::Release(m_hCursor);
    m_hCursor = nullptr;
}

BOOL SkinButton::LoadStrip(UINT nBitmapID)
{
    m_nTopMargin = 0;
    m_nLeftMargin = 0;
    m_nRightMargin = 0;
    m_nBottomMargin = 0;

    LPCSTR lpszName = MAKEINTRESOURCEA(static_cast<WORD>(nBitmapID));
    HBITMAP hBitmap = ::LoadBitmapW(AfxFindResourceHandle(lpszName, RT_BITMAP),
                                    MAKEINTRESOURCEW(static_cast<WORD>(nBitmapID)));
    if (hBitmap == nullptr)
        return FALSE;  // a strip loaded before stays
    // A strip loaded before is replaced, and its bitmap deleted.
    m_strip.DeleteObject();
    return m_strip.Attach(hBitmap);
}

BOOL SkinButton::SetButtonCursor(HCURSOR hCursor)
{
    // Take the new handle before giving up the old one: they may be the same.
    SharedCursor::Acquire(hCursor);
    SharedCursor::Release(m_hCursor);
    m_hCursor = hCursor;
    return TRUE;
}

BOOL SkinButton::IsChecked()
{
    return m_bChecked;
}

void SkinButton::EnsureToolTip()
{
    if (m_toolTip.GetSafeHwnd() != nullptr)
        return;
    m_toolTip.Create(this, m_dwToolTipStyle);
    // No tool is ever added, so it shows nothing; it starts inactive all the same.
    m_toolTip.Activate(FALSE);
}

BOOL SkinButton::SetImageList(HIMAGELIST hImageList)
{
    if (hImageList == nullptr)
        m_imageList.DeleteImageList();
    else
        m_imageList.Attach(hImageList);  // the same list again stays as it is
    Repaint();
    return TRUE;
}

void SkinButton::SetTextPlacement(int nTextPos, int nHAlign, int nVAlign)
{
    m_nTextPos = nTextPos;
    m_nHAlign = nHAlign;
    m_nVAlign = nVAlign;
    Repaint();
}

void SkinButton::SetCheckMode(BOOL bCheckMode)
{
    m_bCheckMode = bCheckMode;
    Repaint();
}

void SkinButton::SetChecked(BOOL bChecked)
{
    m_bChecked = bChecked;
    Repaint();
}

void SkinButton::SetToolTipStyle(DWORD dwStyle)
{
    m_dwToolTipStyle = dwStyle;
}

BOOL SkinButton::SetMargins(int nTop, int nLeft, int nRight, int nBottom)
{
    if (nTop < 0 || nLeft < 0 || nRight < 0 || nBottom < 0)
        return FALSE;
    // Slices wider or taller than a frame would leave pieces of negative
    // size. Frames differ by a pixel where the strip's width does not
    // divide evenly; the narrowest one counts.
    BITMAP bm = {};
    if (m_strip.GetSafeHandle() != nullptr && m_strip.GetBitmap(&bm) != 0)
    {
        const long long nFrameWidth = bm.bmWidth / (m_bCheckMode ? 7 : 5);
        if (static_cast<long long>(nLeft) + nRight > nFrameWidth ||
            static_cast<long long>(nTop) + nBottom > bm.bmHeight)
            return FALSE;
    }
    m_nTopMargin = nTop;
    m_nLeftMargin = nLeft;
    m_nRightMargin = nRight;
    m_nBottomMargin = nBottom;
    Repaint();
    return TRUE;
}

void SkinButton::SetAccessibleName(LPCSTR lpszName)
{
    m_strAccessibleName = lpszName ? lpszName : "";
    NotifyAccessibleChange(EVENT_OBJECT_NAMECHANGE);
}

void SkinButton::SetAccessibleDescription(LPCSTR lpszDescription)
{
    m_strAccessibleDescription = lpszDescription ? lpszDescription : "";
    NotifyAccessibleChange(EVENT_OBJECT_DESCRIPTIONCHANGE);
}

void SkinButton::Repaint()
{
    if (m_hWnd != nullptr)
        InvalidateRect(nullptr, TRUE);
}

CRect SkinButton::ContentRect() const
{
    CRect rc;
    GetClientRect(&rc);
    rc.DeflateRect(m_nLeftMargin + 2, m_nTopMargin + 2, m_nRightMargin + 2, m_nBottomMargin + 2);
    return rc;
}

void SkinButton::NotifyAccessibleChange(DWORD dwEvent)
{
    if (m_hWnd != nullptr)
        ::NotifyWinEvent(dwEvent, m_hWnd, OBJID_CLIENT, CHILDID_SELF);
}

void SkinButton::PreSubclassWindow()
{
    ModifyStyle(0, BS_LEFT);
    CButton::PreSubclassWindow();
    ModifyStyle(0, BS_OWNERDRAW);
}

// ---- painting ----------------------------------------------------------

void SkinButton::DrawItem(LPDRAWITEMSTRUCT lpDIS)
{
    CDC* pDC = CDC::FromHandle(lpDIS->hDC);
    int nSavedDC = pDC->SaveDC();

    // Every paint redraws the whole face, whatever part was asked for.
    CRect rcClient;
    GetClientRect(&rcClient);

    SkinBitmap face;
    ComposeImage(&face, lpDIS->itemState);

    // The window takes the shape of the face; the system owns the region.
    SetWindowRgn(face.CreateRegion(KEY_COLOR), TRUE);

    // Button windows paint with their parent's clipping, so the face is
    // clipped to the window region by hand; without a region (none could be
    // made) the whole face shows.
    CRgn rgnClip;
    rgnClip.CreateRectRgn(0, 0, 0, 0);
    if (GetWindowRgn(rgnClip) != ERROR)
        ::SelectClipRgn(lpDIS->hDC, rgnClip);

    // A keyboard user must see which button Space starts. The mark goes on
    // the face after the region was made from it, so it never shapes the
    // window, and reaches the screen through the same clip as the face.
    if (ShowsFocusMark(lpDIS->itemState))
        DrawFocusMark(&face);

    face.DrawToRect(pDC, &rcClient);

    pDC->SelectClipRgn(nullptr);
    rgnClip.DeleteObject();
    pDC->RestoreDC(nSavedDC);
}

BOOL SkinButton::ComposeImage(CBitmap* pFace, UINT nState)
{
    m_bFocus = FALSE;
    m_bPressed = FALSE;
    if (nState & (ODS_FOCUS | ODS_DEFAULT))
        m_bFocus = TRUE;
    if (nState & ODS_SELECTED)
    {
        m_bFocus = TRUE;
        m_bPressed = TRUE;
    }
    m_bEnabled = (nState & ODS_DISABLED) == 0;

    CClientDC screenDC(nullptr);
    CRect rc;
    GetClientRect(&rc);

    CDC memDC;
    memDC.CreateCompatibleDC(&screenDC);
    pFace->Attach(::CreateCompatibleBitmap(screenDC, rc.Width(), rc.Height()));
    {
        CScopedSelect selectFace(memDC, *pFace);

        // Hover decides before focus; in check mode the checked state takes
        // the place of focus.
        int nFrame;
        if (!m_bEnabled)
            nFrame = 4;
        else if (m_bHover && m_bPressed)
            nFrame = (m_bCheckMode && IsChecked()) ? 5 : 2;
        else if (m_bHover)
            nFrame = (m_bCheckMode && IsChecked()) ? 4 : 1;
        else if (m_bCheckMode)
            nFrame = IsChecked() ? 3 : 0;
        else
            nFrame = m_bFocus ? 3 : 0;

        DrawFrame(&memDC, rc, nFrame);
        if (m_bShowText)
            DrawCaption(&memDC, m_bPressed);
    }
    memDC.DeleteDC();
    return TRUE;
}

BOOL SkinButton::DrawFrame(CDC* pDC, RECT rc, int nFrame)
{
    // Shows only where the strip paints nothing, as with a missing strip.
    pDC->Draw3dRect(&rc, OUTLINE_COLOR, OUTLINE_COLOR);

    BITMAP bm = {};
    if (m_strip.GetSafeHandle() != nullptr && m_strip.GetBitmap(&bm) != 0)
    {
        const long long nFrames = m_bCheckMode ? 7 : 5;
        RECT src;
        src.left = static_cast<LONG>(bm.bmWidth * static_cast<long long>(nFrame) / nFrames);
        src.top = 0;
        src.right = static_cast<LONG>(bm.bmWidth * static_cast<long long>(nFrame + 1) / nFrames);
        src.bottom = bm.bmHeight;
        DrawSliced(pDC, rc, src);
    }

    int nImageWidth = 0;
    int nImageHeight = 0;
    if (GetFirstImageSize(m_imageList, &nImageWidth, &nImageHeight))
    {
        const int nWidth = rc.right - rc.left;
        const int nHeight = rc.bottom - rc.top;
        // With a caption the icon sits at the left margin, without one in the middle.
        int x = m_bShowText ? rc.left + m_nLeftMargin : rc.left + (nWidth - nImageWidth) / 2;
        int y = rc.top + (nHeight - nImageHeight) / 2;
        if (nFrame == 2)
        {
            ++x;  // pressed under the mouse: the icon goes down with the face
            ++y;
        }
        m_imageList.Draw(pDC, 0, CPoint(x, y), ILD_TRANSPARENT);
    }
    return TRUE;
}

BOOL SkinButton::DrawSliced(CDC* pDC, RECT dst, RECT src)
{
    const int Dw = dst.right - dst.left;
    const int Dh = dst.bottom - dst.top;
    const int sL = src.left, sT = src.top, sR = src.right, sB = src.bottom;
    const int T = m_nTopMargin, L = m_nLeftMargin, R = m_nRightMargin, B = m_nBottomMargin;

    // Corners keep their size; edges and centre stretch. A piece with no
    // area (all of them but the centre when the margins are 0) is skipped.
    const RECT corners[4][2] = {
        {{0, 0, L, T}, {sL, sT, sL + L, sT + T}},
        {{Dw - R, 0, Dw, T}, {sR - R, sT, sR, sT + T}},
        {{0, Dh - B, L, Dh}, {sL, sB - B, sL + L, sB}},
        {{Dw - R, Dh - B, Dw, Dh}, {sR - R, sB - B, sR, sB}},
    };
    for (const auto& piece : corners)
    {
        if (!::IsRectEmpty(&piece[1]))
            m_strip.Draw(pDC, piece[0].left, piece[0].top, &piece[1]);
    }

    const RECT stretched[5][2] = {
        {{L, 0, Dw - R, T}, {sL + L, sT, sR - R, sT + T}},
        {{L, Dh - B, Dw - R, Dh}, {sL + L, sB - B, sR - R, sB}},
        {{0, T, L, Dh - B}, {sL, sT + T, sL + L, sB - B}},
        {{Dw - R, T, Dw, Dh - B}, {sR - R, sT + T, sR, sB - B}},
        {{L, T, Dw - R, Dh - B}, {sL + L, sT + T, sR - R, sB - B}},
    };
    for (const auto& piece : stretched)
    {
        if (!::IsRectEmpty(&piece[0]) && !::IsRectEmpty(&piece[1]))
            m_strip.StretchDraw(pDC, &piece[0], &piece[1]);
    }
    return TRUE;
}

BOOL SkinButton::ShowsFocusMark(UINT nState) const
{
    return (nState & ODS_FOCUS) && !(nState & ODS_NOFOCUSRECT) && AfxKeyboardCuesShown(m_hWnd);
}

void SkinButton::DrawFocusMark(CBitmap* pFace)
{
    CClientDC screenDC(nullptr);
    CDC memDC;
    memDC.CreateCompatibleDC(&screenDC);
    {
        CScopedSelect selectFace(memDC, *pFace);
        // Around the caption, inside the frame's margins.
        const CRect rc = ContentRect();
        memDC.DrawFocusRect(&rc);
    }
    memDC.DeleteDC();
}

BOOL SkinButton::DrawCaption(CDC* pDC, BOOL bPressed)
{
    CString strText;
    GetWindowText(strText);
    CRect rc = ContentRect();

    // The caption is written in the font of the window the button sits in.
    HFONT hFont = reinterpret_cast<HFONT>(::SendMessageW(::GetParent(m_hWnd), WM_GETFONT, 0, 0));
    CScopedSelect selectFont(pDC->GetSafeHdc(), hFont);  // none: the DC's own font

    const CSize size = pDC->GetTextExtent(strText);
    pDC->SetTextColor(m_bEnabled ? m_crText : DISABLED_TEXT_COLOR);
    pDC->SetBkMode(TRANSPARENT);

    if (bPressed)
        rc.OffsetRect(1, 1);

    const UINT FORMAT_CENTERED = DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_WORD_ELLIPSIS;
    if (m_nTextPos == 0)
    {
        UINT nFormat = m_nHAlign == 1 ? DT_LEFT : m_nHAlign == 2 ? DT_RIGHT : DT_CENTER;
        nFormat |= m_nVAlign == 1   ? DT_TOP | DT_SINGLELINE
                   : m_nVAlign == 2 ? DT_BOTTOM | DT_SINGLELINE
                                    : DT_VCENTER | DT_SINGLELINE;
        nFormat |= DT_WORD_ELLIPSIS;
        int nImageWidth = 0;
        int nImageHeight = 0;
        if (GetFirstImageSize(m_imageList, &nImageWidth, &nImageHeight))
            rc.left += nImageWidth;  // the icon holds the left of the button
        pDC->DrawText(strText, &rc, nFormat);
    }
    else if (m_nTextPos == 1)
    {
        // Centred under the content rectangle.
        const int d = (size.cx - rc.Width()) / 2;
        CRect rcText(rc.left - d, rc.bottom + 2, rc.right + d, rc.bottom + 2 + size.cy);
        pDC->DrawText(strText, &rcText, FORMAT_CENTERED);
    }
    else
    {
        // To the right of the content rectangle.
        CRect rcText(rc.right + 2, rc.top, rc.right + 2 + size.cx, rc.bottom);
        pDC->DrawText(strText, &rcText, FORMAT_CENTERED);
    }
    return TRUE;
}

BOOL SkinButton::OnEraseBkgnd(CDC* /*pDC*/)
{
    // The face covers the whole window on every paint; an erase would only
    // flicker and paint the region's holes.
    return TRUE;
}

// ---- mouse, cursor and tooltip ------------------------------------------

BEGIN_MESSAGE_MAP(SkinButton, CButton)
    ON_WM_MOUSEMOVE()
    ON_WM_ERASEBKGND()
    ON_WM_SETCURSOR()
    ON_MESSAGE(WM_MOUSELEAVE, OnMouseLeave)
    ON_WM_SIZE()
    ON_MESSAGE(WM_GETOBJECT, OnGetObject)
    ON_MESSAGE(WM_DEFAULTACTION, OnDefaultAction)
END_MESSAGE_MAP()

void SkinButton::OnMouseMove(UINT /*nFlags*/, CPoint /*point*/)
{
    // Once the leave notification is on its way, further moves cost nothing,
    // but while the button holds the mouse (pressed) the moves come from
    // outside it as well.
    if (!m_bTracking || ::GetCapture() == m_hWnd)
        FollowPointer();
    Default();
}

void SkinButton::FollowPointer()
{
    // The hover never rests on one notification from the system: a move
    // handled after the pointer has gone (from outside, while the button
    // holds the mouse, or queued before it left) is a leave.
    if (!PointerIsOver())
    {
        EndHover();
        return;
    }
    if (!m_bHover)
    {
        m_bHover = TRUE;
        InvalidateRect(nullptr, TRUE);
    }
    if (m_bTracking)
        return;
    // Ask for WM_MOUSELEAVE. The system tracks only a window under the
    // pointer, and may say it did when it did not (Wine tracks nothing and
    // still returns TRUE), so the button believes what TME_QUERY says.
    TRACKMOUSEEVENT tme = {};
    tme.cbSize = sizeof(tme);
    tme.dwFlags = TME_LEAVE;
    tme.hwndTrack = m_hWnd;
    tme.dwHoverTime = 1;
    m_bTracking = comctl::TrackMouseEvent(&tme) && LeaveIsTracked();
    // Untracked with the pointer still here: the next move asks again. Gone
    // in between: no move may come to end the hover later.
    if (!m_bTracking && !PointerIsOver())
        EndHover();
}

BOOL SkinButton::PointerIsOver() const
{
    POINT pt;
    if (!::GetCursorPos(&pt))
        return TRUE;  // no pointer to ask about: the move says it is here
    return ::WindowFromPoint(pt) == m_hWnd;
}

BOOL SkinButton::LeaveIsTracked() const
{
    TRACKMOUSEEVENT tme = {};
    tme.cbSize = sizeof(tme);
    tme.dwFlags = TME_QUERY;
    return comctl::TrackMouseEvent(&tme) && tme.hwndTrack == m_hWnd && (tme.dwFlags & TME_LEAVE) != 0;
}

void SkinButton::EndHover()
{
    if (m_bTracking)
    {
        // The leave that may still come would only repeat this.
        TRACKMOUSEEVENT tme = {};
        tme.cbSize = sizeof(tme);
        tme.dwFlags = TME_LEAVE | TME_CANCEL;
        tme.hwndTrack = m_hWnd;
        comctl::TrackMouseEvent(&tme);
        m_bTracking = FALSE;
    }
    if (m_bHover)
    {
        m_bHover = FALSE;
        InvalidateRect(nullptr, TRUE);
    }
}

LRESULT SkinButton::OnMouseLeave(WPARAM /*wParam*/, LPARAM /*lParam*/)
{
    m_bHover = FALSE;
    m_bTracking = FALSE;
    InvalidateRect(nullptr, TRUE);
    return 0;
}

BOOL SkinButton::OnSetCursor(CWnd* /*pWnd*/, UINT /*nHitTest*/, UINT /*message*/)
{
    if (m_hCursor != nullptr)
    {
        ::SetCursor(m_hCursor);
        return TRUE;
    }
    return static_cast<BOOL>(Default());  // the window class's cursor
}

void SkinButton::OnSize(UINT /*nType*/, int /*cx*/, int /*cy*/)
{
    Default();
    if (m_toolTip.GetSafeHwnd() != nullptr)
    {
        CRect rc;
        GetClientRect(&rc);
        m_toolTip.SetToolRect(this, 1, &rc);
    }
}

BOOL SkinButton::PreTranslateMessage(MSG* pMsg)
{
    EnsureToolTip();
    m_toolTip.RelayEvent(pMsg);
    return CButton::PreTranslateMessage(pMsg);
}

LRESULT SkinButton::OnGetObject(WPARAM wParam, LPARAM lParam)
{
    // Only the client area is the button's to describe; the window object
    // and the rest stay the system's.
    if (static_cast<DWORD>(lParam) != static_cast<DWORD>(OBJID_CLIENT))
        return Default();
    if (!m_pAccessible)
    {
        // The object is handed to another process through COM, which this
        // thread needs, apartment-threaded, as for the shell.
        AfxInitShellCom();
        IAccessible* pStandard = nullptr;
        if (FAILED(AfxCreateStdAccessibleObject(m_hWnd, OBJID_CLIENT, __uuidof(IAccessible),
                                                reinterpret_cast<void**>(&pStandard))) ||
            pStandard == nullptr)
            return Default();
        m_pAccessible = new (std::nothrow) SkinButtonAccessible(this, m_hWnd, pStandard);
        pStandard->Release();
        if (m_pAccessible == nullptr)
            return Default();
    }
    // One object for every client for the button's life. The answer holds
    // a reference of its own, which the client's ObjectFromLresult takes.
    return AfxLresultFromObject(__uuidof(IAccessible), wParam, static_cast<IAccessible*>(m_pAccessible));
}

BOOL SkinButton::ClickWouldReach() const
{
    if (m_hWnd == nullptr)
        return FALSE;
    HWND hRoot = ::GetAncestor(m_hWnd, GA_ROOT);
    return ::IsWindowVisible(m_hWnd) && ::IsWindowEnabled(m_hWnd) && hRoot && ::IsWindowEnabled(hRoot);
}

LRESULT SkinButton::OnDefaultAction(WPARAM /*wParam*/, LPARAM /*lParam*/)
{
    // Asked again now: another activation's click, handled in between, may
    // have opened a box, and this click would be handled inside it.
    // BM_CLICK presses and releases the button as the mouse does, so the
    // window hears of the click as of any other.
    if (ClickWouldReach())
        ::SendMessageW(m_hWnd, BM_CLICK, 0, 0);
    return 0;
}

void SkinButton::PostNcDestroy()
{
    ReleaseAccessible();
    CButton::PostNcDestroy();
}

void SkinButton::ReleaseAccessible()
{
    if (!m_pAccessible)
        return;
    SkinButtonAccessible* pAccessible = m_pAccessible;
    m_pAccessible = nullptr;
    pAccessible->Disconnect();
    pAccessible->Release();  // clients that still hold it keep it until they let go
}
