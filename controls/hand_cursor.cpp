#include "controls/hand_cursor.h"

#include "framework/c_string.h"

#include <string.h>

namespace {

const char kHandCursorModule[] = "\\winhlp32.exe";
const WORD kHandCursorId = 106;

}  // namespace

HCURSOR LoadHandCursor()
{
    // One byte more than the call may fill, so that a result cut at
    // MAX_PATH is still terminated.
    char szWindowsDir[MAX_PATH + 1];
    memset(szWindowsDir, 0, sizeof(szWindowsDir));
    UINT nLength = ::GetWindowsDirectoryA(szWindowsDir, MAX_PATH);
    // Without the Windows directory the name would be looked up in the root
    // of the current drive, which may be anyone's file.
    if (nLength == 0 || nLength >= MAX_PATH)
        return nullptr;

    CString strModule = CString(szWindowsDir) + kHandCursorModule;
    HMODULE hModule = ::LoadLibraryA(strModule);
    if (!hModule)
        return nullptr;
    // A cursor loaded from a module's resources is shared and valid only while
    // that module stays loaded: copy it before the module is released.
    HCURSOR hCursor = nullptr;
    if (HCURSOR hShared = ::LoadCursorA(hModule, MAKEINTRESOURCEA(kHandCursorId)))
        hCursor = static_cast<HCURSOR>(::CopyIcon(hShared));
    ::FreeLibrary(hModule);
    return hCursor;
}
