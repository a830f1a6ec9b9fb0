// How the program directory and the system drive are derived.
#include "launcher/program_folders.h"

#include "framework/code_page.h"

CString ProgramDirFromModulePath(LPCSTR pszModulePath)
{
    CString strPath(pszModulePath);
    return strPath.Left(strPath.ReverseFind('\\'));
}

CString SystemDriveFromSystemDir(LPCSTR pszSystemDir)
{
    CString strDir(pszSystemDir);
    return strDir.Left(strDir.Find('\\'));
}

// One character more than the calls may fill, so that a result cut at
// MAX_PATH is still terminated. The names come back as program text of at
// most the 259 bytes that a buffer of MAX_PATH bytes holds with its
// terminator, never cut inside a character.

CString RunningProgramDir()
{
    WCHAR szBuffer[MAX_PATH + 1] = {};
    ::GetModuleFileNameW(nullptr, szBuffer, MAX_PATH);
    return ProgramDirFromModulePath(TextFromWide(szBuffer, -1, MAX_PATH - 1));
}

CString RunningSystemDrive()
{
    WCHAR szBuffer[MAX_PATH + 1] = {};
    ::GetSystemDirectoryW(szBuffer, MAX_PATH);
    return SystemDriveFromSystemDir(TextFromWide(szBuffer, -1, MAX_PATH - 1));
}
