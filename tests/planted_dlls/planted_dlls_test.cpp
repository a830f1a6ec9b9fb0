// No DLL planted beside a shipped program runs inside it.
//
// A copy of the demo stick holds the three programs and a tool of each kind.
// Each program is first run once with Wine's trace of the DLLs it loads
// (WINEDEBUG=+loaddll) while it does what its users do: the launcher starts,
// opens its About box, starts a program, a script, a folder, a shortcut and a
// document, shows its error box and quits; MarkupView follows a link;
// StickCheck reads a shortcut. Then, one name at a time, a DLL that leaves a
// mark when it is loaded lies beside the programs under each name that the
// program imports or the trace showed, and the program runs again with that
// name native-first (Wine then looks beside the program first, as Windows
// does for a name that is not a KnownDLL), doing the step at which the name
// was first loaded. No mark may appear, and every step must still do what it
// does. The tool that the launcher starts is one that needs DLLs from its own
// folder: it still finds them.
//
// Skipped are the names that every Windows takes from its system folder
// (tests/support/known_dlls.h) and, under Wine, those below, which Wine's
// own builds of the system DLLs import and so load before the program's
// first instruction: nothing a program does can reach them there. On
// Windows, the loader takes what a KnownDLL imports from the system folder
// with it, or the DLL is not loaded at all.
//
// From the test kit on a real Windows there is no trace: the names are the
// program's imports and the modules the running process holds after each
// step (a snapshot of its modules), and the planted DLL meets the real
// loader. Windows 10 and later must keep every one out, through the load
// configuration (DependentLoadFlags) and the program's own narrowing of the
// search; an older Windows reads no load configuration, so a name loaded
// there is reported as seen, not failed. Each program's names and what
// came of them go into the kit's report ("[   SEEN   ]" lines).
#include "framework/win32.h"
#include "tests/support/e2e_user.h"
#include "tests/support/known_dlls.h"
#include "tests/support/pe_file.h"
#include "tests/support/program_text.h"
#include "tests/support/test_bed.h"
#include "tests/support/test_files.h"

#include <tlhelp32.h>

#include <gtest/gtest.h>

#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

const char* const kWineOwnImports[] = {
    "kernelbase.dll",  // KERNEL32's (Windows 7 and later split it the same way)
    "ucrtbase.dll",    // Wine's msvcrt.dll is built on it; Windows' is not
    "sechost.dll",     // ADVAPI32's (a KnownDLL from Windows 7 on)
    "zlib1.dll",       // a library of Wine's own
    "version.dll",     // an import of Wine's USER32
    "win32u.dll",      // GDI32's and USER32's (as on Windows 10)
    "imm32.dll",       // USER32's (a KnownDLL from Vista on)
    "combase.dll",     // OLE32's (a KnownDLL from Windows 8 on)
    "shcore.dll",      // SHELL32's (a KnownDLL from Windows 10 on)
    "shlwapi.dll",     // SHELL32's (a KnownDLL from Vista on)
};

const char kToolFolder[] = "驱动和软件";
const char kLauncherTitle[] = "Kestrin 移动存储安全程序";
const char kAboutTitle[] = "关于 Kestrin移动存储安全程序";
const char kNotFound[] = "没有找到配置的可执行程序!";
const char kViewerTitle[] = "MarkupView - page.txt";

enum class Program { Launcher, Viewer, Check };

struct ProgramFile
{
    Program program;
    const char* exe;       // its name on the stick
    const char* hostPath;  // where the build made it
};

const ProgramFile kPrograms[] = {
    { Program::Launcher, "Velmora.exe", PLANTED_VELMORA_EXE },
    { Program::Viewer, "MarkupView.exe", PLANTED_MARKUP_VIEW_EXE },
    { Program::Check, "StickCheck.exe", PLANTED_STICK_CHECK_EXE },
};

// What a user does, in the order the trace run does it.
enum class Step { Start, About, Program, Script, Folder, Shortcut, Document, ErrorBox, Link, Report, Quit };

const char* StepName(Step step)
{
    switch (step) {
    case Step::Start: return "start";
    case Step::About: return "About box";
    case Step::Program: return "program";
    case Step::Script: return "script";
    case Step::Folder: return "folder";
    case Step::Shortcut: return "shortcut";
    case Step::Document: return "document";
    case Step::ErrorBox: return "error box";
    case Step::Link: return "link";
    case Step::Report: return "report";
    case Step::Quit: return "quit";
    }
    return "?";
}

std::vector<Step> Scenario(Program program)
{
    switch (program) {
    case Program::Launcher:
        return { Step::Start, Step::About, Step::Program, Step::Script, Step::Folder, Step::Shortcut,
                 Step::Document, Step::ErrorBox, Step::Quit };
    case Program::Viewer: return { Step::Start, Step::Link, Step::Quit };
    case Program::Check: return { Step::Report };
    }
    return {};
}

// The stick, in the suite's scratch folder on the host, so that the shell
// that runs the trace finds it by the same name, and suites that run side
// by side (whose Wine processes may have the same ids) never share it.
std::string HostStick() { return testbed::ScratchDir() + "/planted-stick"; }
std::string Stick() { return e2e::NativePath(HostStick().c_str()); }
std::string Tools() { return Stick() + "\\" + kToolFolder + "\\tools"; }

// Complete lines of a tool's log.
size_t LogLines(const std::string& path)
{
    const std::string text = testfiles::ReadBytes(path);
    return static_cast<size_t>(std::count(text.begin(), text.end(), '\n'));
}

std::string LastLogLine(const std::string& path)
{
    std::string text = testfiles::ReadBytes(path);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    return text.substr(text.find_last_of('\n') + 1);
}

// Whether the process has a module of this name loaded now.
bool HasModule(DWORD pid, const char* name)
{
    bool bFound = false;
    HANDLE hSnapshot = ::CreateToolhelp32Snapshot(TH32CS_SNAPMODULE, pid);
    MODULEENTRY32W entry = {};
    entry.dwSize = sizeof(entry);
    for (BOOL bMore = ::Module32FirstW(hSnapshot, &entry); bMore; bMore = ::Module32NextW(hSnapshot, &entry))
        bFound = bFound || LowerDllName(Gbk(entry.szModule)) == name;
    ::CloseHandle(hSnapshot);
    return bFound;
}

std::string ExeOf(DWORD pid)
{
    std::string exe;
    HANDLE hSnapshot = ::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    PROCESSENTRY32W entry = {};
    entry.dwSize = sizeof(entry);
    for (BOOL bMore = ::Process32FirstW(hSnapshot, &entry); bMore; bMore = ::Process32NextW(hSnapshot, &entry))
        if (entry.th32ProcessID == pid)
            exe = Gbk(entry.szExeFile);
    ::CloseHandle(hSnapshot);
    return LowerDllName(exe);
}

// The override key of a DLL name: without ".dll", any other name whole.
std::wstring OverrideKey(const std::string& name)
{
    std::string key = LowerDllName(name);
    if (key.size() > 4 && key.compare(key.size() - 4, 4, ".dll") == 0)
        key.resize(key.size() - 4);
    return Wide(key);
}

std::wstring AppDefaults(const char* exe)
{
    return L"Software\\Wine\\AppDefaults\\" + Wide(exe) + L"\\DllOverrides";
}

// One DLL's load order for one program, from the program's start on: Wine
// reads it from the registry when a process starts. Removed when the object
// goes. Windows has no such setting: there nothing is written, and the real
// loader's order is the one the program meets.
class LoadOrder
{
public:
    LoadOrder(const char* exe, const std::string& name, const wchar_t* order)
        : m_key(AppDefaults(exe)), m_value(OverrideKey(name))
    {
        if (!testbed::OnWine()) {
            m_bSet = true;
            return;
        }
        HKEY hKey = nullptr;
        if (::RegCreateKeyExW(HKEY_CURRENT_USER, m_key.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &hKey,
                              nullptr) != ERROR_SUCCESS)
            return;
        m_bSet = ::RegSetValueExW(hKey, m_value.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(order),
                                  static_cast<DWORD>((wcslen(order) + 1) * sizeof(WCHAR))) == ERROR_SUCCESS;
        ::RegCloseKey(hKey);
    }
    ~LoadOrder()
    {
        if (!testbed::OnWine())
            return;
        HKEY hKey = nullptr;
        if (::RegOpenKeyExW(HKEY_CURRENT_USER, m_key.c_str(), 0, KEY_SET_VALUE, &hKey) == ERROR_SUCCESS) {
            ::RegDeleteValueW(hKey, m_value.c_str());
            ::RegCloseKey(hKey);
        }
    }
    LoadOrder(const LoadOrder&) = delete;
    LoadOrder& operator=(const LoadOrder&) = delete;
    bool Set() const { return m_bSet; }

private:
    std::wstring m_key;
    std::wstring m_value;
    bool m_bSet = false;
};

// The planted DLL under one name beside the programs, and its mark; both
// gone when the object goes.
class Planted
{
public:
    explicit Planted(const std::string& name) : m_path(Stick() + "\\" + name)
    {
        m_bPlaced = ::CopyFileW(Wide(e2e::NativePath(PLANTED_DLL)).c_str(), Wide(m_path).c_str(), FALSE) != FALSE;
    }
    ~Planted()
    {
        ::DeleteFileW(Wide(m_path).c_str());
        ::DeleteFileW(Wide(m_path + ".mark").c_str());
    }
    Planted(const Planted&) = delete;
    Planted& operator=(const Planted&) = delete;
    bool Placed() const { return m_bPlaced; }
    bool Marked() const { return testfiles::Exists(m_path + ".mark"); }

private:
    std::string m_path;
    bool m_bPlaced = false;
};

// One run of a program on the stick.
class ProgramRun
{
public:
    ProgramRun() = default;
    ~ProgramRun()
    {
        if (m_hProcess) {
            if (::WaitForSingleObject(m_hProcess, 0) == WAIT_TIMEOUT)
                ::TerminateProcess(m_hProcess, 1);
            ::CloseHandle(m_hProcess);
        }
        if (m_hOut)
            ::CloseHandle(m_hOut);
    }
    ProgramRun(const ProgramRun&) = delete;
    ProgramRun& operator=(const ProgramRun&) = delete;

    // Started as Explorer would start it, in the stick's root; a window
    // program until its window is up and idle.
    bool Start(const ProgramFile& file)
    {
        m_file = &file;
        const std::string exe = Stick() + "\\" + file.exe;
        std::wstring cmd = Wide("\"" + exe + "\"" + Arguments());
        STARTUPINFOW si = {};
        si.cb = sizeof(si);
        BOOL bInherit = FALSE;
        if (file.program == Program::Check) {
            SECURITY_ATTRIBUTES sa = { sizeof(sa), nullptr, TRUE };
            m_hOut = ::CreateFileW(Wide(ReportPath()).c_str(), GENERIC_WRITE, FILE_SHARE_READ, &sa, CREATE_ALWAYS,
                                   FILE_ATTRIBUTE_NORMAL, nullptr);
            si.dwFlags = STARTF_USESTDHANDLES;
            si.hStdInput = ::GetStdHandle(STD_INPUT_HANDLE);
            si.hStdOutput = m_hOut;
            si.hStdError = m_hOut;
            bInherit = TRUE;
        }
        PROCESS_INFORMATION pi = {};
        if (!::CreateProcessW(Wide(exe).c_str(), &cmd[0], nullptr, nullptr, bInherit, 0, nullptr,
                              Wide(Stick()).c_str(), &si, &pi))
            return false;
        ::CloseHandle(pi.hThread);
        m_hProcess = pi.hProcess;
        m_pid = pi.dwProcessId;
        return file.program == Program::Check || FindWindow(m_pid);
    }

    // Started by the host's shell with Wine's trace of every DLL it loads
    // written to hostTrace; hostDone gets its exit status when it has ended.
    bool StartTraced(const ProgramFile& file, const std::string& hostTrace, const std::string& hostDone)
    {
        m_file = &file;
        m_hostDone = hostDone;
        ::DeleteFileW(Wide(e2e::NativePath(hostDone.c_str())).c_str());
        std::string args = Arguments();
        for (char& c : args)
            if (c == '"')
                c = '\'';
        const std::string script = "cd '" + HostStick() + "' && WINEDEBUG=+pid,+loaddll wine ./" + file.exe + args +
                                   " </dev/null >'" + HostReportPath() + "' 2>'" + hostTrace + "'; echo $? >'" +
                                   hostDone + ".tmp'; mv '" + hostDone + ".tmp' '" + hostDone + "'";
        if (!e2e::StartUnix("/bin/sh", "-c \"" + script + "\""))
            return false;
        if (file.program == Program::Check)
            return true;
        return FindWindow(0);
    }

    // Whether the program, started by the shell, has ended with status 0,
    // and for StickCheck whether it reported what it must.
    bool WaitTracedEnd(std::string& why)
    {
        std::string status;
        e2e::WaitFor([&] { return !(status = testfiles::ReadBytes(e2e::NativePath(m_hostDone.c_str()))).empty(); },
                     20000);
        if (m_file->program == Program::Check)
            return CheckReport(atoi(status.c_str()), why);
        if (status != "0\n") {
            why = "it ended with \"" + status + "\"";
            return false;
        }
        return true;
    }

    bool Do(Step step, std::string& why);

    HWND Window() const { return m_hWnd; }
    DWORD Pid() const { return m_pid; }

private:
    std::string Arguments() const
    {
        return m_file->program == Program::Viewer ? " \"" + Stick() + "\\page.txt\"" : std::string();
    }
    std::string ReportPath() const { return e2e::NativePath(HostReportPath().c_str()); }
    std::string HostReportPath() const
    {
        return m_file->program == Program::Check ? HostStick() + ".report" : std::string("/dev/null");
    }

    bool FindWindow(DWORD pid)
    {
        const char* title = m_file->program == Program::Launcher ? kLauncherTitle : kViewerTitle;
        e2e::WaitFor([&] {
            m_hWnd = e2e::FindTopWindow(pid, title);
            return m_hWnd != nullptr || (m_hProcess && ::WaitForSingleObject(m_hProcess, 0) == WAIT_OBJECT_0);
        }, 20000);
        if (!m_hWnd)
            return false;
        if (!m_hProcess) {
            ::GetWindowThreadProcessId(m_hWnd, &m_pid);
            m_hProcess = ::OpenProcess(SYNCHRONIZE | PROCESS_QUERY_INFORMATION, FALSE, m_pid);
        }
        ::WaitForInputIdle(m_hProcess, 5000);
        if (m_file->program == Program::Launcher)
            return e2e::WaitFor([&] { return e2e::WindowRect(::GetDlgItem(m_hWnd, 1007)).right -
                                             e2e::WindowRect(::GetDlgItem(m_hWnd, 1007)).left == 153; }, 5000);
        return true;
    }

    // Button k (0 at the top) reports a click, as the button itself does.
    void ClickButton(int k) const
    {
        HWND hButton = ::GetDlgItem(m_hWnd, 1000 + k);
        ::PostMessageW(m_hWnd, WM_COMMAND, MAKEWPARAM(1000 + k, BN_CLICKED), reinterpret_cast<LPARAM>(hButton));
    }

    // A click on button k, and the tool's log gets one line more.
    bool LaunchLogged(int k, const std::string& log, std::string& why) const
    {
        const size_t n = LogLines(log);
        ClickButton(k);
        if (!e2e::WaitFor([&] { return LogLines(log) > n; }, 15000)) {
            why = "nothing wrote " + log;
            return false;
        }
        return true;
    }

    // The box of the program with this caption: answered with nID.
    bool Answer(const char* caption, int nID, const char* text, std::string& why) const
    {
        e2e::DialogSeen box = e2e::WaitForDialog(m_pid, caption, 10000);
        if (!box.hWnd) {
            why = std::string("no box \"") + caption + "\"";
            return false;
        }
        if (text && box.text != text) {
            why = "the box says \"" + box.text + "\"";
            return false;
        }
        ::PostMessageW(box.hWnd, WM_COMMAND, nID, 0);
        return e2e::WaitFor([&] { return !::IsWindow(box.hWnd); }, 10000);
    }

    bool CheckReport(int nExit, std::string& why) const
    {
        std::string report = testfiles::ReadBytes(ReportPath());
        // Off code page 936 StickCheck writes a file in UTF-8 with its mark.
        std::wstring wide;
        if (report.compare(0, 3, "\xEF\xBB\xBF") == 0 &&
            WideFromUtf8(report.data() + 3, static_cast<int>(report.size() - 3), wide))
            report = Gbk(wide.c_str());
        // Findings on purpose: the buttons it leaves unconfigured.
        if (nExit != 1 || report.find("打开快捷方式 " + Tools() + "\\LinkTarget.lnk") == std::string::npos ||
            report.find(Tools() + "\\LinkTarget.exe") == std::string::npos) {
            why = "exit status " + std::to_string(nExit) + ", report:\n" + report;
            return false;
        }
        return true;
    }

    const ProgramFile* m_file = nullptr;
    HANDLE m_hProcess = nullptr;
    HANDLE m_hOut = nullptr;
    DWORD m_pid = 0;
    HWND m_hWnd = nullptr;
    std::string m_hostDone;
};

bool ProgramRun::Do(Step step, std::string& why)
{
    bool bDone = false;
    switch (step) {
    case Step::Start:
        return true;
    case Step::About:
        ::PostMessageW(m_hWnd, WM_SYSCOMMAND, 16, 0);
        bDone = Answer(kAboutTitle, IDOK, nullptr, why);
        break;
    case Step::Program:
        // The tool imports a DLL from its own folder and loads another there by name.
        bDone = LaunchLogged(0, Tools() + "\\DllTool.exe.log", why);
        if (bDone && LastLogLine(Tools() + "\\DllTool.exe.log") != "static=1 dynamic=1") {
            why = "the tool did not find its own DLLs: " + LastLogLine(Tools() + "\\DllTool.exe.log");
            bDone = false;
        }
        break;
    case Step::Shortcut:
        bDone = LaunchLogged(1, Tools() + "\\LinkTarget.exe.log", why);
        break;
    case Step::Document:
        bDone = LaunchLogged(2, Tools() + "\\DocOpener.exe.log", why);
        break;
    case Step::Script:
        bDone = LaunchLogged(3, Tools() + "\\script.log", why);
        break;
    case Step::Folder: {
        // Wine's shell shows a folder in a file browser of its own, a new
        // process; it stays until it is ended.
        const std::vector<DWORD> before = e2e::ChildProcesses(m_pid);
        DWORD browser = 0;
        ClickButton(6);
        e2e::WaitFor([&] {
            for (DWORD pid : e2e::ChildProcesses(m_pid))
                if (std::find(before.begin(), before.end(), pid) == before.end() && ExeOf(pid) == "explorer.exe")
                    browser = pid;
            return browser != 0;
        }, 15000);
        if (HANDLE hBrowser = browser ? ::OpenProcess(PROCESS_TERMINATE, FALSE, browser) : nullptr) {
            ::TerminateProcess(hBrowser, 0);
            ::CloseHandle(hBrowser);
        }
        bDone = browser != 0;
        if (!bDone && !testbed::OnWine()) {
            // Windows' Explorer shows it in a window of the running shell.
            HWND hFolder = nullptr;
            bDone = e2e::WaitFor([&] {
                for (const wchar_t* cls : { L"CabinetWClass", L"ExploreWClass" })
                    if ((hFolder = ::FindWindowW(cls, Wide("个人空间").c_str())) != nullptr)
                        return true;
                return false;
            }, 5000);
            if (hFolder)
                ::PostMessageW(hFolder, WM_CLOSE, 0, 0);
        }
        if (!bDone)
            why = "no file browser came";
        break;
    }
    case Step::ErrorBox:
        ClickButton(7);
        bDone = Answer("错误", IDOK, kNotFound, why);
        break;
    case Step::Link: {
        // The label takes the pointer's place: a real click on the link's first letters.
        ::SetForegroundWindow(m_hWnd);
        e2e::Click(POINT{ e2e::ClientOrigin(m_hWnd).x + 6, e2e::ClientOrigin(m_hWnd).y + 6 });
        const std::string log = Tools() + "\\Linked.exe.log";
        bDone = e2e::WaitFor([&] { return LogLines(log) > 0; }, 15000);
        if (bDone)
            ::DeleteFileW(Wide(log).c_str());
        else
            why = "the link started nothing";
        break;
    }
    case Step::Report: {
        DWORD nExit = 0;
        if (::WaitForSingleObject(m_hProcess, 20000) != WAIT_OBJECT_0 || !::GetExitCodeProcess(m_hProcess, &nExit)) {
            why = "it did not end";
            return false;
        }
        return CheckReport(static_cast<int>(nExit), why);
    }
    case Step::Quit:
        // The launcher asks first; MarkupView closes.
        ::PostMessageW(m_hWnd, WM_CLOSE, 0, 0);
        if (m_file->program == Program::Launcher && !Answer("提示", IDYES, nullptr, why))
            return false;
        if (!m_hostDone.empty())
            return WaitTracedEnd(why);
        DWORD nExit = 1;
        if (::WaitForSingleObject(m_hProcess, 10000) != WAIT_OBJECT_0 || !::GetExitCodeProcess(m_hProcess, &nExit) ||
            nExit != 0) {
            why = "it did not end well (" + std::to_string(nExit) + ")";
            return false;
        }
        return true;
    }
    // Idle again: what the step had the program load is loaded.
    if (bDone)
        ::WaitForInputIdle(m_hProcess, 5000);
    if (!bDone && why.empty())
        why = "it did not happen";
    return bDone;
}

// The names of the DLLs one process loaded, from Wine's trace, each with the
// step of the scenario in which it first came.
std::map<std::string, Step> LoadsOf(const std::string& trace, const char* exe,
                                    const std::vector<std::pair<size_t, Step>>& stepEnds)
{
    std::map<std::string, Step> loads;
    const std::string exeLoaded = "\\\\" + LowerDllName(exe) + "\" at ";
    std::string pid;
    size_t lineStart = 0;
    while (lineStart < trace.size()) {
        size_t lineEnd = trace.find('\n', lineStart);
        if (lineEnd == std::string::npos)
            lineEnd = trace.size();
        const std::string line = trace.substr(lineStart, lineEnd - lineStart);
        const size_t pos = lineStart;
        lineStart = lineEnd + 1;
        static const char kLoaded[] = ":trace:loaddll:build_module Loaded L\"";
        const size_t loaded = line.find(kLoaded);
        if (loaded == std::string::npos)
            continue;
        if (pid.empty() && LowerDllName(line).find(exeLoaded) != std::string::npos)
            pid = line.substr(0, line.find(':') + 1);
        if (pid.empty() || line.compare(0, pid.size(), pid) != 0)
            continue;
        const size_t nameEnd = line.find('"', loaded + strlen(kLoaded));
        const size_t nameStart = line.rfind('\\', nameEnd);
        if (nameEnd == std::string::npos || nameStart == std::string::npos)
            continue;
        const std::string name = LowerDllName(line.substr(nameStart + 1, nameEnd - nameStart - 1));
        Step step = stepEnds.back().second;
        for (const auto& end : stepEnds)
            if (pos < end.first) {
                step = end.second;
                break;
            }
        loads.emplace(name, step);
    }
    return loads;
}

bool Skipped(const std::string& name, const char* exe)
{
    if (name == LowerDllName(exe) || AlwaysFromSystemFolder(name))
        return true;
    if (!testbed::OnWine())
        return false;
    for (const char* own : kWineOwnImports)
        if (name == own)
            return true;
    return false;
}

DWORD FileSize(const std::string& path)
{
    WIN32_FILE_ATTRIBUTE_DATA data = {};
    return ::GetFileAttributesExW(Wide(path).c_str(), GetFileExInfoStandard, &data) ? data.nFileSizeLow : 0;
}

class PlantedDlls : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        if (testbed::HasLinuxSide()) {
            const std::string host = HostStick();
            const std::string done = host + ".made";
            const std::string made = e2e::RunUnix(
                "/bin/sh", "-c \"rm -rf '" + host + "' && mkdir -p '" + host + "' && cp -a '" PLANTED_DEMO_DIR
                           "/.' '" + host + "/' && echo ok >'" + done + "'\"", done, 30000);
            ::DeleteFileW(Wide(e2e::NativePath(done.c_str())).c_str());
            ASSERT_EQ("ok\n", made);
        } else {
            testfiles::RemoveTree(Stick());
            ASSERT_TRUE(CopyTree(e2e::NativePath(PLANTED_DEMO_DIR), Stick()));
        }
        for (const ProgramFile& file : kPrograms)
            ASSERT_TRUE(Copy(file.hostPath, Stick() + "\\" + file.exe));
        ASSERT_TRUE(testfiles::MakeDirs(Tools()));
        ASSERT_TRUE(Copy(PLANTED_DLL_TOOL_EXE, Tools() + "\\DllTool.exe"));
        ASSERT_TRUE(Copy(PLANTED_DLL, Tools() + "\\planted.dll"));
        ASSERT_TRUE(Copy(PLANTED_DLL, Tools() + "\\tool_plugin.dll"));
        for (const char* marker : { "LinkTarget.exe", "DocOpener.exe", "Linked.exe" })
            ASSERT_TRUE(Copy(PLANTED_MARKER_EXE, Tools() + "\\" + marker));
        ASSERT_TRUE(testfiles::MakeShortcut(Tools() + "\\LinkTarget.lnk", Tools() + "\\LinkTarget.exe", ""));
        ASSERT_TRUE(testfiles::WriteBytes(Tools() + "\\note.velmoradoc", "a document\r\n"));
        ASSERT_TRUE(testfiles::WriteBytes(Tools() + "\\script.bat", "@echo ran>>\"%~dp0script.log\"\r\n"));
        ASSERT_TRUE(testfiles::WriteBytes(
            Stick() + "\\" + kToolFolder + "\\setup.ini",
            "[Tools_1]\r\nPath=驱动和软件\\tools\\DllTool.exe\r\n"
            "[Tools_2]\r\nPath=驱动和软件\\tools\\LinkTarget.lnk\r\n"
            "[Tools_3]\r\nPath=驱动和软件\\tools\\note.velmoradoc\r\n"
            "[Tools_4]\r\nPath=驱动和软件\\tools\\script.bat\r\n"
            "[Tools_7]\r\nPath=驱动和软件\\个人空间\r\n"));
        ASSERT_TRUE(testfiles::WriteBytes(Stick() + "\\page.txt", "<A HREF=\"" + Tools() +
                                                                      "\\Linked.exe\">LINK LINK LINK LINK</A>"));
        // A document type whose program is a tool on the stick (Wine reads
        // the types of HKEY_CLASSES_ROOT only, not the user's own; Windows
        // reads the user's too, see SetClassValue).
        ASSERT_TRUE(SetClassValue(L".velmoradoc", L"VelmoraPlanted.Document"));
        ASSERT_TRUE(SetClassValue(L"VelmoraPlanted.Document\\shell\\open\\command",
                                  Wide("\"" + Tools() + "\\DocOpener.exe\" \"%1\"")));
    }

    static void TearDownTestSuite()
    {
        for (const wchar_t* key : { L"VelmoraPlanted.Document\\shell\\open\\command", L"VelmoraPlanted.Document\\shell\\open",
                                    L"VelmoraPlanted.Document\\shell", L"VelmoraPlanted.Document", L".velmoradoc" })
            if (ClassesRoot())
                ::RegDeleteKeyW(ClassesRoot(), key);
        for (const ProgramFile& file : kPrograms) {
            ::RegDeleteKeyW(HKEY_CURRENT_USER, AppDefaults(file.exe).c_str());
            ::RegDeleteKeyW(HKEY_CURRENT_USER, (L"Software\\Wine\\AppDefaults\\" + Wide(file.exe)).c_str());
        }
        testfiles::RemoveTree(Stick());
        ::DeleteFileW(Wide(e2e::NativePath((HostStick() + ".report").c_str())).c_str());
    }

    // The folder from and all below it, as to (made first).
    static bool CopyTree(const std::string& from, const std::string& to)
    {
        if (!testfiles::MakeDirs(to))
            return false;
        WIN32_FIND_DATAW fd = {};
        HANDLE hFind = ::FindFirstFileW(Wide(from + "\\*").c_str(), &fd);
        if (hFind == INVALID_HANDLE_VALUE)
            return false;
        bool bOk = true;
        do {
            const std::string name = Gbk(fd.cFileName);
            if (name == "." || name == "..")
                continue;
            if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                bOk = CopyTree(from + "\\" + name, to + "\\" + name) && bOk;
            else
                bOk = ::CopyFileW(Wide(from + "\\" + name).c_str(), Wide(to + "\\" + name).c_str(), FALSE) && bOk;
        } while (::FindNextFileW(hFind, &fd));
        ::FindClose(hFind);
        return bOk;
    }

    static bool Copy(const char* hostPath, const std::string& to)
    {
        return ::CopyFileW(Wide(e2e::NativePath(hostPath)).c_str(), Wide(to).c_str(), FALSE) != FALSE;
    }

    // Where the document type goes. Under Wine, the prefix's (the test
    // command's own). On a tester's Windows, HKEY_CLASSES_ROOT's new keys
    // would go to the machine's part, which only an administrator may
    // change and which would keep them if the runner's time limit ended
    // the test: there they go to the user's part as volatile keys, which
    // the shell reads as well and which no sign-in outlives.
    static HKEY ClassesRoot()
    {
        static const HKEY hRoot = [] {
            HKEY hKey = nullptr;
            if (testbed::OnWine())
                return HKEY_CLASSES_ROOT;
            if (::RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\Classes", 0, KEY_CREATE_SUB_KEY, &hKey) !=
                ERROR_SUCCESS)
                return HKEY(nullptr);
            return hKey;
        }();
        return hRoot;
    }

    static bool SetClassValue(const std::wstring& key, const std::wstring& value)
    {
        HKEY hKey = nullptr;
        const DWORD options = testbed::OnWine() ? 0 : REG_OPTION_VOLATILE;
        if (!ClassesRoot() || ::RegCreateKeyExW(ClassesRoot(), key.c_str(), 0, nullptr, options, KEY_SET_VALUE,
                                                nullptr, &hKey, nullptr) != ERROR_SUCCESS)
            return false;
        const bool bSet = ::RegSetValueExW(hKey, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                                           static_cast<DWORD>((value.size() + 1) * sizeof(WCHAR))) == ERROR_SUCCESS;
        ::RegCloseKey(hKey);
        return bSet;
    }

    // The program's scenario under the trace: every step must do what it
    // does. Gives the DLLs the process loaded, with their first step.
    static std::map<std::string, Step> Trace(const ProgramFile& file)
    {
        if (!testbed::HasLinuxSide())
            return Seen(file);
        const std::string hostTrace = HostStick() + "." + file.exe + ".trace";
        const std::string trace = e2e::NativePath(hostTrace.c_str());
        std::vector<std::pair<size_t, Step>> stepEnds;
        {
            ProgramRun run;
            EXPECT_TRUE(run.StartTraced(file, hostTrace, HostStick() + ".done")) << file.exe << " did not start";
            for (Step step : Scenario(file.program)) {
                std::string why;
                EXPECT_TRUE(step == Step::Report ? run.WaitTracedEnd(why) : run.Do(step, why))
                    << file.exe << ", " << StepName(step) << ": " << why;
                stepEnds.emplace_back(FileSize(trace), step);
            }
        }
        const std::map<std::string, Step> loads = LoadsOf(testfiles::ReadBytes(trace), file.exe, stepEnds);
        ::DeleteFileW(Wide(trace).c_str());
        ::DeleteFileW(Wide(e2e::NativePath((HostStick() + ".done").c_str())).c_str());
        return loads;
    }

    // Without the trace (the kit on Windows): the program's scenario, and the
    // modules its process holds after each step, each with the first step
    // after which it was there. StickCheck ends on its own, so its names are
    // its imports.
    static std::map<std::string, Step> Seen(const ProgramFile& file)
    {
        std::map<std::string, Step> loads;
        ProgramRun run;
        EXPECT_TRUE(run.Start(file)) << file.exe << " did not start";
        for (Step step : Scenario(file.program)) {
            if (step == Step::Quit || step == Step::Report)
                for (const std::string& name : ModulesOf(run.Pid()))
                    loads.emplace(name, step == Step::Quit ? Step::Start : step);
            std::string why;
            EXPECT_TRUE(run.Do(step, why)) << file.exe << ", " << StepName(step) << ": " << why;
            if (step != Step::Quit && step != Step::Report)
                for (const std::string& name : ModulesOf(run.Pid()))
                    loads.emplace(name, step);
        }
        if (file.program == Program::Check)
            loads.emplace("kernel32.dll", Step::Report);
        return loads;
    }

    static std::vector<std::string> ModulesOf(DWORD pid)
    {
        std::vector<std::string> names;
        HANDLE hSnapshot = ::CreateToolhelp32Snapshot(TH32CS_SNAPMODULE, pid);
        if (hSnapshot == INVALID_HANDLE_VALUE)
            return names;
        MODULEENTRY32W entry = {};
        entry.dwSize = sizeof(entry);
        for (BOOL bMore = ::Module32FirstW(hSnapshot, &entry); bMore; bMore = ::Module32NextW(hSnapshot, &entry))
            names.push_back(LowerDllName(Gbk(entry.szModule)));
        ::CloseHandle(hSnapshot);
        return names;
    }

    // A planted name the loader took, on a Windows that reads no load
    // configuration: reported, not failed.
    static bool LoadConfigurationHonoured()
    {
        if (testbed::OnWine())
            return true;
        OSVERSIONINFOEXW v = {};
        v.dwOSVersionInfoSize = sizeof(v);
        typedef LONG(WINAPI * RtlGetVersionFn)(OSVERSIONINFOEXW*);
        HMODULE hNtdll = ::GetModuleHandleW(L"ntdll.dll");
        FARPROC pfn = hNtdll ? ::GetProcAddress(hNtdll, "RtlGetVersion") : nullptr;
        if (!pfn || reinterpret_cast<RtlGetVersionFn>(reinterpret_cast<void (*)()>(pfn))(&v) != 0)
            return false;
        return v.dwMajorVersion >= 10;
    }

    // The program with the DLL planted under name, native-first, through
    // step: no mark, and every step done.
    static void ExpectNotLoaded(const ProgramFile& file, const std::string& name, Step step)
    {
        SCOPED_TRACE(std::string(file.exe) + " with " + name + " beside it, " + StepName(step));
        Planted planted(name);
        LoadOrder order(file.exe, name, L"native,builtin");
        ASSERT_TRUE(planted.Placed());
        ASSERT_TRUE(order.Set());
        std::vector<Step> steps = { Step::Start };
        if (step != Step::Start && step != Step::Quit)
            steps.push_back(step);
        if (file.program != Program::Check)
            steps.push_back(Step::Quit);
        else
            steps = { Step::Report };
        ProgramRun run;
        ASSERT_TRUE(run.Start(file)) << "it did not start";
        for (Step s : steps) {
            std::string why;
            EXPECT_TRUE(run.Do(s, why)) << StepName(s) << ": " << why;
        }
        if (planted.Marked() && !LoadConfigurationHonoured()) {
            printf("[   SEEN   ] %s took %s from beside it (%s): this Windows reads no load configuration\n",
                   file.exe, name.c_str(), StepName(step));
            return;
        }
        EXPECT_FALSE(planted.Marked()) << name << " beside the program was loaded into it";
    }

    // Every name the program imports or loads, in turn, but the skipped ones.
    static void ExpectNoneLoaded(const ProgramFile& file, std::initializer_list<const char*> mustPlant)
    {
        std::map<std::string, Step> loads = Trace(file);
        ASSERT_FALSE(loads.empty()) << "the trace of " << file.exe << " names no DLL";
        PeImage image(e2e::NativePath(file.hostPath));
        for (const std::string& dll : image.ImportedDlls())
            loads.emplace(LowerDllName(dll), Step::Start);
        std::string planted;
        for (const auto& load : loads)
            if (!Skipped(load.first, file.exe))
                planted += " " + load.first + " (" + StepName(load.second) + ")";
        for (const char* name : mustPlant)
            EXPECT_NE(planted.find(" " + std::string(name) + " "), std::string::npos)
                << name << " is not among the names planted:" << planted;
        printf("[ planted  ] %s:%s\n", file.exe, planted.c_str());
        printf("[   SEEN   ] %s, planted one at a time under the names it %s:%s\n", file.exe,
               testbed::HasLinuxSide() ? "imports or Wine's trace showed" : "imports or its process held",
               planted.c_str());
        for (const auto& load : loads)
            if (!Skipped(load.first, file.exe))
                ExpectNotLoaded(file, load.first, load.second);
    }
};

TEST_F(PlantedDlls, TheLauncherLoadsNoneAndTheToolItStartsStillFindsItsOwn)
{
    // The two that Windows took from beside the launcher before.
    ExpectNoneLoaded(kPrograms[0], { "comctl32.dll", "uxtheme.dll" });
}

TEST_F(PlantedDlls, MarkupViewLoadsNoneWhileItFollowsALink)
{
    ExpectNoneLoaded(kPrograms[1], { "comctl32.dll", "uxtheme.dll" });
}

TEST_F(PlantedDlls, StickCheckLoadsNoneWhileItReadsAShortcut)
{
    ExpectNoneLoaded(kPrograms[2], {});
}

// Without the common controls (the file refused), the launcher still shows
// its window and buttons, each button shows its hover frame and starts its
// tool; only the tooltips are missing.
TEST_F(PlantedDlls, WithoutTheCommonControlsTheLauncherStillShowsItsButtonsAndStartsTools)
{
    TESTBED_NEEDS_WINE("a system DLL refused to one program is a load order of Wine's");
    LoadOrder order("Velmora.exe", "comctl32.dll", L"");
    ASSERT_TRUE(order.Set());
    e2e::MoveTo(POINT{ 5, 5 });
    ProgramRun run;
    ASSERT_TRUE(run.Start(kPrograms[0]));
    EXPECT_TRUE(HasModule(run.Pid(), "user32.dll"));
    EXPECT_FALSE(HasModule(run.Pid(), "comctl32.dll"));
    const POINT origin = e2e::ClientOrigin(run.Window());
    auto shows = [&](int k, int frame) {
        const e2e::Image strip = e2e::LoadBitmapImage(137 - k);
        const e2e::Image face = e2e::CaptureScreen(RECT{ origin.x, origin.y + 91 + 30 * k, origin.x + 153,
                                                         origin.y + 121 + 30 * k });
        return e2e::CountDifferences(face, 0, 0, strip, 153 * frame, 0, 153, 30) == 0;
    };
    for (int k = 0; k < 8; ++k)
        EXPECT_TRUE(e2e::WaitFor([&] { return shows(k, 0); }, 5000)) << "button " << k + 1;
    e2e::MoveTo(POINT{ origin.x + 76, origin.y + 91 + 15 });
    EXPECT_TRUE(e2e::WaitFor([&] { return shows(0, 1); }, 5000)) << "no hover frame";
    e2e::MoveTo(POINT{ 5, 5 });
    EXPECT_TRUE(e2e::WaitFor([&] { return shows(0, 0); }, 5000)) << "the hover frame stayed";
    for (Step step : { Step::Program, Step::Quit }) {
        std::string why;
        EXPECT_TRUE(run.Do(step, why)) << StepName(step) << ": " << why;
    }
}

} // namespace
