// LauncherApp: the application object. It works out the two folders that
// configured tool paths are resolved against, then runs the launcher window
// as a modal dialog; when the window closes, the application ends.
#pragma once

#include "framework/win32.h"
#include "framework/c_string.h"
#include "framework/c_win_app.h"

class LauncherApp : public CWinApp
{
public:
    LauncherApp();

    BOOL InitInstance() override;

    // Sets both folders from the running process: its own module's path
    // and the system directory. The command line plays no part.
    void DeriveDirectories();

    CString m_strSystemDrive;  // D:, no trailing backslash
    CString m_strProgramDir;   // E: or E:\tools, no trailing backslash; empty when unusable
    // Why the program directory cannot be used (a name GBK cannot hold and
    // that has no short name), or empty.
    CString m_strProgramDirUnusable;

protected:
    const AppCommandMap* GetCommandMap() const override;
    static const AppCommandMap s_commandMap;
};

// The one application object.
extern LauncherApp theApp;
