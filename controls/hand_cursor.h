// LoadHandCursor: the pointing-hand cursor that the image buttons and the
// markup label's links show, taken from the Windows help program.
#pragma once

#include "framework/win32.h"

// Cursor resource 106 of winhlp32.exe in the Windows directory, or null when
// the program or its cursor is not there. The module is released again; a
// cursor loaded from a module's resources is shared by the system and stays
// usable, so the handle is neither copied nor owned here.
HCURSOR LoadHandCursor();
