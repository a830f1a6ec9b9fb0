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

void LauncherApp::DeriveDirectories()
{
    ProgramFolders folders = RunningProgramFolders();
    m_strProgramDir = folders.strProgramDir;
    m_strSystemDrive = folders.strSystemDrive;
    m_strProgramDirUnusable = folders.strUnusable;
}

BOOL LauncherApp::InitInstance()
{
    AfxEnableControlContainer();
    Enable3dControls();

    DeriveDirectories();

    {
        // The window gets the folders; it never reaches up for them.
        LauncherDialog dlg(ProgramFolders{ m_strProgramDir, m_strSystemDrive, m_strProgramDirUnusable });
        m_pMainWnd = &dlg;
        dlg.DoModal();
        m_pMainWnd = nullptr;
    }

    // The window has closed: end without a message loop of our own.
    return FALSE;
}
