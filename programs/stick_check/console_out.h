// WriteOut: text of the program (ANSI bytes) to standard output or error,
// readable on a console whatever its code page and, redirected to a file or
// a pipe, in the console's code page (the ANSI code page without a console).
#pragma once

#include "framework/win32.h"

#include <string>

void WriteOut(DWORD nStdHandle, const std::string& strAnsi);
