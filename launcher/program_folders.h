// The two folders that configured tool paths are resolved against.
//
// The application object works them out once at start-up and owns them for
// the life of the process; the launcher window only reads them. ProgramDir()
// and SystemDrive() are declared here so that the window depends on nothing
// above it: the application layer defines them. How the folders are derived
// lives here, so that StickCheck derives them exactly as the launcher does.
#pragma once

#include "framework/win32.h"
#include "framework/c_string.h"

// The folder of the running executable, without a trailing backslash
// (E: for an executable in a drive's root, E:\tools otherwise).
const CString& ProgramDir();
// The drive of the system directory, without a trailing backslash (D:).
const CString& SystemDrive();

// The folder of a module path: everything before its last backslash
// (E: for E:\launch.exe, E:\tools for E:\tools\launch.exe).
CString ProgramDirFromModulePath(LPCSTR pszModulePath);
// The drive of a system directory: everything before its first
// backslash (D: for D:\WINDOWS\system32).
CString SystemDriveFromSystemDir(LPCSTR pszSystemDir);

// Both, from the running process: its own module's path and the system
// directory. The command line plays no part.
CString RunningProgramDir();
CString RunningSystemDrive();
