// MarkupView FILE: shows the markup of a text file (bytes of the ANSI code
// page) in a window whose client area is one markup label. Two application
// commands are wired up for links in the file: APP:close closes the window,
// APP:about shows a short message box.
#include "framework/win32.h"
#include "framework/c_wnd.h"
#include "framework/shell_com.h"
#include "controls/markup_label/markup_label.h"

#include <mbctype.h>
#include <mbstring.h>
#include <new>
#include <stdio.h>
#include <stdlib.h>
#include <string>

namespace {

const UINT WM_VIEW_CLOSE = WM_APP + 1;
const UINT WM_VIEW_ABOUT = WM_APP + 2;
const UINT ID_LABEL = 100;
const char TITLE[] = "MarkupView";

// The system's text for an error code, or the code itself.
std::string SystemMessage(DWORD dwError)
{
    char szText[512] = {};
    if (::FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, dwError, 0, szText,
                         sizeof(szText), nullptr) == 0)
        snprintf(szText, sizeof(szText), "error %lu", static_cast<unsigned long>(dwError));
    return szText;
}

// The viewer's label. A new window size lays the whole file out again from
// its first byte, so each layout starts, as the first one did, from the markup
// state of a fresh label: a tag the file leaves open at its end must not
// reach back over its beginning.
class ViewerLabel : public MarkupLabel
{
public:
    void LayOutAgain()
    {
        ResetMarkupState();
        MarkForRender();
    }
};

class ViewerWindow : public CWnd
{
public:
    // FALSE with the reason in strWhy when the file cannot be shown.
    BOOL Open(const char* pszFile, const std::string& strText, std::string& strWhy);

    ViewerLabel m_label;

protected:
    void OnSize(UINT nType, int cx, int cy);
    void OnDestroy();
    LRESULT OnViewClose(WPARAM wParam, LPARAM lParam);
    LRESULT OnViewAbout(WPARAM wParam, LPARAM lParam);

    HFONT m_hFont = nullptr;

    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(ViewerWindow, CWnd)
    ON_WM_SIZE()
    ON_WM_DESTROY()
    ON_MESSAGE(WM_VIEW_CLOSE, OnViewClose)
    ON_MESSAGE(WM_VIEW_ABOUT, OnViewAbout)
END_MESSAGE_MAP()

BOOL ViewerWindow::Open(const char* pszFile, const std::string& strText, std::string& strWhy)
{
    // Multibyte-aware: a GBK trail byte may equal the backslash.
    const char* pszName = reinterpret_cast<const char*>(
        _mbsrchr(reinterpret_cast<const unsigned char*>(pszFile), '\\'));
    std::string strTitle = std::string(TITLE) + " - " + (pszName ? pszName + 1 : pszFile);
    if (!CreateEx(0, nullptr, strTitle.c_str(), WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT,
                  640, 480, nullptr, nullptr)) {
        strWhy = SystemMessage(::GetLastError());
        return FALSE;
    }

    // The label is made without its text: a window name of 32 KB or more may
    // be refused or cut when the window is created. The text is set below.
    RECT rc = {};
    GetClientRect(&rc);
    HWND hStatic = ::CreateWindowExA(0, "STATIC", "", WS_CHILD | WS_VISIBLE | SS_LEFT,
                                     0, 0, rc.right, rc.bottom, m_hWnd,
                                     reinterpret_cast<HMENU>(static_cast<INT_PTR>(ID_LABEL)),
                                     ::GetModuleHandleA(nullptr), nullptr);
    if (!hStatic) {
        strWhy = SystemMessage(::GetLastError());
        return FALSE;
    }
    LOGFONTA lf = {};
    lf.lfHeight = -16;
    lf.lfWeight = FW_NORMAL;
    lf.lfCharSet = DEFAULT_CHARSET;
    lstrcpyA(lf.lfFaceName, "宋体");
    m_hFont = ::CreateFontIndirectA(&lf);
    ::SendMessageA(hStatic, WM_SETFONT, reinterpret_cast<WPARAM>(m_hFont), FALSE);

    // Posted on, so that the window is not destroyed inside the label's click.
    static const AppCommand commands[] = {
        { nullptr, WM_VIEW_CLOSE, 0, "close" },
        { nullptr, WM_VIEW_ABOUT, 0, "about" },
    };
    AppCommand rows[2] = { commands[0], commands[1] };
    rows[0].hWnd = rows[1].hWnd = m_hWnd;
    m_label.SubclassWindow(hStatic);
    m_label.SetAppCommands(rows, 2);
    m_label.SetLinkToolTips(TRUE);
    // While the window is still hidden, so that nothing is drawn yet.
    if (!::SetWindowTextA(hStatic, strText.c_str())) {
        strWhy = SystemMessage(::GetLastError());
        return FALSE;
    }
    return TRUE;
}

void ViewerWindow::OnSize(UINT, int cx, int cy)
{
    // The image is made for one size: a new size needs a new composition.
    if (m_label.m_hWnd) {
        ::MoveWindow(m_label.m_hWnd, 0, 0, cx, cy, TRUE);
        m_label.LayOutAgain();
    }
}

void ViewerWindow::OnDestroy()
{
    Default();
    if (m_hFont) {
        ::DeleteObject(m_hFont);
        m_hFont = nullptr;
    }
    ::PostQuitMessage(0);
}

LRESULT ViewerWindow::OnViewClose(WPARAM, LPARAM)
{
    PostMessage(WM_CLOSE);
    return 0;
}

LRESULT ViewerWindow::OnViewAbout(WPARAM, LPARAM)
{
    MessageBox("MarkupView shows the markup of a text file in a markup label.", TITLE,
               MB_OK | MB_ICONINFORMATION);
    return 0;
}

// FALSE with the reason in strWhy (empty when the file cannot be opened or read).
BOOL ReadWholeFile(const char* pszPath, std::string& strText, std::string& strWhy)
{
    FILE* pFile = fopen(pszPath, "rb");
    if (!pFile)
        return FALSE;
    char buf[65536];
    size_t n;
    try {
        while ((n = fread(buf, 1, sizeof(buf), pFile)) > 0)
            strText.append(buf, n);
    } catch (const std::bad_alloc&) {
        fclose(pFile);
        strText.clear();
        strWhy = "not enough memory to hold it";
        return FALSE;
    }
    BOOL bOk = !ferror(pFile);
    fclose(pFile);
    // The window text ends at the first zero byte.
    size_t nZero = strText.find('\0');
    if (nZero != std::string::npos)
        strText.resize(nZero);
    return bOk;
}

} // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int nShowCmd)
{
    _setmbcp(_MB_CP_ANSI);
    if (__argc != 2) {
        ::MessageBoxA(nullptr, "Usage: MarkupView.exe FILE", TITLE, MB_OK | MB_ICONINFORMATION);
        return 2;
    }
    const char* pszFile = __argv[1];
    std::string strText;
    std::string strWhy;
    if (!ReadWholeFile(pszFile, strText, strWhy)) {
        std::string strMessage = std::string("Cannot read ") + pszFile + (strWhy.empty() ? "" : ": " + strWhy);
        ::MessageBoxA(nullptr, strMessage.c_str(), TITLE, MB_OK | MB_ICONERROR);
        return 1;
    }

    ViewerWindow window;
    if (!window.Open(pszFile, strText, strWhy)) {
        std::string strMessage = std::string("Cannot show ") + pszFile + ": " + strWhy;
        ::MessageBoxA(nullptr, strMessage.c_str(), TITLE, MB_OK | MB_ICONERROR);
        return 1;
    }
    window.ShowWindow(nShowCmd);
    window.UpdateWindow();

    MSG msg;
    while (::GetMessageA(&msg, nullptr, 0, 0) > 0) {
        if (window.m_label.PreTranslateMessage(&msg))
            continue;
        ::TranslateMessage(&msg);
        ::DispatchMessageA(&msg);
    }
    AfxTermShellCom();  // COM, if a link opened through the shell started it
    return static_cast<int>(msg.wParam);
}
