// CWinApp: the application object and the program's entry into the framework.
//
// There is one application object per process, a global of a class derived
// from CWinApp. AfxWinMain (called by WinMain) runs its InitInstance; when
// that returns FALSE the process ends at once without a message loop.
//
// Also here: AfxGetApp, AfxEnableControlContainer, AfxEndOnFault (what a
// fault caught in a window procedure or a modal loop does) and
// the application's command map (commands such as ID_HELP that no window
// handled are offered to the application last).
#pragma once

#include "framework/win32.h"

class CWnd;  // framework/c_wnd.h
class CWinApp;

#ifndef ID_HELP
#define ID_HELP 0xE146  // help command of the application
#endif

// One entry of an application's command map: a command id and the handler
// that runs for it. A map is an ordered table chained to the base class's.
struct AppCommandEntry
{
    UINT nID;
    void (*pfnHandler)(CWinApp* pApp);
};

struct AppCommandMap
{
    const AppCommandMap* pBaseMap;
    const AppCommandEntry* pEntries;
    int nEntries;
};

class CWinApp
{
public:
    // pszAppName: the application's name; null takes the framework's
    // default, the executable's file name without its extension.
    explicit CWinApp(LPCSTR pszAppName = nullptr);
    virtual ~CWinApp();
    CWinApp(const CWinApp&) = delete;
    CWinApp& operator=(const CWinApp&) = delete;

    virtual BOOL InitInstance();
    // The application's own message loop, run only when InitInstance
    // returned TRUE; its result is the process exit code.
    virtual int Run();
    virtual int ExitInstance();

    // Kept for programs written for older systems, where it switched on
    // three-dimensional dialog controls; those are always on now. Reports
    // success as the original did on systems where the look is built in.
    BOOL Enable3dControls();

    // Offers a command to the application's command map, most derived
    // class first. TRUE when a handler ran.
    BOOL OnCmdMsg(UINT nID);

    // Help request: hands it on to the main window's WinHelp.
    void OnHelp();

    LPCSTR m_pszAppName = nullptr;
    HINSTANCE m_hInstance = nullptr;
    LPSTR m_lpCmdLine = nullptr;
    int m_nCmdShow = SW_SHOWNORMAL;
    CWnd* m_pMainWnd = nullptr;  // not owned

protected:
    virtual const AppCommandMap* GetCommandMap() const;
    static const AppCommandMap s_commandMap;

private:
    char m_szDefaultName[MAX_PATH] = {};
    int m_nExitCode = 0;
};

// The one application object, or null before it is constructed.
CWinApp* AfxGetApp();

// The exit code of a process that AfxEndOnFault ended, as of the C
// runtime's abort.
const UINT AFX_FAULT_EXIT_CODE = 3;

// For a fault (an exception) caught where it may go no further: in a window
// procedure, in a modal loop, at the entry. The handler it came from may
// have left anything half done, and going on would work on that state; the
// programs hold nothing of the user's (a file is written only whole), so
// the process says so in a box (out of memory, if that was the fault) and
// ends with AFX_FAULT_EXIT_CODE. The box disables the thread's windows, so
// no input reaches them; a fault while it is open (a paint of the same
// window) ends the process at once. Called from a catch block; never returns.
[[noreturn]] void AfxEndOnFault();
// Readies dialogs to host ActiveX controls. The program hosts none, so
// there is nothing to prepare.
void AfxEnableControlContainer();

// Framework entry: called by WinMain with its arguments. Runs InitInstance
// of the application object and, if it returns TRUE, Run; then balances the
// COM that opening a file or link through the shell may have started
// (AfxInitShellCom).
int AfxWinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR lpCmdLine, int nCmdShow);
