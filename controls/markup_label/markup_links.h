// The byte-level decisions of link opening, kept apart from the shell, the
// registry and WinExec so that they can be tested on their own:
//   AppCommandText           the command an APP: target names, or null
//   BuildHandlerCommandLine  the .htm handler's command line for a target
#pragma once

#include "framework/win32.h"
#include "framework/c_string.h"

// The most a handler's command line may take, its terminator included.
const int COMMAND_LINE_SIZE = 2 * MAX_PATH;

// The text after "APP:" or "\"APP:" (prefix compared ignoring case) when the
// target names an application command; null for any other target.
const char* AppCommandText(const char* pszTarget);

// The command line that hands pszTarget to the program of the open-command
// template pszTemplate: the template up to its first "%1" in double quotes
// (or else its first "%1"; a template without one is used whole), a blank,
// and the target in double quotes. Backslashes right before the closing
// quote are doubled, so that the program's argument parsing gives back the
// target itself and not the target with a quote where its last backslash was.
// Refused (FALSE, strCommand empty) when the target holds a double quote,
// which would end the argument early, or when the command line and its
// terminator would not fit in COMMAND_LINE_SIZE bytes.
BOOL BuildHandlerCommandLine(const char* pszTemplate, const char* pszTarget, CString& strCommand);
