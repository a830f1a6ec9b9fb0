// The two folders that configured tool paths are resolved against.
//
// The application object works them out once at start-up, owns them for the
// life of the process and hands them to the launcher window, which only
// reads them. How they are derived lives here, so that StickCheck derives
// them exactly as the launcher does.
//   ProgramFolders            the program directory, the system drive, and
//                             why the program directory cannot be used
//   RunningProgramFolders     both, from the running process
//   RunningModulePath         the running program's own path, whole
//   ProgramDirFromModulePath, SystemDriveFromSystemDir  the rules on a path
//   ProgramDirFromSystemPath  a folder path from the system as program text
#pragma once

#include "framework/win32.h"
#include "framework/c_string.h"

#include <string>

struct ProgramFolders
{
    // The folder of the running executable, without a trailing backslash
    // (E: for an executable in a drive's root, E:\tools otherwise); empty
    // when its path cannot be program text, and strUnusable says why.
    CString strProgramDir;
    // The drive of the system directory, without a trailing backslash (D:).
    CString strSystemDrive;
    // The plain sentence for a program directory that cannot be used, or "".
    CString strUnusable;
};

// The folder of a module path: everything before its last backslash
// (E: for E:\launch.exe, E:\tools for E:\tools\launch.exe).
CString ProgramDirFromModulePath(LPCSTR pszModulePath);
// The drive of a system directory: everything before its first
// backslash (D: for D:\WINDOWS\system32).
CString SystemDriveFromSystemDir(LPCSTR pszSystemDir);

// A path from the system (a module's or a folder's), whole however many
// bytes it takes in GBK, as program text: a part GBK has no form for goes by
// its short name (PathFromWide). FALSE, with the sentence that says which
// name cannot be used and why in strUnusable, when such a part has none.
BOOL ProgramDirFromSystemPath(LPCWSTR pwszPath, CString& strPath, CString& strUnusable);

// The running program's own path, whole however long it is ("" when the
// system cannot give it).
std::wstring RunningModulePath();

// Both folders from the running process: its own module's path and the
// system directory. The command line plays no part.
ProgramFolders RunningProgramFolders();
