// Utf8Manifest FILE...: gives each executable an application manifest that
// asks for the UTF-8 ANSI code page (activeCodePage, as Windows 10 1903 on
// honours it), so that a test run sees code page 65001 in every program it
// starts. An executable with a manifest of its own (resource RT_MANIFEST 1)
// keeps all of it; the setting is added before its end. Exit status 0 when
// every file was rewritten.
#include "framework/win32.h"

#include <stdio.h>

#include <string>
#include <vector>

namespace {

const char kSetting[] =
    "<application xmlns=\"urn:schemas-microsoft-com:asm.v3\"><windowsSettings>"
    "<activeCodePage xmlns=\"http://schemas.microsoft.com/SMI/2019/WindowsSettings\">UTF-8</activeCodePage>"
    "</windowsSettings></application>";

const char kEmpty[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
    "<assembly xmlns=\"urn:schemas-microsoft-com:asm.v1\" manifestVersion=\"1.0\"></assembly>\r\n";

BOOL CALLBACK AddLanguage(HMODULE, LPCWSTR, LPCWSTR, WORD wLanguage, LONG_PTR lParam)
{
    reinterpret_cast<std::vector<WORD>*>(lParam)->push_back(wLanguage);
    return TRUE;
}

// The executable's own manifest (an empty one when it has none) and the
// languages it is stored under.
std::string CurrentManifest(const wchar_t* pszFile, std::vector<WORD>& languages)
{
    std::string manifest = kEmpty;
    HMODULE hModule = ::LoadLibraryExW(pszFile, nullptr, LOAD_LIBRARY_AS_DATAFILE);
    if (!hModule)
        return manifest;
    ::EnumResourceLanguagesW(hModule, MAKEINTRESOURCEW(24), MAKEINTRESOURCEW(1), &AddLanguage,
                             reinterpret_cast<LONG_PTR>(&languages));
    if (HRSRC hRes = ::FindResourceW(hModule, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24))) {
        DWORD nSize = ::SizeofResource(hModule, hRes);
        HGLOBAL hData = ::LoadResource(hModule, hRes);
        const char* p = hData ? static_cast<const char*>(::LockResource(hData)) : nullptr;
        if (p && nSize > 0)
            manifest.assign(p, nSize);
    }
    ::FreeLibrary(hModule);
    return manifest;
}

bool Rewrite(const wchar_t* pszFile)
{
    std::vector<WORD> languages;
    std::string manifest = CurrentManifest(pszFile, languages);
    if (manifest.find("activeCodePage") == std::string::npos) {
        size_t nEnd = manifest.rfind("</assembly>");
        if (nEnd == std::string::npos)
            return false;
        manifest.insert(nEnd, kSetting);
    }
    HANDLE hUpdate = ::BeginUpdateResourceW(pszFile, FALSE);
    if (!hUpdate)
        return false;
    // One manifest, under the language the old one had.
    for (WORD wLanguage : languages)
        ::UpdateResourceW(hUpdate, MAKEINTRESOURCEW(24), MAKEINTRESOURCEW(1), wLanguage, nullptr, 0);
    const WORD wLanguage = languages.empty() ? MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL) : languages[0];
    bool bOk = ::UpdateResourceW(hUpdate, MAKEINTRESOURCEW(24), MAKEINTRESOURCEW(1), wLanguage,
                                 &manifest[0], static_cast<DWORD>(manifest.size())) != FALSE;
    return ::EndUpdateResourceW(hUpdate, !bOk) && bOk;
}

} // namespace

int main()
{
    int nArgs = 0;
    LPWSTR* ppArgs = ::CommandLineToArgvW(::GetCommandLineW(), &nArgs);
    if (!ppArgs || nArgs < 2) {
        fprintf(stderr, "usage: Utf8Manifest FILE...\n");
        return 2;
    }
    int nFailed = 0;
    for (int i = 1; i < nArgs; ++i) {
        if (!Rewrite(ppArgs[i])) {
            fwprintf(stderr, L"Utf8Manifest: could not rewrite %ls (error %lu)\n", ppArgs[i],
                     static_cast<unsigned long>(::GetLastError()));
            ++nFailed;
        }
    }
    ::LocalFree(ppArgs);
    return nFailed ? 1 : 0;
}
