// CToolTipCtrl (see c_tool_tip_ctrl.h).
#include "framework/c_tool_tip_ctrl.h"
#include "framework/code_page.h"
#include "framework/common_controls.h"

namespace {

void InitToolTipClass()
{
    static bool s_bDone = false;
    if (!s_bDone) {
        INITCOMMONCONTROLSEX icc = {sizeof(icc), ICC_BAR_CLASSES};
        s_bDone = comctl::InitCommonControlsEx(&icc) != FALSE;
    }
}

// Every tooltip message carries the structure sized for the oldest common
// controls the program must work with: without a common-controls 6
// manifest Windows loads version 5.8, which knows the structure up to lParam
// and refuses the larger sizeof(TOOLINFOW) of the newer headers.
const UINT kToolInfoSize = TTTOOLINFOW_V2_SIZE;

TOOLINFOW MakeToolInfo(CWnd* pWnd, UINT_PTR nIDTool)
{
    TOOLINFOW ti = {};
    ti.cbSize = kToolInfoSize;
    ti.hwnd = pWnd ? pWnd->GetSafeHwnd() : nullptr;
    ti.uId = nIDTool;
    return ti;
}

} // namespace

CToolTipCtrl::~CToolTipCtrl()
{
    if (m_hWnd)
        DestroyWindow();
}

BOOL CToolTipCtrl::Create(CWnd* pParentWnd, DWORD dwStyle)
{
    if (m_hWnd)
        return FALSE;
    InitToolTipClass();
    return CreateEx(0, "tooltips_class32", nullptr, WS_POPUP | dwStyle, CW_USEDEFAULT, CW_USEDEFAULT,
                    CW_USEDEFAULT, CW_USEDEFAULT, pParentWnd ? pParentWnd->GetSafeHwnd() : nullptr,
                    nullptr);
}

void CToolTipCtrl::Activate(BOOL bActivate) { SendMessage(TTM_ACTIVATE, bActivate); }

BOOL CToolTipCtrl::AddTool(CWnd* pWnd, LPCSTR lpszText, LPCRECT lpRectTool, UINT_PTR nIDTool)
{
    if (!m_hWnd || !pWnd || !pWnd->GetSafeHwnd())
        return FALSE;
    TOOLINFOW ti = MakeToolInfo(pWnd, nIDTool);
    if (lpRectTool)
        ti.rect = *lpRectTool;
    else
        pWnd->GetClientRect(&ti.rect);
    ti.hinst = nullptr;
    CWideText text(lpszText ? lpszText : "");  // the control keeps a copy
    ti.lpszText = const_cast<LPWSTR>(static_cast<LPCWSTR>(text));
    return static_cast<BOOL>(SendMessage(TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&ti)));
}

void CToolTipCtrl::DelTool(CWnd* pWnd, UINT_PTR nIDTool)
{
    if (!m_hWnd || !pWnd)
        return;
    TOOLINFOW ti = MakeToolInfo(pWnd, nIDTool);
    SendMessage(TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&ti));
}

void CToolTipCtrl::SetToolRect(CWnd* pWnd, UINT_PTR nIDTool, LPCRECT lpRect)
{
    if (!m_hWnd || !pWnd || !lpRect)
        return;
    TOOLINFOW ti = MakeToolInfo(pWnd, nIDTool);
    ti.rect = *lpRect;
    SendMessage(TTM_NEWTOOLRECTW, 0, reinterpret_cast<LPARAM>(&ti));
}

int CToolTipCtrl::GetToolCount() const
{
    return static_cast<int>(SendMessage(TTM_GETTOOLCOUNT));
}

void CToolTipCtrl::RelayEvent(LPMSG lpMsg)
{
    if (lpMsg)
        SendMessage(TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(lpMsg));
}
