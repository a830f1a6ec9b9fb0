// The two folders that configured tool paths are resolved against.
//
// The application object works them out once at start-up and owns them for
// the life of the process; the launcher window only reads them. Declared
// here so that the window depends on nothing above it: the application
// layer defines these two functions.
#pragma once

#include "framework/win32.h"
#include "framework/c_string.h"

// The folder of the running executable, without a trailing backslash
// (E: for an executable in a drive's root, E:\tools otherwise).
const CString& ProgramDir();
// The drive of the system directory, without a trailing backslash (D:).
const CString& SystemDrive();
