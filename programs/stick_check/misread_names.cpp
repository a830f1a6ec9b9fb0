// FindMisreadName (see misread_names.h).
#include "programs/stick_check/misread_names.h"

#include "framework/code_page.h"

#include <wchar.h>

#include <string>
#include <utility>
#include <vector>

namespace {

struct Reading
{
    bool bUtf8;       // the name was stored in UTF-8 (else in GBK)
    UINT nCodePage;   // read in this code page
    LPCSTR pszReader;
};

// The OEM code pages zip folders read in, and the ANSI ones that some
// unpackers use; a name stored in UTF-8 whose flag was not honoured, also
// on a Chinese Windows.
const Reading kReadings[] = {
    {false, 437, "英文 Windows 的资源管理器"},
    {false, 850, "西欧语言 Windows 的资源管理器"},
    {false, 852, "中欧语言 Windows 的资源管理器"},
    {false, 866, "俄文 Windows 的资源管理器"},
    {false, 737, "希腊文 Windows 的资源管理器"},
    {false, 775, "波罗的海语言 Windows 的资源管理器"},
    {false, 857, "土耳其文 Windows 的资源管理器"},
    {false, 862, "希伯来文 Windows 的资源管理器"},
    {false, 720, "阿拉伯文 Windows 的资源管理器"},
    {false, 874, "泰文 Windows 的资源管理器"},
    {false, 932, "日文 Windows 的资源管理器"},
    {false, 949, "韩文 Windows 的资源管理器"},
    {false, 950, "繁体中文 Windows 的资源管理器"},
    {false, 1252, "按西欧语言 ANSI 代码页读名字的解压工具"},
    {false, 1250, "按中欧语言 ANSI 代码页读名字的解压工具"},
    {false, 1251, "按俄文 ANSI 代码页读名字的解压工具"},
    {true, 936, "不认 UTF-8 标记的中文 Windows 的资源管理器（Windows 10 以前）"},
    {true, 437, "不认 UTF-8 标记的英文 Windows 的资源管理器（Windows 10 以前）"},
    {true, 850, "不认 UTF-8 标记的西欧语言 Windows 的资源管理器（Windows 10 以前）"},
    {true, 1252, "按西欧语言 ANSI 代码页读名字的解压工具"},
};

} // namespace

BOOL FindMisreadName(const CString& strRoot, LPCSTR pszName, BOOL bFolder, MisreadName& found)
{
    // Each misread form of the name, made once: the stored bytes read as the
    // unpacker read them. A code page this machine lacks gives none.
    const CWideText name(pszName);
    const std::string gbk(pszName);
    const std::string utf8 = BytesFromWide(name.Text(), CP_UTF8);
    std::vector<std::pair<std::wstring, const Reading*>> forms;
    for (const Reading& reading : kReadings) {
        std::wstring misread;
        if (WideFromCodePage(reading.bUtf8 ? utf8 : gbk, reading.nCodePage, misread) && misread != name.Text())
            forms.emplace_back(misread, &reading);
    }
    WIN32_FIND_DATAW entry;
    HANDLE hFind = ::FindFirstFileW(CWideText(strRoot + "\\*"), &entry);
    if (hFind == INVALID_HANDLE_VALUE)
        return FALSE;
    const Reading* pFound = nullptr;
    do {
        const bool bIsFolder = (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        if (bIsFolder != (bFolder != FALSE))
            continue;
        for (const auto& form : forms) {
            // File systems on Windows compare names without regard to case.
            if (_wcsicmp(form.first.c_str(), entry.cFileName) == 0) {
                pFound = form.second;
                break;
            }
        }
    } while (!pFound && ::FindNextFileW(hFind, &entry));
    ::FindClose(hFind);
    if (!pFound)
        return FALSE;
    found.strShown = TextFromWide(entry.cFileName);
    found.pszStored = pFound->bUtf8 ? "UTF-8" : "GBK";
    found.nCodePage = pFound->nCodePage;
    found.pszReader = pFound->pszReader;
    return TRUE;
}
