// LauncherApp: start-up of the launcher.
#include "app/launcher_app.h"

#include "launcher/launcher_dialog.h"
#include "launcher/program_folders.h"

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

void LauncherApp::DeriveDirectories()
{
    m_strProgramDir = RunningProgramDir();
    m_strSystemDrive = RunningSystemDrive();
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
