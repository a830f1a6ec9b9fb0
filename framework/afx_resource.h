// Where the program's resources live: the executable's own module holds
// every dialog template, bitmap, icon and string.
#pragma once

#include "framework/win32.h"

// The module that holds the program's resources.
HINSTANCE AfxGetResourceHandle();
// The module that holds the resource lpszName of type lpszType
// (MAKEINTRESOURCE ids allowed). There is one such module, so this is
// AfxGetResourceHandle whether or not the resource exists; loading it then
// fails in the usual way.
HINSTANCE AfxFindResourceHandle(LPCSTR lpszName, LPCSTR lpszType);
