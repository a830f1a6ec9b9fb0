// How the program directory and the system drive are derived.
#include "launcher/program_folders.h"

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

// One byte more than the calls may fill, so that a result cut at MAX_PATH is
// still terminated.

CString RunningProgramDir()
{
    char szBuffer[MAX_PATH + 1] = {};
    ::GetModuleFileNameA(nullptr, szBuffer, MAX_PATH);
    return ProgramDirFromModulePath(szBuffer);
}

CString RunningSystemDrive()
{
    char szBuffer[MAX_PATH + 1] = {};
    ::GetSystemDirectoryA(szBuffer, MAX_PATH);
    return SystemDriveFromSystemDir(szBuffer);
}
