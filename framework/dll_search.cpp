// NarrowDllSearch (see dll_search.h).
#include "framework/dll_search.h"
#include "framework/system_library.h"

namespace {

using SetDefaultDllDirectoriesFn = BOOL(WINAPI*)(DWORD);
using SetDllDirectoryWFn = BOOL(WINAPI*)(LPCWSTR);
using SetSearchPathModeFn = BOOL(WINAPI*)(DWORD);

// Before every other constructor of the program and of the runtimes linked
// into it (101 is the first priority left to programs): the stack
// protector's guard is seeded in a constructor of its own, which has the
// system's crypto provider loaded by name.
[[gnu::constructor(101)]] void NarrowDllSearchAtStart() { NarrowDllSearch(); }

} // namespace

BOOL NarrowDllSearch()
{
    // The functions are looked up, not imported, so that the program still
    // starts on the Windows that lack them. KERNEL32 is in every process.
    HMODULE hKernel = ::GetModuleHandleW(L"kernel32.dll");
    if (auto pfnMode = ProcAddress<SetSearchPathModeFn>(hKernel, "SetSearchPathMode"))
        pfnMode(BASE_SEARCH_PATH_ENABLE_SAFE_SEARCHMODE | BASE_SEARCH_PATH_PERMANENT);
    auto pfnDefault = ProcAddress<SetDefaultDllDirectoriesFn>(hKernel, "SetDefaultDllDirectories");
    if (pfnDefault && pfnDefault(LOAD_LIBRARY_SEARCH_SYSTEM32))
        return TRUE;
    // XP SP1 and later: at least the current folder, which may be anyone's,
    // is no longer searched.
    if (auto pfnDirectory = ProcAddress<SetDllDirectoryWFn>(hKernel, "SetDllDirectoryW"))
        pfnDirectory(L"");
    return FALSE;
}
