// The stick's seal: its one parser, its text, and which files a click
// depends on (see stick_seal.h).
#include "launcher/stick_seal.h"

#include "framework/code_page.h"
#include "framework/shell_com.h"
#include "launcher/tool_table.h"

#include <shlobj.h>

#include <stdlib.h>
#include <string.h>

#include <set>

const char SEAL_FILE_NAME[] = "seal.sha256";

namespace {

const char kHeader[] = "# Velmora stick seal: SHA-256 sums, checkable with sha256sum -c";
const char kSealedPrefix[] = "# sealed ";
const char kSizePrefix[] = "# size ";
const char kEndPrefix[] = "# end: ";
// A seal is a few hundred lines; anything far larger is no seal of ours.
const DWORD kMaxSealBytes = 16 * 1024 * 1024;
// Folder trees deeper than this are not followed (no tool nests so deep;
// a loop of links made by hand would otherwise never end).
const int kMaxTreeDepth = 32;

std::wstring Upper(std::wstring s)
{
    if (!s.empty())
        ::CharUpperBuffW(&s[0], static_cast<DWORD>(s.size()));
    return s;
}

bool SamePath(const std::wstring& a, const std::wstring& b) { return Upper(a) == Upper(b); }

// Whether strPath is strTree or lies below it ("" holds everything).
bool InTree(const std::wstring& strPath, const std::wstring& strTree)
{
    if (strTree.empty())
        return true;
    if (strPath.size() <= strTree.size() || strPath[strTree.size()] != L'\\')
        return false;
    return SamePath(strPath.substr(0, strTree.size()), strTree);
}

std::wstring FolderOf(const std::wstring& strPath)
{
    size_t n = strPath.rfind(L'\\');
    return n == std::wstring::npos ? std::wstring() : strPath.substr(0, n);
}

std::wstring ExtensionOf(const std::wstring& strName)
{
    size_t n = strName.rfind(L'.');
    if (n == std::wstring::npos || strName.find(L'\\', n) != std::wstring::npos)
        return std::wstring();
    return Upper(strName.substr(n + 1));
}

// The absolute path (slashes, . and .. resolved).
std::wstring FullPath(const std::wstring& strPath)
{
    std::wstring full(MAX_PATH + 1, L'\0');
    DWORD n = ::GetFullPathNameW(strPath.c_str(), static_cast<DWORD>(full.size()), &full[0], nullptr);
    if (n >= full.size()) {
        full.assign(n + 1, L'\0');
        n = ::GetFullPathNameW(strPath.c_str(), static_cast<DWORD>(full.size()), &full[0], nullptr);
    }
    if (n == 0 || n >= full.size())
        return strPath;
    full.resize(n);
    return full;
}

// The same with its parts in their long form, as a directory search names
// them. Asked only where a part may be a short (8.3) name, which always
// holds a '~': the system looks up every part of the path for it, which
// costs more than summing a small tool.
std::wstring LongPath(const std::wstring& strFull)
{
    if (strFull.find(L'~') == std::wstring::npos)
        return strFull;
    std::wstring longPath(strFull.size() + MAX_PATH, L'\0');
    DWORD n = ::GetLongPathNameW(strFull.c_str(), &longPath[0], static_cast<DWORD>(longPath.size()));
    if (n == 0 || n >= longPath.size())
        return strFull;
    longPath.resize(n);
    return longPath;
}

std::wstring ProgramDirWide(const CString& strProgramDir)
{
    return CWideText(strProgramDir).Text();
}

// The path below the launcher's folder of an absolute one; FALSE when it
// lies elsewhere.
BOOL RelativeToStick(const CString& strProgramDir, const std::wstring& strFull, std::wstring& strRelative)
{
    std::wstring base = FullPath(ProgramDirWide(strProgramDir) + L"\\");
    std::wstring file = FullPath(strFull);
    for (int nTry = 0; nTry < 2; ++nTry) {
        if (nTry == 1) {
            // A short name on either side: compare the long forms.
            if (base.find(L'~') == std::wstring::npos && file.find(L'~') == std::wstring::npos)
                break;
            base = LongPath(base);
            file = LongPath(file);
        }
        if (base.empty() || base.back() != L'\\')
            base += L'\\';
        if (file.size() <= base.size() || !SamePath(file.substr(0, base.size()), base))
            continue;
        // The part below the folder, its short names made long.
        std::wstring rest = file.substr(base.size());
        if (rest.find(L'~') != std::wstring::npos) {
            std::wstring longFile = LongPath(file);
            std::wstring longBase = LongPath(base);
            if (longBase.empty() || longBase.back() != L'\\')
                longBase += L'\\';
            if (longFile.size() > longBase.size() && SamePath(longFile.substr(0, longBase.size()), longBase))
                rest = longFile.substr(longBase.size());
        }
        strRelative = rest;
        while (!strRelative.empty() && strRelative.back() == L'\\')
            strRelative.pop_back();
        return !strRelative.empty();
    }
    return FALSE;
}

// The target of a shortcut, "" when it has none or cannot be read.
std::wstring LinkTarget(const std::wstring& strLink)
{
    std::wstring target;
    AfxInitShellCom();
    IShellLinkW* pLink = nullptr;
    if (FAILED(::CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                  reinterpret_cast<void**>(&pLink))))
        return target;
    IPersistFile* pFile = nullptr;
    if (SUCCEEDED(pLink->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&pFile)))) {
        if (SUCCEEDED(pFile->Load(strLink.c_str(), STGM_READ))) {
            WCHAR wszTarget[MAX_PATH + 1] = {};
            WIN32_FIND_DATAW found = {};
            if (SUCCEEDED(pLink->GetPath(wszTarget, MAX_PATH, &found, 0)))
                target = wszTarget;
        }
        pFile->Release();
    }
    pLink->Release();
    return target;
}

void AddOnce(std::vector<std::wstring>& list, const std::wstring& strPath)
{
    for (const std::wstring& s : list)
        if (SamePath(s, strPath))
            return;
    list.push_back(strPath);
}

// The same for long lists: the capitals of what the list holds kept beside it.
void AddOnce(std::vector<std::wstring>& list, std::set<std::wstring>& keys, const std::wstring& strPath)
{
    if (keys.insert(Upper(strPath)).second)
        list.push_back(strPath);
}

// The files of the sealed kinds in the tree, below the launcher's folder.
void WalkTree(const CString& strProgramDir, const std::wstring& strTree, int nDepth,
              std::vector<std::wstring>& files, std::set<std::wstring>& keys)
{
    if (nDepth > kMaxTreeDepth)
        return;
    std::wstring pattern = StickPath(strProgramDir, strTree.empty() ? L"*" : strTree + L"\\*");
    WIN32_FIND_DATAW found;
    HANDLE hFind = ::FindFirstFileW(pattern.c_str(), &found);
    if (hFind == INVALID_HANDLE_VALUE)
        return;
    std::vector<std::wstring> folders;
    do {
        std::wstring name = found.cFileName;
        if (name == L"." || name == L"..")
            continue;
        std::wstring path = strTree.empty() ? name : strTree + L"\\" + name;
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            // A junction or link leads off the tree, perhaps off the stick.
            if (!(found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT))
                folders.push_back(path);
        } else if (IsSealedKind(name)) {
            AddOnce(files, keys, path);
        }
    } while (::FindNextFileW(hFind, &found));
    ::FindClose(hFind);
    for (const std::wstring& folder : folders)
        WalkTree(strProgramDir, folder, nDepth + 1, files, keys);
}

bool StartsWith(const std::string& s, const char* pszPrefix)
{
    return s.compare(0, strlen(pszPrefix), pszPrefix) == 0;
}

// A path of the seal as the stick names it; FALSE for one that is absolute,
// climbs out (..), or is no valid UTF-8.
BOOL PathFromSeal(const std::string& text, std::wstring& strPath)
{
    if (text.empty() || !WideFromUtf8(text.data(), static_cast<int>(text.size()), strPath))
        return FALSE;
    for (wchar_t& c : strPath)
        if (c == L'/')
            c = L'\\';
    if (strPath[0] == L'\\' || strPath.find(L':') != std::wstring::npos || strPath.back() == L'\\')
        return FALSE;
    size_t start = 0;
    while (start <= strPath.size()) {
        size_t end = strPath.find(L'\\', start);
        if (end == std::wstring::npos)
            end = strPath.size();
        std::wstring part = strPath.substr(start, end - start);
        if (part.empty() || part == L"." || part == L"..")
            return FALSE;
        start = end + 1;
    }
    return TRUE;
}

} // namespace

CString SealFilePath(const CString& strProgramDir)
{
    return ToolFolderPath(strProgramDir) + "\\" + SEAL_FILE_NAME;
}

// The kinds an infector changes or a guest machine adds to make a program
// run its code: program images Windows loads (a program, its DLLs, the
// controls, screen savers, Control Panel items and drivers it may load,
// which are all PE files whatever their name), scripts the shell hands to
// the command interpreter or the script host, installer packages, and
// shortcuts and PIF files, which start something else. Data a tool writes
// (settings, logs, databases) is none of these and never trips the seal.
BOOL IsSealedKind(const std::wstring& strName)
{
    static const wchar_t* const s_kinds[] = {
        L"EXE", L"DLL", L"COM", L"SCR", L"CPL", L"OCX", L"SYS", L"DRV", L"AX",   // PE images
        L"BAT", L"CMD", L"PS1", L"VBS", L"VBE", L"JS", L"JSE", L"WSF", L"WSH", L"HTA", L"MSC",  // scripts
        L"MSI", L"MSP",                                                          // installers
        L"LNK", L"PIF",                                                          // starts of something else
    };
    std::wstring ext = ExtensionOf(strName);
    for (const wchar_t* pwsz : s_kinds)
        if (ext == pwsz)
            return TRUE;
    return FALSE;
}

std::wstring StickPath(const CString& strProgramDir, const std::wstring& strRelative)
{
    return ProgramDirWide(strProgramDir) + L"\\" + strRelative;
}

std::string SealPathText(const std::wstring& strRelative)
{
    std::wstring s = strRelative;
    for (wchar_t& c : s)
        if (c == L'\\')
            c = L'/';
    return BytesFromWide(s, CP_UTF8);
}

StickSeal::State StickSeal::Load(const CString& strProgramDir)
{
    *this = StickSeal();
    CWideText file(SealFilePath(strProgramDir));
    HANDLE hFile = ::CreateFileW(file, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (hFile == INVALID_HANDLE_VALUE) {
        DWORD nError = ::GetLastError();
        // No file, or no folder 驱动和软件 at all: no seal.
        if (nError == ERROR_FILE_NOT_FOUND || nError == ERROR_PATH_NOT_FOUND)
            return m_nState = ABSENT;
        // There may be a seal that cannot be read: the stick is not
        // taken as unsealed on a guess.
        m_strWhy = "无法打开";
        return m_nState = UNREADABLE;
    }
    std::string bytes;
    LARGE_INTEGER size = {};
    BOOL bRead = ::GetFileSizeEx(hFile, &size) && size.QuadPart <= kMaxSealBytes;
    if (bRead) {
        bytes.resize(static_cast<size_t>(size.QuadPart));
        DWORD nRead = 0;
        bRead = bytes.empty() ||
                (::ReadFile(hFile, &bytes[0], static_cast<DWORD>(bytes.size()), &nRead, nullptr) &&
                 nRead == bytes.size());
    }
    ::CloseHandle(hFile);
    if (!bRead) {
        m_strWhy = "无法读取";
        return m_nState = UNREADABLE;
    }
    return Parse(bytes);
}

StickSeal::State StickSeal::Parse(const std::string& bytes)
{
    *this = StickSeal();
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < bytes.size()) {
        size_t end = bytes.find('\n', start);
        if (end == std::string::npos) {
            // The last line always ends: without its end the file was cut.
            lines.clear();
            break;
        }
        std::string line = bytes.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
        start = end + 1;
    }
    auto Unreadable = [this](LPCSTR pszWhy) {
        m_entries.clear();
        m_keys.clear();
        m_strWhy = pszWhy;
        return m_nState = UNREADABLE;
    };
    if (lines.empty() || lines[0] != kHeader)
        return Unreadable("不完整或已被改动（开头不对）");
    if (lines.back().compare(0, strlen(kEndPrefix), kEndPrefix) != 0)
        return Unreadable("不完整（结尾缺失）");
    bool bSize = false;
    ULONGLONG nSize = 0;
    for (size_t i = 1; i + 1 < lines.size(); ++i) {
        const std::string& line = lines[i];
        if (StartsWith(line, kSealedPrefix)) {
            m_strSealedAt = line.substr(strlen(kSealedPrefix));
        } else if (StartsWith(line, kSizePrefix)) {
            std::string digits = line.substr(strlen(kSizePrefix));
            if (digits.empty() || digits.size() > 19 || digits.find_first_not_of("0123456789") != std::string::npos)
                return Unreadable("已被改动（大小一行不对）");
            nSize = strtoull(digits.c_str(), nullptr, 10);
            bSize = true;
        } else if (!line.empty() && line[0] == '#') {
            continue;  // a remark
        } else {
            // <64 hex digits>, a space, a space or '*' (binary mode), the path.
            SealEntry entry;
            if (!bSize || line.size() < 67 || !SumFromText(line.data(), 64, entry.sum.sum) || line[64] != ' ' ||
                (line[65] != ' ' && line[65] != '*') || !PathFromSeal(line.substr(66), entry.strPath))
                return Unreadable("已被改动（有一行不对）");
            entry.sum.nSize = nSize;
            bSize = false;
            m_keys.push_back(Upper(entry.strPath));
            m_entries.push_back(entry);
        }
    }
    std::string count = lines.back().substr(strlen(kEndPrefix));
    size_t nDigits = count.find_first_not_of("0123456789");
    if (nDigits == 0 || strtoul(count.c_str(), nullptr, 10) != m_entries.size())
        return Unreadable("不完整（文件数不对）");
    return m_nState = READ;
}

const SealEntry* StickSeal::Find(const std::wstring& strPath) const
{
    const std::wstring key = Upper(strPath);
    for (size_t i = 0; i < m_keys.size(); ++i)
        if (m_keys[i] == key)
            return &m_entries[i];
    return nullptr;
}

std::string SealText(const std::vector<SealEntry>& entries, const std::string& strSealedAt)
{
    std::string text = std::string(kHeader) + "\n";
    text += kSealedPrefix + strSealedAt + "\n";
    for (const SealEntry& entry : entries) {
        char szSize[32];
        snprintf(szSize, sizeof(szSize), "%llu", static_cast<unsigned long long>(entry.sum.nSize));
        text += std::string(kSizePrefix) + szSize + "\n";
        text += SumText(entry.sum.sum) + "  " + SealPathText(entry.strPath) + "\n";
    }
    char szCount[64];
    snprintf(szCount, sizeof(szCount), "%u files", static_cast<unsigned>(entries.size()));
    text += kEndPrefix + std::string(szCount) + "\n";
    return text;
}

SealScope ScopeOfStickFile(const CString& strProgramDir, const CString& strFile)
{
    SealScope scope;
    scope.files.push_back(L"驱动和软件\\setup.ini");
    std::wstring file;
    std::wstring wideFile = CWideText(strFile).Text();
    if (!RelativeToStick(strProgramDir, wideFile, file)) {
        scope.strOutside = wideFile;
        return scope;
    }
    DWORD nAttributes = ::GetFileAttributesW(StickPath(strProgramDir, file).c_str());
    if (nAttributes != INVALID_FILE_ATTRIBUTES && (nAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
        AddOnce(scope.trees, file);  // a folder shown: what lies in it
        return scope;
    }
    AddOnce(scope.files, file);
    AddOnce(scope.trees, FolderOf(file));
    // A shortcut starts its target: on the stick, that is sealed too.
    if (ExtensionOf(file) == L"LNK") {
        std::wstring target = LinkTarget(StickPath(strProgramDir, file));
        std::wstring relTarget;
        if (!target.empty() && RelativeToStick(strProgramDir, target, relTarget)) {
            DWORD nTarget = ::GetFileAttributesW(StickPath(strProgramDir, relTarget).c_str());
            if (nTarget != INVALID_FILE_ATTRIBUTES && (nTarget & FILE_ATTRIBUTE_DIRECTORY)) {
                AddOnce(scope.trees, relTarget);  // a folder it shows: what lies in it
                return scope;
            }
            AddOnce(scope.files, relTarget);
            AddOnce(scope.trees, FolderOf(relTarget));
        }
    }
    return scope;
}

std::vector<std::wstring> CollectScopeFiles(const CString& strProgramDir, const SealScope& scope)
{
    std::vector<std::wstring> files;
    std::set<std::wstring> keys;
    for (const std::wstring& file : scope.files)
        if (::GetFileAttributesW(StickPath(strProgramDir, file).c_str()) != INVALID_FILE_ATTRIBUTES)
            AddOnce(files, keys, file);
    for (const std::wstring& tree : scope.trees)
        WalkTree(strProgramDir, tree, 0, files, keys);
    return files;
}

LPCSTR SealDifferenceText(SealDifference::Kind nKind)
{
    switch (nKind) {
    case SealDifference::CHANGED: return "内容变了";
    case SealDifference::MISSING: return "不见了";
    case SealDifference::UNSEALED: return "是后来加上的";
    case SealDifference::UNREADABLE: return "无法读取";
    }
    return "";
}

void SealHold::Release()
{
    for (HANDLE hFile : m_files)
        ::CloseHandle(hFile);
    m_files.clear();
}

std::vector<SealDifference> CompareWithSeal(const StickSeal& seal, const CString& strProgramDir,
                                            const SealScope& scope, SealHold* pHold)
{
    std::vector<SealDifference> differences;
    auto Add = [&](SealDifference::Kind nKind, const std::wstring& strPath, DWORD nError) {
        SealDifference d;
        d.nKind = nKind;
        d.strPath = strPath;
        d.nError = nError;
        differences.push_back(d);
    };
    if (!scope.strOutside.empty())
        Add(SealDifference::UNSEALED, scope.strOutside, 0);
    // What is there: each file read once.
    std::vector<std::wstring> present = CollectScopeFiles(strProgramDir, scope);
    for (const std::wstring& file : present) {
        const SealEntry* pEntry = seal.Find(file);
        if (pEntry == nullptr) {
            Add(SealDifference::UNSEALED, file, 0);
            continue;
        }
        FileSum sum;
        DWORD nError = 0;
        HANDLE hKept = INVALID_HANDLE_VALUE;
        const BOOL bKeep = pHold != nullptr && IsSealedKind(file);
        if (!SumOfFile(StickPath(strProgramDir, file).c_str(), sum, nError, bKeep ? &hKept : nullptr)) {
            bool bGone = nError == ERROR_FILE_NOT_FOUND || nError == ERROR_PATH_NOT_FOUND;
            Add(bGone ? SealDifference::MISSING : SealDifference::UNREADABLE, file, nError);
        } else {
            if (hKept != INVALID_HANDLE_VALUE)
                pHold->Keep(hKept);
            if (sum.nSize != pEntry->sum.nSize || memcmp(sum.sum, pEntry->sum.sum, SHA256_BYTES) != 0)
                Add(SealDifference::CHANGED, file, 0);
        }
    }
    // What was sealed and is gone: a named file, or a file of the trees.
    std::set<std::wstring> presentKeys;
    for (const std::wstring& file : present)
        presentKeys.insert(Upper(file));
    auto Present = [&](const std::wstring& strPath) { return presentKeys.count(Upper(strPath)) != 0; };
    for (const std::wstring& file : scope.files)
        if (!Present(file) && seal.Find(file) != nullptr)
            Add(SealDifference::MISSING, file, ERROR_FILE_NOT_FOUND);
    // A sealed file that is a folder now: the click would show the folder.
    for (const std::wstring& tree : scope.trees)
        if (!tree.empty() && seal.Find(tree) != nullptr)
            Add(SealDifference::MISSING, tree, ERROR_FILE_NOT_FOUND);
    for (const SealEntry& entry : seal.Entries()) {
        if (Present(entry.strPath))
            continue;
        bool bNamed = false;
        for (const std::wstring& file : scope.files)
            bNamed = bNamed || SamePath(file, entry.strPath);
        if (bNamed)
            continue;  // said above
        for (const std::wstring& tree : scope.trees) {
            if (InTree(entry.strPath, tree) && IsSealedKind(entry.strPath)) {
                Add(SealDifference::MISSING, entry.strPath, ERROR_FILE_NOT_FOUND);
                break;
            }
        }
    }
    return differences;
}
