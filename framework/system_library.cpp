// LoadSystemLibrary (see system_library.h).
#include "framework/system_library.h"

#include <wchar.h>

HMODULE LoadSystemLibrary(LPCWSTR pszName)
{
    // A bare file name: no folder, and no drive (C:name is a path too).
    if (!pszName || !*pszName || wcspbrk(pszName, L"\\/:")) {
        ::SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // The folder's name is the system's and goes back to it unchanged: it
    // stays in UTF-16 and never passes through a code page.
    WCHAR szPath[MAX_PATH + 1] = {};
    UINT nDir = ::GetSystemDirectoryW(szPath, MAX_PATH);
    size_t nName = wcslen(pszName);
    if (nDir == 0 || nDir >= MAX_PATH || nDir + 1 + nName >= MAX_PATH) {
        ::SetLastError(ERROR_FILENAME_EXCED_RANGE);
        return nullptr;
    }
    szPath[nDir] = L'\\';
    wcscpy(szPath + nDir + 1, pszName);
    // With the altered search path the DLL's own imports are looked for in
    // its folder, the system folder, before the program's folder: on
    // Windows without the narrowed default search (XP, Vista, 7 without its
    // update) this keeps a file on the stick from standing in for one of
    // them.
    return ::LoadLibraryExW(szPath, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
}
