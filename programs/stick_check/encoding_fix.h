// FixEncoding: rewrites a stick's setup.ini saved as UTF-8 or UTF-16 in the
// ANSI code page, the only change the stick check ever makes.
#pragma once

#include "framework/win32.h"
#include "framework/c_string.h"

#include <string>

// The original stays as setup.ini.bak; the new text is written to a file
// beside it and put in place with one replace. TRUE when the file now is
// ANSI text (also when it was already), with what was done in strMessage;
// FALSE with the reason when nothing was changed.
BOOL FixEncoding(const CString& strSetup, std::string& strMessage);
