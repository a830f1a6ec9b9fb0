// LoadResourceString: a string resource of the program as ANSI text.
#pragma once

#include "framework/win32.h"
#include "framework/c_string.h"

// String nID of the program's resources, whole however long, in the ANSI
// code page; empty when there is none.
CString LoadResourceString(UINT nID);
