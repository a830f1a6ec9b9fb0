// How the program directory and the system drive are derived.
#include "launcher/program_folders.h"

#include "framework/code_page.h"

#include <string>

namespace {

// A path the system fills in, whole: the buffer grows until the path fits.
// The most any path of the system can take is 32,767 characters.
template <typename Fill> std::wstring WholeSystemPath(Fill fill)
{
    std::wstring path(MAX_PATH + 1, L'\0');
    while (path.size() <= 32768) {
        const DWORD nSize = static_cast<DWORD>(path.size());
        const DWORD n = fill(&path[0], nSize);
        if (n == 0)
            return std::wstring();
        if (n < nSize - 1) {
            path.resize(n);
            return path;
        }
        path.assign(path.size() * 2, L'\0');
    }
    return std::wstring();
}

} // namespace

CString ProgramDirFromModulePath(LPCSTR pszModulePath)
{
    CString strPath(pszModulePath);
    return strPath.Left(strPath.ReverseFind('\\'));
}

CString SystemDriveFromSystemDir(LPCSTR pszSystemDir)
{
    CString strDir(pszSystemDir);
    return strDir.Left(strDir.Find('\\'));
}

BOOL ProgramDirFromSystemPath(LPCWSTR pwszPath, CString& strPath, CString& strUnusable)
{
    strUnusable.Empty();
    CString strPart;
    if (PathFromWide(pwszPath, strPath, &strPart))
        return TRUE;
    strUnusable.Format("文件夹路径 %s 里的名字“%s”有 GBK 中没有的字符（显示为 ?），而这个名字没有短文件名（8.3 名）："
                       "启动器用 GBK 处理路径，这个文件夹它用不了，读不到 驱动和软件\\setup.ini；"
                       "请把盘上的文件复制到名字只用中文、英文和数字的文件夹里再运行。",
                       static_cast<LPCSTR>(TextFromWide(pwszPath)), static_cast<LPCSTR>(strPart));
    return FALSE;
}

std::wstring RunningModulePath()
{
    // GetModuleFileNameW fills the whole buffer, cut, when the path is longer.
    return WholeSystemPath([](LPWSTR pwsz, DWORD nSize) { return ::GetModuleFileNameW(nullptr, pwsz, nSize); });
}

ProgramFolders RunningProgramFolders()
{
    ProgramFolders folders;
    const std::wstring module = RunningModulePath();
    CString strModule;
    if (ProgramDirFromSystemPath(module.c_str(), strModule, folders.strUnusable))
        folders.strProgramDir = ProgramDirFromModulePath(strModule);

    // GetSystemDirectoryW gives the size it needs when the buffer is too small.
    const std::wstring system = WholeSystemPath([](LPWSTR pwsz, DWORD nSize) {
        const UINT n = ::GetSystemDirectoryW(pwsz, nSize);
        return n >= nSize ? nSize : n;
    });
    CString strSystem;
    if (PathFromWide(system.c_str(), strSystem))
        folders.strSystemDrive = SystemDriveFromSystemDir(strSystem);
    return folders;
}
