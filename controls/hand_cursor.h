// LoadHandCursor: the pointing-hand cursor that the image buttons and the
// markup label's links show, taken from the Windows help program.
#pragma once

#include "framework/win32.h"

// A copy of cursor resource 106 of winhlp32.exe in the Windows directory, or
// null when the program or its cursor is not there. The cursor as loaded is
// shared and valid only while the module stays loaded, so it is copied
// (CopyIcon) before the module is released. The copy is the caller's: it
// destroys it with DestroyCursor when no window shows it any more.
HCURSOR LoadHandCursor();
