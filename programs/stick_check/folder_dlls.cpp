// CheckFolderDlls (see folder_dlls.h).
#include "programs/stick_check/folder_dlls.h"

#include "framework/code_page.h"
#include "programs/stick_check/stick_report.h"

#include <wchar.h>

#include <algorithm>

namespace {

// The name ends in .dll, in any case. The long name decides: a wildcard
// search for *.dll would also match a.dllx through its short name A~1.DLL.
bool IsDllName(const WCHAR* pszName)
{
    const size_t n = wcslen(pszName);
    return n > 4 && _wcsicmp(pszName + n - 4, L".dll") == 0;
}

// The name as program text; one with a character that GBK lacks is given
// by its short name, which Explorer's command prompt accepts too.
std::string NameOf(const WIN32_FIND_DATAW& found)
{
    CString strName;
    if (!TextFromWideExact(found.cFileName, -1, strName) && found.cAlternateFileName[0])
        strName = TextFromWide(found.cAlternateFileName);
    return std::string(strName, strName.GetLength());
}

} // namespace

void CheckFolderDlls(const CString& strRoot, StickReport& report)
{
    struct Dll
    {
        std::string name;
        bool bHidden;
    };
    std::vector<Dll> dlls;
    WIN32_FIND_DATAW found;
    HANDLE hFind = ::FindFirstFileW(CWideText(strRoot + "\\*"), &found);
    if (hFind == INVALID_HANDLE_VALUE)
        return;
    do {
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && IsDllName(found.cFileName))
            dlls.push_back({ NameOf(found), (found.dwFileAttributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)) != 0 });
    } while (::FindNextFileW(hFind, &found));
    ::FindClose(hFind);

    std::sort(dlls.begin(), dlls.end(), [](const Dll& a, const Dll& b) { return a.name < b.name; });
    for (const Dll& dll : dlls)
        report.Add<Finding::DLL_BESIDE_LAUNCHER>(static_cast<LPCSTR>(strRoot), dll.name.c_str(),
                                                 dll.bHidden ? "（隐藏文件，资源管理器默认不显示）" : "");
}
