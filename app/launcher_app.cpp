// LauncherApp: start-up of the launcher.
#include "app/launcher_app.h"

#include "launcher/launcher_dialog.h"
#include "launcher/program_folders.h"

#include <string.h>

LauncherApp theApp;

namespace {

const AppCommandEntry kCommands[] = {
    // Help requests go to the main window, whose WinHelp does nothing.
    { ID_HELP, [](CWinApp* pApp) { pApp->OnHelp(); } },
};

} // namespace

const AppCommandMap LauncherApp::s_commandMap = {
    &CWinApp::s_commandMap, kCommands, static_cast<int>(sizeof(kCommands) / sizeof(kCommands[0]))
};

const AppCommandMap* LauncherApp::GetCommandMap() const { return &s_commandMap; }

LauncherApp::LauncherApp() = default;

// The launcher window reads the two folders of the one application object.
const CString& ProgramDir() { return theApp.m_strProgramDir; }
const CString& SystemDrive() { return theApp.m_strSystemDrive; }

CString LauncherApp::ProgramDirFromModulePath(LPCSTR pszModulePath)
{
    CString strPath(pszModulePath);
    return strPath.Left(strPath.ReverseFind('\\'));
}

CString LauncherApp::SystemDriveFromSystemDir(LPCSTR pszSystemDir)
{
    CString strDir(pszSystemDir);
    return strDir.Left(strDir.Find('\\'));
}

void LauncherApp::DeriveDirectories()
{
    // One byte more than the calls may fill, so that a result cut at
    // MAX_PATH is still terminated.
    char szBuffer[MAX_PATH + 1];

    memset(szBuffer, 0, sizeof(szBuffer));
    ::GetModuleFileNameA(nullptr, szBuffer, MAX_PATH);
    m_strProgramDir = ProgramDirFromModulePath(szBuffer);

    memset(szBuffer, 0, sizeof(szBuffer));
    ::GetSystemDirectoryA(szBuffer, MAX_PATH);
    m_strSystemDrive = SystemDriveFromSystemDir(szBuffer);
}

BOOL LauncherApp::InitInstance()
{
    AfxEnableControlContainer();
    Enable3dControls();

    DeriveDirectories();

    {
        LauncherDialog dlg;
        m_pMainWnd = &dlg;
        dlg.DoModal();
        m_pMainWnd = nullptr;
    }

    // The window has closed: end without a message loop of our own.
    return FALSE;
}
