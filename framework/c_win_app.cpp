// CWinApp and the framework entry (see c_win_app.h).
#include "framework/c_win_app.h"

#include <cassert>
#include <exception>
#include <new>
#include <string.h>

#include "framework/c_wnd.h"
#include "framework/code_page.h"
#include "framework/shell_com.h"

namespace {
// Set by the constructor and cleared by the destructor, so AfxGetApp gives null again once the
// object is gone.
CWinApp* g_pApp = nullptr;
} // namespace

// The root of every chain: its null base ends the search in OnCmdMsg, and with no entries its null
// table is never read.
const AppCommandMap CWinApp::s_commandMap = { nullptr, nullptr, 0 };

CWinApp::CWinApp(LPCSTR pszAppName)
{
    assert(!g_pApp && "one application object per process");
    g_pApp = this;

    if (pszAppName) {
        m_pszAppName = pszAppName;
        return;
    }
    // Default name: the executable's file name without its extension.
    WCHAR szPath[MAX_PATH + 1] = {};
    DWORD n = ::GetModuleFileNameW(nullptr, szPath, MAX_PATH);
    // A result of MAX_PATH means the path was cut off; like a failure, it leaves the name empty.
    if (n == 0 || n >= MAX_PATH)
        szPath[0] = L'\0';
    CString strPath = TextFromWide(szPath, -1, sizeof(m_szDefaultName) - 1);
    LPCSTR pszName = strPath;
    // Steps by whole characters, because the second byte of a code page 936 character can equal a
    // backslash.
    for (LPCSTR p = pszName; *p; p = NextChar(p)) {
        if (*p == '\\' || *p == '/' || *p == ':')
            pszName = p + 1;
    }
    // The zero-filled buffer supplies the terminator, as its last byte is never written.
    strncpy(m_szDefaultName, pszName, sizeof(m_szDefaultName) - 1);
    LPSTR pszDot = nullptr;
    for (LPSTR p = m_szDefaultName; *p; p = NextChar(p)) {
        if (*p == '.')
            pszDot = p;
    }
    // Only the last extension goes: "my.app.exe" becomes "my.app", while ".exe" stays whole.
    if (pszDot && pszDot != m_szDefaultName)
        *pszDot = '\0';
    m_pszAppName = m_szDefaultName;
}

CWinApp::~CWinApp()
{
    if (g_pApp == this)
        g_pApp = nullptr;
}

BOOL CWinApp::InitInstance() { return TRUE; }

int CWinApp::Run()
{
    // Without a main window nothing could ever end the loop.
    if (!m_pMainWnd)
        return ExitInstance();
    MSG msg;
    BOOL bRet;
    while ((bRet = ::GetMessageW(&msg, nullptr, 0, 0)) != 0) {
        if (bRet == -1)
            break;
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
    }
    // Only WM_QUIT carries an exit code; after a GetMessageW error m_nExitCode keeps its value,
    // initially 0.
    if (bRet == 0)
        m_nExitCode = static_cast<int>(msg.wParam);
    return ExitInstance();
}

int CWinApp::ExitInstance() { return m_nExitCode; }

BOOL CWinApp::Enable3dControls() { return TRUE; }

const AppCommandMap* CWinApp::GetCommandMap() const { return &s_commandMap; }

BOOL CWinApp::OnCmdMsg(UINT nID)
{
    for (const AppCommandMap* pMap = GetCommandMap(); pMap; pMap = pMap->pBaseMap) {
        for (int i = 0; i < pMap->nEntries; ++i) {
            // The first match wins, so a derived class's entry hides a base entry with the same
            // id.
            if (pMap->pEntries[i].nID == nID) {
                pMap->pEntries[i].pfnHandler(this);
                return TRUE;
            }
        }
    }
    return FALSE;
}

void CWinApp::OnHelp()
{
    // CWnd::WinHelp does nothing, so help appears only if the main window's class overrides it.
    if (m_pMainWnd)
        m_pMainWnd->WinHelp(0, HELP_FINDER);
}

CWinApp* AfxGetApp() { return g_pApp; }

void AfxEndOnFault()
{
    static LONG s_nFaults = 0;
    if (::InterlockedIncrement(&s_nFaults) == 1) {
        try {
            bool bOutOfMemory = false;
            if (std::exception_ptr pFault = std::current_exception()) {
                try {
                    std::rethrow_exception(pFault);
                } catch (const std::bad_alloc&) {
                    bOutOfMemory = true;
                } catch (...) {
                }
            }
            const char* pszText = bOutOfMemory
                                      ? "内存不足，程序不能继续运行，即将退出。请关闭其他程序后重新启动它。"
                                      : "程序内部出错，不能继续运行，即将退出。请重新启动它。";
            ::MessageBoxW(nullptr, CWideText(pszText), CWideText("错误"),
                          MB_OK | MB_ICONERROR | MB_TASKMODAL | MB_SETFOREGROUND);
        } catch (...) {
            // No memory even for the box: the ending says it.
        }
    }
    ::ExitProcess(AFX_FAULT_EXIT_CODE);
}

void AfxEnableControlContainer() {}

int AfxWinMain(HINSTANCE hInstance, HINSTANCE, LPSTR lpCmdLine, int nCmdShow)
{
    CWinApp* pApp = AfxGetApp();
    if (!pApp)
        return -1;
    pApp->m_hInstance = hInstance;
    pApp->m_lpCmdLine = lpCmdLine;
    pApp->m_nCmdShow = nCmdShow;
    // InitInstance returning FALSE: no message loop of our own.
    int nExitCode = 0;
    try {
        nExitCode = pApp->InitInstance() ? pApp->Run() : pApp->ExitInstance();
    } catch (...) {
        AfxEndOnFault();
    }
    AfxTermShellCom();  // COM, if opening a file or link started it
    return nExitCode;
}
