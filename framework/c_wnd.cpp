// CWnd: window objects and message dispatch (see c_wnd.h).
#include "framework/c_wnd.h"
#include "framework/c_menu.h"
#include "framework/c_win_app.h"
#include "framework/code_page.h"

#include <memory>
#include <string>
#include <unordered_map>

namespace {

// Windows bound to objects. Entered by Bind, left by Unbind; WM_NCDESTROY
// always unbinds, so a handle value reused by a later window never finds a
// stale object.
std::unordered_map<HWND, CWnd*>& PermanentMap()
{
    static std::unordered_map<HWND, CWnd*> s_map;
    return s_map;
}

// Original procedures of windows whose object ended while another procedure
// was installed over ours: that one still calls ours, which passes the
// messages on to the original until the window ends.
std::unordered_map<HWND, WNDPROC>& OrphanMap()
{
    static std::unordered_map<HWND, WNDPROC> s_map;
    return s_map;
}

std::unordered_map<HWND, std::unique_ptr<CWnd>>& TempMap()
{
    static std::unordered_map<HWND, std::unique_ptr<CWnd>> s_map;
    return s_map;
}

int g_nDispatchDepth = 0;

const WCHAR kPlainClassName[] = L"VelmoraWnd";

// Every window procedure of the program is a wide one, this class's
// included: one ANSI procedure in a window's chain would make the system
// convert text messages with the machine's code page.
LPCWSTR PlainWindowClass()
{
    static bool s_bRegistered = false;
    if (!s_bRegistered) {
        WNDCLASSW wc = {};
        wc.lpfnWndProc = ::DefWindowProcW;
        wc.hInstance = ::GetModuleHandleW(nullptr);
        wc.hCursor = ::LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // the arrow (IDC_ARROW)
        wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
        wc.lpszClassName = kPlainClassName;
        s_bRegistered = ::RegisterClassW(&wc) != 0 ||
                        ::GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
    }
    return kPlainClassName;
}

} // namespace

void AfxDeleteTempMaps()
{
    CWnd::DeleteTempMap();
    CDC::DeleteTempMap();
    CGdiObject::DeleteTempMap();
    CMenu::DeleteTempMap();
}

// ---- construction and binding --------------------------------------------

CWnd::CWnd() = default;

CWnd::~CWnd()
{
    if (m_bTemporary || !m_hWnd)
        return;
    // Unbind before destroying, so that no message of the dying window
    // reaches this half-destroyed object: the rest of the window's life goes
    // to its original procedure.
    HWND hWnd = m_hWnd;
    bool bDestroy = m_bCreated;
    if (m_pfnSuper) {
        if (reinterpret_cast<WNDPROC>(::GetWindowLongPtrW(hWnd, GWLP_WNDPROC)) == &CWnd::WndProc)
            ::SetWindowLongPtrW(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_pfnSuper));
        else
            OrphanMap()[hWnd] = m_pfnSuper;
    }
    Unbind();
    if (bDestroy && ::IsWindow(hWnd))
        ::DestroyWindow(hWnd);
}

CWnd* CWnd::FromHandlePermanent(HWND hWnd)
{
    if (!hWnd)
        return nullptr;
    auto& map = PermanentMap();
    auto it = map.find(hWnd);
    return it != map.end() ? it->second : nullptr;
}

CWnd* CWnd::FromHandle(HWND hWnd)
{
    if (!hWnd)
        return nullptr;
    if (CWnd* p = FromHandlePermanent(hWnd))
        return p;
    auto& map = TempMap();
    auto it = map.find(hWnd);
    if (it != map.end())
        return it->second.get();
    std::unique_ptr<CWnd> p(new CWnd);
    p->m_bTemporary = true;
    p->m_hWnd = hWnd;
    CWnd* raw = p.get();
    map.emplace(hWnd, std::move(p));
    return raw;
}

void CWnd::DeleteTempMap() { TempMap().clear(); }

void CWnd::Bind(HWND hWnd)
{
    m_hWnd = hWnd;
    // A borrowed wrapper of the same handle may still be in someone's hands:
    // it stays valid until the temporary maps are released, but FromHandle
    // gives this object from now on.
    PermanentMap()[hWnd] = this;
}

void CWnd::Unbind()
{
    if (m_hWnd) {
        auto& map = PermanentMap();
        auto it = map.find(m_hWnd);
        if (it != map.end() && it->second == this)
            map.erase(it);
    }
    m_hWnd = nullptr;
    m_pfnSuper = nullptr;
    m_bCreated = false;
}

BOOL CWnd::SubclassWindow(HWND hWnd)
{
    // A window whose procedure chain still holds ours (an orphan) would call
    // the new binding from inside itself: refused as well.
    if (m_hWnd || m_bTemporary || !::IsWindow(hWnd) || FromHandlePermanent(hWnd) ||
        OrphanMap().count(hWnd))
        return FALSE;
    Bind(hWnd);
    try {
        PreSubclassWindow();
    } catch (...) {
        // Called from window procedures (data exchange in WM_INITDIALOG):
        // nothing may escape, and a half-prepared binding is undone.
        Unbind();
        return FALSE;
    }
    WNDPROC pfnOld = nullptr;
    if (m_hWnd == hWnd && ::IsWindow(hWnd))  // PreSubclassWindow may have ended it
        pfnOld = reinterpret_cast<WNDPROC>(
            ::SetWindowLongPtrW(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CWnd::WndProc)));
    if (!pfnOld) {
        Unbind();
        return FALSE;
    }
    m_pfnSuper = pfnOld;
    return TRUE;
}

HWND CWnd::UnsubclassWindow()
{
    if (!m_hWnd || m_bTemporary)
        return nullptr;
    HWND hWnd = m_hWnd;
    if (reinterpret_cast<WNDPROC>(::GetWindowLongPtrW(hWnd, GWLP_WNDPROC)) != &CWnd::WndProc)
        return nullptr;  // someone subclassed over us and still calls us
    ::SetWindowLongPtrW(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_pfnSuper));
    Unbind();
    return hWnd;
}

BOOL CWnd::CreateEx(DWORD dwExStyle, LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle,
                    int x, int y, int nWidth, int nHeight, HWND hWndParent, HMENU nIDorHMenu,
                    LPVOID lpParam)
{
    if (m_hWnd || m_bTemporary)
        return FALSE;
    CWideText className(lpszClassName);
    CWideText windowName(lpszWindowName);
    HWND hWnd = ::CreateWindowExW(dwExStyle, lpszClassName ? className : PlainWindowClass(),
                                  windowName, dwStyle, x, y, nWidth, nHeight, hWndParent, nIDorHMenu,
                                  ::GetModuleHandleW(nullptr), lpParam);
    if (!hWnd)
        return FALSE;
    // Bound after creation: the messages of creation itself go to the
    // class's procedure.
    Bind(hWnd);
    m_pfnSuper = reinterpret_cast<WNDPROC>(
        ::SetWindowLongPtrW(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CWnd::WndProc)));
    m_bCreated = true;
    return TRUE;
}

BOOL CWnd::DestroyWindow()
{
    if (!m_hWnd)
        return FALSE;
    // WM_NCDESTROY unbinds the object.
    return ::DestroyWindow(m_hWnd);
}

void CWnd::PreSubclassWindow() {}
void CWnd::PostNcDestroy() {}

// ---- the window procedure -------------------------------------------------

LRESULT CALLBACK CWnd::WndProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    CWnd* pWnd = FromHandlePermanent(hWnd);
    if (!pWnd) {
        auto& orphans = OrphanMap();
        auto it = orphans.find(hWnd);
        if (it == orphans.end())
            return ::DefWindowProcW(hWnd, message, wParam, lParam);
        WNDPROC pfnOriginal = it->second;
        if (message == WM_NCDESTROY)
            orphans.erase(it);
        return ::CallWindowProcW(pfnOriginal, hWnd, message, wParam, lParam);
    }

    // The current message is saved around the dispatch, so that a handler
    // that sends messages back to this window still has its own message in
    // Default() afterwards.
    MSG saved = pWnd->m_msgCur;
    pWnd->m_msgCur.hwnd = hWnd;
    pWnd->m_msgCur.message = message;
    pWnd->m_msgCur.wParam = wParam;
    pWnd->m_msgCur.lParam = lParam;

    LRESULT lResult = 0;
    ++g_nDispatchDepth;
    try {
        lResult = pWnd->WindowProc(message, wParam, lParam);
    } catch (...) {
        // The unwinder cannot cross the system's frames, and the handler
        // may have left its window half updated: the program ends.
        AfxEndOnFault();
    }
    --g_nDispatchDepth;

    if (message == WM_NCDESTROY) {
        pWnd->OnFinalNcDestroy();
        return lResult;
    }
    pWnd->m_msgCur = saved;
    return lResult;
}

BOOL CWnd::IsDispatching() { return g_nDispatchDepth > 0; }

void CWnd::OnFinalNcDestroy()
{
    HWND hWnd = m_hWnd;
    if (hWnd &&
        reinterpret_cast<WNDPROC>(::GetWindowLongPtrW(hWnd, GWLP_WNDPROC)) == &CWnd::WndProc &&
        m_pfnSuper)
        ::SetWindowLongPtrW(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_pfnSuper));
    Unbind();
    m_msgCur = MSG();
    try {
        PostNcDestroy();
    } catch (...) {
        AfxEndOnFault();
    }
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT lResult = 0;
    if (!OnWndMsg(message, wParam, lParam, &lResult))
        lResult = DefWindowProc(message, wParam, lParam);
    return lResult;
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (m_pfnSuper)
        return ::CallWindowProcW(m_pfnSuper, m_hWnd, message, wParam, lParam);
    return ::DefWindowProcW(m_hWnd, message, wParam, lParam);
}

LRESULT CWnd::Default()
{
    if (!m_hWnd)
        return 0;
    return DefWindowProc(m_msgCur.message, m_msgCur.wParam, m_msgCur.lParam);
}

BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    if (message == WM_COMMAND) {
        // A control's notification goes back to the control first. The
        // sender must be our own child: a handle in lParam is not enough.
        HWND hChild = reinterpret_cast<HWND>(lParam);
        if (hChild && ::GetParent(hChild) == m_hWnd) {
            if (CWnd* pChild = FromHandlePermanent(hChild)) {
                if (pChild->OnChildNotify(message, wParam, lParam, pResult))
                    return TRUE;
            }
        }
        if (OnCommand(wParam, lParam)) {
            *pResult = 0;
            return TRUE;
        }
        // A menu or accelerator command that no window took goes to the
        // application's command map.
        CWinApp* pApp = AfxGetApp();
        if (lParam == 0 && pApp && pApp->OnCmdMsg(LOWORD(wParam))) {
            *pResult = 0;
            return TRUE;
        }
        return FALSE;
    }

    if (message == WM_HELP && !(GetStyle() & WS_CHILD)) {
        // F1 reaches the top-level window (children pass it up); unless the
        // window's map takes it, it becomes the application's help command.
        if (FindAndCall(message, 0, 0, wParam, lParam, pResult))
            return TRUE;
        CWinApp* pApp = AfxGetApp();
        if (pApp && pApp->OnCmdMsg(ID_HELP)) {
            *pResult = TRUE;
            return TRUE;
        }
        return FALSE;
    }

    if (message == WM_DRAWITEM) {
        // The item is named by hwndItem, not by the control id; menus have
        // no window there.
        const DRAWITEMSTRUCT* pDIS = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
        if (pDIS && pDIS->CtlType != ODT_MENU) {
            if (CWnd* pChild = FromHandlePermanent(pDIS->hwndItem)) {
                if (pChild->OnChildNotify(message, wParam, lParam, pResult))
                    return TRUE;
            }
        }
    }

    return FindAndCall(message, 0, 0, wParam, lParam, pResult);
}

BOOL CWnd::OnCommand(WPARAM wParam, LPARAM lParam)
{
    LRESULT lResult = 0;
    return FindAndCall(WM_COMMAND, HIWORD(wParam), LOWORD(wParam), wParam, lParam, &lResult);
}

BOOL CWnd::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    if (message != WM_COMMAND)
        return FALSE;
    return FindAndCall(WM_COMMAND | WM_REFLECT_FLAG, HIWORD(wParam), 0, wParam, lParam, pResult);
}

BOOL CWnd::FindAndCall(UINT message, UINT nCode, UINT nId, WPARAM wParam, LPARAM lParam,
                       LRESULT* pResult)
{
    const bool bCommand = (message & ~WM_REFLECT_FLAG) == WM_COMMAND;
    const bool bReflected = (message & WM_REFLECT_FLAG) != 0;
    for (const CMessageMap* pMap = GetMessageMap(); pMap;
         pMap = pMap->pfnGetBaseMap ? pMap->pfnGetBaseMap() : nullptr) {
        for (const CMessageMapEntry* pEntry = pMap->pEntries; pEntry && pEntry->pfnHandler;
             ++pEntry) {
            if (pEntry->nMessage != message)
                continue;
            if (bCommand && pEntry->nCode != nCode)
                continue;
            if (bCommand && !bReflected && (nId < pEntry->nIdFirst || nId > pEntry->nIdLast))
                continue;
            LRESULT lResult = 0;
            if (pEntry->pfnHandler(this, wParam, lParam, lResult)) {
                *pResult = lResult;
                return TRUE;
            }
            if (!m_hWnd)
                return TRUE;  // the handler destroyed the window: nothing more to do
        }
    }
    return FALSE;
}

const CMessageMap* CWnd::GetThisMessageMap()
{
    static const CMessageMapEntry s_entries[] = {{0, 0, 0, 0, nullptr}};
    static const CMessageMap s_map = {nullptr, s_entries};
    return &s_map;
}

const CMessageMap* CWnd::GetMessageMap() const { return GetThisMessageMap(); }

BOOL CWnd::PreTranslateMessage(MSG*) { return FALSE; }
void CWnd::WinHelp(DWORD_PTR, UINT) {}

// ---- thin Win32 calls -------------------------------------------------------

DWORD CWnd::GetStyle() const
{
    return static_cast<DWORD>(::GetWindowLongW(m_hWnd, GWL_STYLE));
}

BOOL CWnd::ModifyStyle(DWORD dwRemove, DWORD dwAdd, UINT nFlags)
{
    if (!m_hWnd)
        return FALSE;
    DWORD dwOld = GetStyle();
    DWORD dwNew = (dwOld & ~dwRemove) | dwAdd;
    if (dwNew == dwOld)
        return FALSE;
    ::SetWindowLongW(m_hWnd, GWL_STYLE, static_cast<LONG>(dwNew));
    if (nFlags)
        ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0,
                       SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | nFlags);
    return TRUE;
}

void CWnd::GetClientRect(LPRECT lpRect) const
{
    if (lpRect && !::GetClientRect(m_hWnd, lpRect))
        ::SetRectEmpty(lpRect);
}

void CWnd::MoveWindow(int x, int y, int nWidth, int nHeight, BOOL bRepaint)
{
    ::MoveWindow(m_hWnd, x, y, nWidth, nHeight, bRepaint);
}

BOOL CWnd::SetWindowPos(const CWnd* pWndInsertAfter, int x, int y, int cx, int cy, UINT nFlags)
{
    return ::SetWindowPos(m_hWnd, pWndInsertAfter ? pWndInsertAfter->m_hWnd : nullptr, x, y, cx,
                          cy, nFlags);
}

void CWnd::CenterWindow(CWnd* pAlternateOwner)
{
    if (!m_hWnd)
        return;
    RECT rcWindow;
    ::GetWindowRect(m_hWnd, &rcWindow);
    const int cx = rcWindow.right - rcWindow.left;
    const int cy = rcWindow.bottom - rcWindow.top;

    RECT rcArea;    // where the window must stay
    RECT rcCenter;  // what it is centred on
    if (GetStyle() & WS_CHILD) {
        ::GetClientRect(::GetParent(m_hWnd), &rcArea);
        rcCenter = rcArea;
    } else {
        HWND hOwner = pAlternateOwner ? pAlternateOwner->m_hWnd : ::GetWindow(m_hWnd, GW_OWNER);
        MONITORINFO mi = {};
        mi.cbSize = sizeof(mi);
        HMONITOR hMonitor = ::MonitorFromWindow(hOwner ? hOwner : m_hWnd, MONITOR_DEFAULTTONEAREST);
        if (hMonitor && ::GetMonitorInfoW(hMonitor, &mi))
            rcArea = mi.rcWork;
        else
            ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &rcArea, 0);
        if (hOwner && ::IsWindowVisible(hOwner) && !::IsIconic(hOwner))
            ::GetWindowRect(hOwner, &rcCenter);
        else
            rcCenter = rcArea;
    }

    int x = (rcCenter.left + rcCenter.right) / 2 - cx / 2;
    int y = (rcCenter.top + rcCenter.bottom) / 2 - cy / 2;
    // Keep it inside the area; a window larger than the area shows its top-left.
    if (x + cx > rcArea.right)
        x = rcArea.right - cx;
    if (x < rcArea.left)
        x = rcArea.left;
    if (y + cy > rcArea.bottom)
        y = rcArea.bottom - cy;
    if (y < rcArea.top)
        y = rcArea.top;
    ::SetWindowPos(m_hWnd, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CWnd::ClientToScreen(LPRECT lpRect) const
{
    if (lpRect)
        ::MapWindowPoints(m_hWnd, nullptr, reinterpret_cast<LPPOINT>(lpRect), 2);
}

void CWnd::InvalidateRect(LPCRECT lpRect, BOOL bErase) { ::InvalidateRect(m_hWnd, lpRect, bErase); }
void CWnd::UpdateWindow() { ::UpdateWindow(m_hWnd); }
BOOL CWnd::ShowWindow(int nCmdShow) { return ::ShowWindow(m_hWnd, nCmdShow); }
BOOL CWnd::IsIconic() const { return m_hWnd && ::IsIconic(m_hWnd); }
BOOL CWnd::IsWindowEnabled() const { return m_hWnd && ::IsWindowEnabled(m_hWnd); }

void CWnd::GetWindowText(CString& rString) const
{
    rString.Empty();
    if (!m_hWnd)
        return;
    int nLength = ::GetWindowTextLengthW(m_hWnd);
    if (nLength <= 0)
        return;
    // The length may be an upper bound; the text is cut at the buffer's end
    // in the worst case, never overrun.
    std::wstring text(static_cast<size_t>(nLength) + 1, L'\0');
    int nCopied = ::GetWindowTextW(m_hWnd, &text[0], nLength + 1);
    rString = TextFromWide(text.c_str(), nCopied > 0 ? nCopied : 0);
}

BOOL CWnd::SetWindowText(LPCSTR lpszString)
{
    return m_hWnd && ::SetWindowTextW(m_hWnd, CWideText(lpszString ? lpszString : ""));
}

HICON CWnd::SetIcon(HICON hIcon, BOOL bBigIcon)
{
    return reinterpret_cast<HICON>(::SendMessageW(m_hWnd, WM_SETICON, bBigIcon ? ICON_BIG : ICON_SMALL,
                                                  reinterpret_cast<LPARAM>(hIcon)));
}

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) const
{
    return ::SendMessageW(m_hWnd, message, wParam, lParam);
}

BOOL CWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam) const
{
    return ::PostMessageW(m_hWnd, message, wParam, lParam);
}

int CWnd::MessageBox(LPCSTR lpszText, LPCSTR lpszCaption, UINT nType)
{
    return ::MessageBoxW(m_hWnd, CWideText(lpszText), CWideText(lpszCaption), nType);
}

CMenu* CWnd::GetSystemMenu(BOOL bRevert) const
{
    return CMenu::FromHandle(::GetSystemMenu(m_hWnd, bRevert));
}

int CWnd::SetWindowRgn(HRGN hRgn, BOOL bRedraw) { return ::SetWindowRgn(m_hWnd, hRgn, bRedraw); }
int CWnd::GetWindowRgn(HRGN hRgn) const { return hRgn ? ::GetWindowRgn(m_hWnd, hRgn) : ERROR; }
