// AppCommand: one row of the markup label's application-command table.
// A link whose target is "APP:name" sends the row's message to the row's
// window instead of going to the shell.
#pragma once

#include "framework/win32.h"

struct AppCommand
{
    HWND hWnd;          // receives the command; a row whose window is gone is passed over
    UINT uMsg;          // sent with SendMessageW
    WPARAM wParam;      // first parameter; the second is always 0
    const char* pszName; // as written after APP:, compared ignoring case; never owned by the label
};
