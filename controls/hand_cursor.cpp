#include "controls/hand_cursor.h"

#include <string>

namespace {

const WCHAR kHandCursorModule[] = L"\\winhlp32.exe";
const WORD kHandCursorId = 106;

}  // namespace

HCURSOR LoadHandCursor()
{
    // One byte more than the call may fill, so that a result cut at
    // MAX_PATH is still terminated.
    // The folder's name is the system's and goes back to it unchanged: it
    // stays in UTF-16 and never passes through a code page.
    WCHAR szWindowsDir[MAX_PATH + 1] = {};
    UINT nLength = ::GetWindowsDirectoryW(szWindowsDir, MAX_PATH);
    // Without the Windows directory the name would be looked up in the root
    // of the current drive, which may be anyone's file.
    if (nLength == 0 || nLength >= MAX_PATH)
        return nullptr;

    std::wstring strModule = std::wstring(szWindowsDir) + kHandCursorModule;
    HMODULE hModule = ::LoadLibraryW(strModule.c_str());
    if (!hModule)
        return nullptr;
    // A cursor loaded from a module's resources is shared and valid only while
    // that module stays loaded: copy it before the module is released.
    HCURSOR hCursor = nullptr;
    if (HCURSOR hShared = ::LoadCursorW(hModule, MAKEINTRESOURCEW(kHandCursorId)))
        hCursor = static_cast<HCURSOR>(::CopyIcon(hShared));
    ::FreeLibrary(hModule);
    return hCursor;
}
