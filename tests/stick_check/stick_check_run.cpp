// The world of the stick-check tests (see stick_check_run.h).
#include "tests/stick_check/stick_check_run.h"

#include "tests/support/e2e_user.h"

#include <string.h>

namespace sc {

const char kToolFolder[] = "驱动和软件";
const char kNotFound[] = "没有找到配置的可执行程序!";

std::string CheckExe() { return e2e::NativePath(STICK_CHECK_EXE); }
std::string LauncherExe() { return e2e::NativePath(STICK_VELMORA_EXE); }
std::string MarkerExe() { return e2e::NativePath(STICK_MARKER_EXE); }
std::string DemoDir() { return e2e::NativePath(STICK_DEMO_DIR); }

std::string Utf16Bytes(const std::u16string& text, bool bBigEndian)
{
    std::string bytes = bBigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (char16_t ch : text) {
        char lo = static_cast<char>(ch & 0xFF), hi = static_cast<char>(ch >> 8);
        bytes += bBigEndian ? std::string{ hi, lo } : std::string{ lo, hi };
    }
    return bytes;
}

namespace {

std::vector<std::string> SplitLines(const std::string& text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

HANDLE InheritableFile(const std::string& path)
{
    SECURITY_ATTRIBUTES sa = { sizeof(sa), nullptr, TRUE };
    return ::CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &sa, CREATE_ALWAYS,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
}

} // namespace

std::string CheckRun::Row(int n) const
{
    std::string prefix = std::to_string(n) + " ";
    for (const std::string& line : SplitLines(out))
        if (line.compare(0, prefix.size(), prefix) == 0)
            return line;
    return std::string();
}

std::vector<std::string> CheckRun::Findings() const
{
    std::vector<std::string> findings;
    bool bIn = false;
    for (const std::string& line : SplitLines(out)) {
        if (line.find("个问题：") != std::string::npos) {
            bIn = true;
            continue;
        }
        size_t dot = line.find(". ");
        if (bIn && dot != std::string::npos && dot > 0 && dot < 4)
            findings.push_back(line.substr(dot + 2));
    }
    return findings;
}

bool CheckRun::HasFinding(const std::vector<const char*>& parts) const
{
    for (const std::string& finding : Findings()) {
        bool bAll = true;
        for (const char* part : parts)
            bAll = bAll && finding.find(part) != std::string::npos;
        if (bAll)
            return true;
    }
    return false;
}

CheckRun RunCheck(const std::string& exe, const std::string& args, const std::string& cwd)
{
    CheckRun run;
    static int s_nRun = 0;
    char szTemp[MAX_PATH] = {};
    ::GetTempPathA(MAX_PATH, szTemp);
    std::string base = std::string(szTemp) + "stickcheck-" + std::to_string(::GetCurrentProcessId()) +
                       "-" + std::to_string(++s_nRun);
    HANDLE hOut = InheritableFile(base + ".out");
    HANDLE hErr = InheritableFile(base + ".err");
    STARTUPINFOA si = {};
    si.cb = sizeof(si);
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = ::GetStdHandle(STD_INPUT_HANDLE);
    si.hStdOutput = hOut;
    si.hStdError = hErr;
    PROCESS_INFORMATION pi = {};
    std::string cmd = "\"" + exe + "\"" + (args.empty() ? "" : " " + args);
    BOOL bStarted = ::CreateProcessA(exe.c_str(), &cmd[0], nullptr, nullptr, TRUE, CREATE_NO_WINDOW,
                                     nullptr, cwd.empty() ? nullptr : cwd.c_str(), &si, &pi);
    ::CloseHandle(hOut);
    ::CloseHandle(hErr);
    if (bStarted) {
        // A check that hangs is a failure, not a stuck test.
        if (::WaitForSingleObject(pi.hProcess, 60000) != WAIT_OBJECT_0)
            ::TerminateProcess(pi.hProcess, 0xDEAD);
        ::WaitForSingleObject(pi.hProcess, 5000);
        ::GetExitCodeProcess(pi.hProcess, &run.nExit);
        ::CloseHandle(pi.hThread);
        ::CloseHandle(pi.hProcess);
    }
    run.out = testfiles::ReadBytes(base + ".out");
    run.err = testfiles::ReadBytes(base + ".err");
    ::DeleteFileA((base + ".out").c_str());
    ::DeleteFileA((base + ".err").c_str());
    return run;
}

RowTarget TargetOfRow(const std::string& row)
{
    RowTarget target;
    if (row.find(std::string("显示错误框“") + kNotFound + "”") != std::string::npos) {
        target.bBox = true;
        return target;
    }
    std::string open = "打开文件夹 ";
    const std::string dir = "，工作文件夹 ", end = "（";
    size_t a = row.find(open);
    if (a == std::string::npos)
        a = row.find(open = "打开 ");
    size_t b = row.find(dir), c = b == std::string::npos ? b : row.find(end, b);
    if (a == std::string::npos || b == std::string::npos || c == std::string::npos)
        return target;
    target.file = row.substr(a + open.size(), b - a - open.size());
    target.dir = row.substr(b + dir.size(), c - b - dir.size());
    return target;
}

StickFolder::StickFolder(const std::string& dir)
{
    if (!dir.empty()) {
        m_strDir = dir;
        m_bOwnRoot = dir.size() == 2;
    } else {
        static int s_nStick = 0;
        char szTemp[MAX_PATH] = {};
        ::GetTempPathA(MAX_PATH, szTemp);
        m_strDir = std::string(szTemp) + "stick-" + std::to_string(::GetCurrentProcessId()) + "-" +
                   std::to_string(++s_nStick);
    }
    Clear();
    if (!m_bOwnRoot)
        testfiles::MakeDirs(m_strDir);
}

StickFolder::~StickFolder() { Clear(); }

void StickFolder::Clear() const
{
    if (!m_bOwnRoot) {
        testfiles::RemoveTree(m_strDir);
        return;
    }
    WIN32_FIND_DATAA fd;
    HANDLE h = ::FindFirstFileA((m_strDir + "\\*").c_str(), &fd);
    if (h == INVALID_HANDLE_VALUE)
        return;
    std::vector<std::string> names;
    do {
        if (strcmp(fd.cFileName, ".") != 0 && strcmp(fd.cFileName, "..") != 0)
            names.push_back(fd.cFileName);
    } while (::FindNextFileA(h, &fd));
    ::FindClose(h);
    for (const std::string& name : names)
        testfiles::RemoveTree(m_strDir + "\\" + name);
}

bool StickFolder::WriteSetup(const std::string& bytes) const { return testfiles::WriteBytes(Setup(), bytes); }

std::string StickFolder::PlaceMarker(const std::string& relPath) const
{
    std::string path = m_strDir + "\\" + relPath;
    testfiles::MakeDirs(testfiles::ParentDir(path));
    ::DeleteFileA((path + ".log").c_str());
    return ::CopyFileA(MarkerExe().c_str(), path.c_str(), FALSE) ? path : std::string();
}

bool StickFolder::PlacePrograms() const
{
    return ::CopyFileA(CheckExe().c_str(), (m_strDir + "\\StickCheck.exe").c_str(), FALSE) &&
           ::CopyFileA(LauncherExe().c_str(), (m_strDir + "\\Velmora.exe").c_str(), FALSE);
}

CheckRun StickFolder::Check(const std::string& options, bool bBeside) const
{
    if (bBeside)
        return RunCheck(m_strDir + "\\StickCheck.exe", options, "C:\\");
    return RunCheck(CheckExe(), options + (options.empty() ? "" : " ") + "\"" + m_strDir + "\"");
}

LauncherRun::LauncherRun(const std::string& exe)
{
    STARTUPINFOA si = {};
    si.cb = sizeof(si);
    std::string cmd = "\"" + exe + "\"";
    if (!::CreateProcessA(exe.c_str(), &cmd[0], nullptr, nullptr, FALSE, 0, nullptr, "C:\\", &si, &m_pi))
        return;
    m_hWnd = e2e::WaitForTopWindow(m_pi.dwProcessId, "Kestrin 移动存储安全程序", 20000);
    ::WaitForInputIdle(m_pi.hProcess, 5000);
}

LauncherRun::~LauncherRun()
{
    if (!m_pi.hProcess)
        return;
    // Ended as if it had quit, so that a coverage build writes its counts.
    e2e::EndProcess(m_pi);
    ::CloseHandle(m_pi.hThread);
    ::CloseHandle(m_pi.hProcess);
}

void LauncherRun::Click(int n) const
{
    const int nID = 999 + n;
    ::PostMessageA(m_hWnd, WM_COMMAND, MAKEWPARAM(nID, BN_CLICKED),
                   reinterpret_cast<LPARAM>(::GetDlgItem(m_hWnd, nID)));
}

bool LauncherRun::BoxShown() const { return e2e::FindTopWindow(m_pi.dwProcessId, "错误") != nullptr; }

std::string LauncherRun::AnswerBox(DWORD timeoutMs) const
{
    e2e::DialogSeen box = e2e::WaitForDialog(m_pi.dwProcessId, "错误", timeoutMs);
    if (!box.hWnd)
        return std::string();
    ::PostMessageA(box.hWnd, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    e2e::WaitFor([&] { return !::IsWindow(box.hWnd); }, 5000);
    return box.text;
}

} // namespace sc
