// Loading a DLL of the system by its full path in the system folder.
//   LoadSystemLibrary   the system folder's copy of a DLL, never a file of
//                       the same name beside the program or in the current
//                       folder
//   ProcAddress<Fn>     a function of a loaded DLL, as the pointer type it has
//
// The programs run from a stick that any machine can write to. Windows
// looks for a DLL that is not a KnownDLL in the program's own folder first,
// so a bare name would let a file dropped on the stick run inside us. Every
// DLL the programs load at run time goes through here.
#pragma once

#include "framework/win32.h"

// The DLL pszName (a file name, no folder) from the system folder, or null
// when the folder cannot be read, the name does not fit, or the load fails
// (GetLastError tells why). Release it with FreeLibrary.
HMODULE LoadSystemLibrary(LPCWSTR pszName);

// The function pszName that hModule exports, as a pointer of type Fn (with
// its WINAPI), or null when hModule is null or exports no such function.
template <typename Fn>
Fn ProcAddress(HMODULE hModule, LPCSTR pszName)
{
    FARPROC pfn = hModule ? ::GetProcAddress(hModule, pszName) : nullptr;
    // void (*)() converts to and from any function pointer type.
    return reinterpret_cast<Fn>(reinterpret_cast<void (*)()>(pfn));
}
