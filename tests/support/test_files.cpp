// Files, folders and tool logs for tests (see test_files.h).
#include "tests/support/test_files.h"
#include "tests/support/program_text.h"

#include <objbase.h>
#include <shlobj.h>
#include <stdlib.h>
#include <string.h>
#include <wchar.h>

namespace testfiles {

// Gives tests their file work: making and removing folders, reading and writing whole files,
// saving shortcuts, and reading the log a tool leaves of its runs. Paths are GBK text, turned to
// UTF-16 at the system call and walked with NextChar where a backslash is looked for. WriteBytes
// and MakeShortcut make the missing folders first through ParentDir and MakeDirs. WaitForToolRuns
// polls ToolRuns, which parses the log afresh from ReadBytes at each call.
bool Exists(const std::string& path)
{
    return ::GetFileAttributesW(Wide(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Cuts at the last real backslash: C:\a\b.txt gives C:\a, and a bare file name gives an empty
// string.
std::string ParentDir(const std::string& path)
{
    const char* base = path.c_str();
    const char* pLast = nullptr;
    for (const char* p = base; *p; p = NextChar(p))
        if (*p == '\\')
            pLast = p;
    return pLast ? std::string(base, pLast - base) : std::string();
}

bool MakeDirs(const std::string& path)
{
    // Walk by characters: a GBK trail byte may be 0x5C.
    const char* base = path.c_str();
    for (const char* p = base; *p; p = NextChar(p)) {
        // For C:\a\b\c this makes C:\a and C:\a\b, and the last folder follows after the loop. The
        // backslash after a drive's colon is passed over, as C: is nothing to create.
        if (*p == '\\' && p > base && p[-1] != ':') {
            std::string part(base, p - base);
            if (!Exists(part))
                ::CreateDirectoryW(Wide(part).c_str(), nullptr);
        }
    }
    if (!Exists(path))
        ::CreateDirectoryW(Wide(path).c_str(), nullptr);
    // The result is judged by what is there at the end, so a folder that existed already is a
    // success, and a file of that name is a failure.
    DWORD attrs = ::GetFileAttributesW(Wide(path).c_str());
    return attrs != INVALID_FILE_ATTRIBUTES && (attrs & FILE_ATTRIBUTE_DIRECTORY);
}

void RemoveTree(const std::string& path)
{
    const std::wstring wide = Wide(path);
    DWORD attrs = ::GetFileAttributesW(wide.c_str());
    if (attrs == INVALID_FILE_ATTRIBUTES)
        return;
    // A plain file is removed too. Its attributes are reset first, because DeleteFileW refuses a
    // read-only file.
    if (!(attrs & FILE_ATTRIBUTE_DIRECTORY)) {
        ::SetFileAttributesW(wide.c_str(), FILE_ATTRIBUTE_NORMAL);
        ::DeleteFileW(wide.c_str());
        return;
    }
    WIN32_FIND_DATAW fd;
    HANDLE h = ::FindFirstFileW((wide + L"\\*").c_str(), &fd);
    if (h != INVALID_HANDLE_VALUE) {
        do {
            // Without this test the recursion would enter the same folder again, or climb to its
            // parent.
            if (wcscmp(fd.cFileName, L".") != 0 && wcscmp(fd.cFileName, L"..") != 0)
                RemoveTree(path + "\\" + Gbk(fd.cFileName));
        } while (::FindNextFileW(h, &fd));
        ::FindClose(h);
    }
    ::RemoveDirectoryW(wide.c_str());
}

bool WriteBytes(const std::string& path, const std::string& bytes)
{
    std::string folder = ParentDir(path);
    if (!folder.empty())
        MakeDirs(folder);
    // CREATE_ALWAYS empties an existing file, so no old bytes remain behind shorter new ones.
    HANDLE h = ::CreateFileW(Wide(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    DWORD n = 0;
    BOOL ok = ::WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &n, nullptr);
    ::CloseHandle(h);
    return ok && n == bytes.size();
}

std::string ReadBytes(const std::string& path)
{
    std::string text;
    // Sharing for writing lets a log be read while the tool still has it open. A missing file and
    // an empty one both give an empty string.
    HANDLE h = ::CreateFileW(Wide(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                             OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return text;
    char buf[4096];
    DWORD n = 0;
    while (::ReadFile(h, buf, sizeof(buf), &n, nullptr) && n > 0)
        text.append(buf, n);
    ::CloseHandle(h);
    return text;
}

std::string ToolRun::Arguments() const
{
    // The program is the first token: quoted, or up to the first space.
    size_t pos = 0;
    // A quoted program path may hold spaces: "C:\a b\t.exe" -x 1 gives -x 1. If the closing quote
    // is missing, the whole line counts as the program and no arguments are left.
    if (!cmdLine.empty() && cmdLine[0] == '"') {
        size_t close = cmdLine.find('"', 1);
        pos = close == std::string::npos ? cmdLine.size() : close + 1;
    } else {
        pos = cmdLine.find(' ');
        if (pos == std::string::npos)
            pos = cmdLine.size();
    }
    std::string args = cmdLine.substr(pos);
    size_t first = args.find_first_not_of(" \t");
    if (first == std::string::npos)
        return std::string();
    size_t last = args.find_last_not_of(" \t");
    return args.substr(first, last - first + 1);
}

std::vector<ToolRun> ToolRuns(const std::string& toolPath)
{
    std::vector<ToolRun> runs;
    std::string text = ReadBytes(toolPath + ".log");
    size_t pos = 0;
    for (;;) {
        size_t end = text.find("\r\n", pos);
        if (end == std::string::npos)
            break;  // a line still being written is not complete yet
        std::string line = text.substr(pos, end - pos);
        pos = end + 2;
        size_t t1 = line.find('\t');
        // A line holds the process id, the folder and the command line, parted by tabs. Only the
        // first two tabs divide it, so later ones stay in the command line; a line with fewer is
        // passed over.
        size_t t2 = t1 == std::string::npos ? t1 : line.find('\t', t1 + 1);
        if (t2 == std::string::npos)
            continue;
        ToolRun run;
        run.pid = strtoul(line.substr(0, t1).c_str(), nullptr, 10);
        run.dir = line.substr(t1 + 1, t2 - t1 - 1);
        run.cmdLine = line.substr(t2 + 1);
        runs.push_back(run);
    }
    return runs;
}

std::vector<ToolRun> WaitForToolRuns(const std::string& toolPath, size_t n, DWORD timeoutMs)
{
    DWORD start = ::GetTickCount();
    for (;;) {
        std::vector<ToolRun> runs = ToolRuns(toolPath);
        // On a timeout the runs found so far are returned, so the caller must check their number.
        // The unsigned difference stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10
        // is 32 ms.
        if (runs.size() >= n || ::GetTickCount() - start > timeoutMs)
            return runs;
        ::Sleep(30);
    }
}

bool MakeShortcut(const std::string& linkPath, const std::string& target, const std::string& workDir)
{
    ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    IShellLinkW* pLink = nullptr;
    if (FAILED(::CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                  reinterpret_cast<void**>(&pLink))))
        return false;
    pLink->SetPath(Wide(target).c_str());
    if (!workDir.empty())
        pLink->SetWorkingDirectory(Wide(workDir).c_str());
    IPersistFile* pFile = nullptr;
    bool bSaved = false;
    // The shell link saves itself through its IPersistFile interface, which holds a reference of
    // its own and is released apart from pLink.
    if (SUCCEEDED(pLink->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&pFile)))) {
        MakeDirs(ParentDir(linkPath));
        bSaved = SUCCEEDED(pFile->Save(Wide(linkPath).c_str(), TRUE));
        pFile->Release();
    }
    pLink->Release();
    return bSaved;
}

} // namespace testfiles
