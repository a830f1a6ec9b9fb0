// The DLLs that Windows takes from its system folder whatever lies beside a
// program, per version the programs run on:
//   KnownDllTable, kKnownDlls     one row per Windows version
//   AlwaysFromSystemFolder(name)  a name every row holds
//
// Where the lists come from: the values of
// HKLM\SYSTEM\CurrentControlSet\Control\Session Manager\KnownDLLs as each
// version ships it (the same list serves a 32-bit program under WoW64, from
// SysWOW64), and Microsoft's documentation of the DLL search order ("Dynamic-
// link library search order"): a DLL on that list, and the DLLs it imports,
// are taken from the system's copy and never searched for. The lists are
// kept short on purpose: a name goes into a row only if every edition and
// service pack of that version has it there. Windows XP lists no msvcrt.dll
// itself, but its ole32.dll and shell32.dll, which it does list, import it.
#pragma once

#include <string>

struct KnownDllTable
{
    const char* version;
    const char* const* names;  // lower case, ends with null
};

namespace knowndlls {

inline const char* const kXpSp3[] = {
    "advapi32.dll", "comdlg32.dll", "gdi32.dll", "imagehlp.dll", "kernel32.dll", "lz32.dll", "ole32.dll",
    "oleaut32.dll", "rpcrt4.dll", "shell32.dll", "user32.dll", "version.dll", "wldap32.dll",
    "msvcrt.dll",  // not listed, imported by ole32.dll and shell32.dll
    nullptr,
};
inline const char* const kVista[] = {
    "advapi32.dll", "comdlg32.dll", "gdi32.dll", "imagehlp.dll", "imm32.dll", "kernel32.dll", "msvcrt.dll",
    "normaliz.dll", "nsi.dll", "ole32.dll", "oleaut32.dll", "rpcrt4.dll", "setupapi.dll", "shell32.dll",
    "shlwapi.dll", "user32.dll", "wldap32.dll", "ws2_32.dll", nullptr,
};
// Windows 7 adds sechost.dll (the half of ADVAPI32 that moved out).
inline const char* const kSeven[] = {
    "advapi32.dll", "clbcatq.dll", "comdlg32.dll", "gdi32.dll", "imagehlp.dll", "imm32.dll", "kernel32.dll",
    "msctf.dll", "msvcrt.dll", "normaliz.dll", "nsi.dll", "ole32.dll", "oleaut32.dll", "psapi.dll",
    "rpcrt4.dll", "sechost.dll", "setupapi.dll", "shell32.dll", "shlwapi.dll", "user32.dll", "wldap32.dll",
    "ws2_32.dll", nullptr,
};
// Windows 8 and 8.1 add combase.dll (the COM runtime under ole32.dll).
inline const char* const kEight[] = {
    "advapi32.dll", "clbcatq.dll", "combase.dll", "comdlg32.dll", "gdi32.dll", "imagehlp.dll", "imm32.dll",
    "kernel32.dll", "msctf.dll", "msvcrt.dll", "normaliz.dll", "nsi.dll", "ole32.dll", "oleaut32.dll",
    "psapi.dll", "rpcrt4.dll", "sechost.dll", "setupapi.dll", "shell32.dll", "shlwapi.dll", "user32.dll",
    "wldap32.dll", "ws2_32.dll", nullptr,
};
// Windows 10 and 11 add shcore.dll.
inline const char* const kTen[] = {
    "advapi32.dll", "clbcatq.dll", "combase.dll", "comdlg32.dll", "gdi32.dll", "imagehlp.dll", "imm32.dll",
    "kernel32.dll", "msctf.dll", "msvcrt.dll", "normaliz.dll", "nsi.dll", "ole32.dll", "oleaut32.dll",
    "psapi.dll", "rpcrt4.dll", "sechost.dll", "setupapi.dll", "shcore.dll", "shell32.dll", "shlwapi.dll",
    "user32.dll", "wldap32.dll", "ws2_32.dll", nullptr,
};

} // namespace knowndlls

inline const KnownDllTable kKnownDlls[] = {
    { "Windows XP SP3", knowndlls::kXpSp3 },
    { "Windows Vista", knowndlls::kVista },
    { "Windows 7", knowndlls::kSeven },
    { "Windows 8 and 8.1", knowndlls::kEight },
    { "Windows 10 and 11", knowndlls::kTen },
};

inline std::string LowerDllName(std::string name)
{
    for (char& c : name)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return name;
}

inline bool InKnownDlls(const KnownDllTable& table, const std::string& name)
{
    const std::string lower = LowerDllName(name);
    for (const char* const* p = table.names; *p; ++p)
        if (lower == *p)
            return true;
    return false;
}

// A name that every version takes from its system folder.
inline bool AlwaysFromSystemFolder(const std::string& name)
{
    for (const KnownDllTable& table : kKnownDlls)
        if (!InKnownDlls(table, name))
            return false;
    return true;
}
