// RunTests: the runner of the test kit (tools/make-test-kit.py). Started by a
// double-click in the unpacked kit on any Windows from XP SP3 on, it runs
// every test executable beside it (test_*.exe, in name order), each with a
// time limit and in a job object of its own, so that a test that crashes or
// hangs is ended with everything it started and the next one runs. Then it
// writes report.txt beside itself: the machine's facts (Windows version,
// edition, bitness, code pages, screen scale), each test's result with the
// reasons of its failed and skipped cases, what the checks of Windows saw
// (the lines a test prints as "[   SEEN   ] ..."), and a summary line. The report
// goes to the console too, and a console window that only the runner uses
// waits for a key before it closes. All that each test printed is kept in
// output\NAME.txt.
//
// Usage: RunTests.exe [--time-limit SECONDS] [TEST-NAME...]
//        (600 seconds a test by default; names pick some of the tests)
#include "framework/win32.h"
#include "framework/system_library.h"
#include "programs/stick_check/console_out.h"

#include <stdio.h>
#include <stdlib.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// ---- Text: the report is UTF-8, what the system hands back is UTF-16 ----

std::string Utf8(const std::wstring& text)
{
    if (text.empty())
        return std::string();
    int n = ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr,
                                  nullptr);
    std::string out(n > 0 ? n : 0, '\0');
    if (n > 0)
        ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), &out[0], n, nullptr, nullptr);
    return out;
}

std::wstring WideFrom(UINT codePage, const std::string& bytes)
{
    if (bytes.empty())
        return std::wstring();
    int n = ::MultiByteToWideChar(codePage, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
    if (n <= 0)
        return std::wstring();
    std::wstring out(n, L'\0');
    ::MultiByteToWideChar(codePage, 0, bytes.data(), static_cast<int>(bytes.size()), &out[0], n);
    return out;
}

// The tests print their own texts in GBK whatever the machine (the program's
// code page); a machine without that table gets them through its own.
std::string Utf8FromTestOutput(const std::string& bytes)
{
    std::wstring wide = WideFrom(936, bytes);
    if (wide.empty() && !bytes.empty())
        wide = WideFrom(CP_ACP, bytes);
    return Utf8(wide);
}

std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Format(const char* format, ...)
{
    char buf[1024];
    va_list args;
    va_start(args, format);
    int n = _vsnprintf(buf, sizeof(buf) - 1, format, args);
    va_end(args);
    buf[sizeof(buf) - 1] = '\0';
    return n < 0 ? std::string(buf) : std::string(buf, std::min<size_t>(n, sizeof(buf) - 1));
}

std::wstring OwnFolder()
{
    WCHAR sz[MAX_PATH + 1] = {};
    DWORD n = ::GetModuleFileNameW(nullptr, sz, MAX_PATH);
    if (n == 0 || n >= MAX_PATH)
        return L".";
    std::wstring path(sz, n);
    return path.substr(0, path.find_last_of(L'\\'));
}

// ---- The machine ----

typedef LONG(WINAPI* RtlGetVersionFn)(OSVERSIONINFOEXW*);
typedef const char*(CDECL* WineGetVersionFn)();
typedef BOOL(WINAPI* GetProductInfoFn)(DWORD, DWORD, DWORD, DWORD, DWORD*);
typedef BOOL(WINAPI* IsWow64ProcessFn)(HANDLE, BOOL*);

// A value of HKLM\SOFTWARE\Microsoft\Windows NT\CurrentVersion, from the
// 64-bit view on a 64-bit Windows; "" when there is none.
std::string CurrentVersionValue(const wchar_t* name, bool bWow64)
{
    HKEY hKey = nullptr;
    REGSAM access = KEY_QUERY_VALUE | (bWow64 ? KEY_WOW64_64KEY : 0);
    if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion", 0, access,
                        &hKey) != ERROR_SUCCESS)
        return std::string();
    std::string result;
    BYTE data[512] = {};
    DWORD type = 0, size = sizeof(data) - sizeof(WCHAR);  // room for a terminator the value may lack
    if (::RegQueryValueExW(hKey, name, nullptr, &type, data, &size) == ERROR_SUCCESS) {
        if (type == REG_SZ || type == REG_EXPAND_SZ) {
            std::wstring text(reinterpret_cast<const WCHAR*>(data), size / sizeof(WCHAR));
            size_t nul = text.find(L'\0');
            if (nul != std::wstring::npos)
                text.resize(nul);
            result = Utf8(text);
        } else if (type == REG_DWORD && size == sizeof(DWORD)) {
            result = Format("%lu", *reinterpret_cast<const DWORD*>(data));
        }
    }
    ::RegCloseKey(hKey);
    return result;
}

const char* ProductName(DWORD type)
{
    struct Known { DWORD type; const char* name; };
    static const Known known[] = {
        {0x01, "Ultimate"}, {0x02, "Home Basic"}, {0x03, "Home Premium"}, {0x04, "Enterprise"},
        {0x06, "Business"}, {0x07, "Server Standard"}, {0x0B, "Starter"}, {0x30, "Professional"},
        {0x31, "Professional N"}, {0x1B, "Enterprise N"}, {0x48, "Enterprise Evaluation"},
        {0x62, "Home N"}, {0x63, "Home China"}, {0x64, "Home Single Language"}, {0x65, "Home"},
        {0x79, "Education"}, {0x7A, "Education N"}, {0x7D, "Enterprise LTSB/LTSC"},
        {0xA1, "Pro for Workstations"}, {0xA4, "Pro Education"},
    };
    for (const Known& k : known)
        if (k.type == type)
            return k.name;
    return nullptr;
}

struct Machine {
    std::vector<std::string> lines;  // "Name: value"
    std::string wine;                // Wine's version, "" on Windows
};

Machine SeeMachine()
{
    Machine m;
    HMODULE hNtdll = ::GetModuleHandleW(L"ntdll.dll");
    HMODULE hKernel = ::GetModuleHandleW(L"kernel32.dll");
    // GetVersionEx tells a program without a manifest naming Windows 8.1 and
    // later that it runs on 8 (6.2); the kernel's own call tells the truth.
    OSVERSIONINFOEXW v = {};
    v.dwOSVersionInfoSize = sizeof(v);
    auto rtlGetVersion = ProcAddress<RtlGetVersionFn>(hNtdll, "RtlGetVersion");
    if (!rtlGetVersion || rtlGetVersion(&v) != 0) {
        v.dwOSVersionInfoSize = sizeof(OSVERSIONINFOEXW);
        ::GetVersionExW(reinterpret_cast<OSVERSIONINFOW*>(&v));
    }
    auto wineGetVersion = ProcAddress<WineGetVersionFn>(hNtdll, "wine_get_version");
    if (wineGetVersion && wineGetVersion())
        m.wine = wineGetVersion();

    BOOL bWow64 = FALSE;
    auto isWow64 = ProcAddress<IsWow64ProcessFn>(hKernel, "IsWow64Process");
    if (isWow64 && !isWow64(::GetCurrentProcess(), &bWow64))
        bWow64 = FALSE;

    std::string version = Format("%lu.%lu build %lu", v.dwMajorVersion, v.dwMinorVersion, v.dwBuildNumber);
    std::string csd = Utf8(v.szCSDVersion);
    if (!csd.empty())
        version += " " + csd;
    std::string ubr = CurrentVersionValue(L"UBR", bWow64 != FALSE);
    if (!ubr.empty())
        version += "." + ubr;
    if (v.dwMajorVersion == 10 && v.dwBuildNumber >= 22000)
        version += " (Windows 11: its registry still names it Windows 10)";
    m.lines.push_back("Windows version: " + version + " (RtlGetVersion)");
    m.lines.push_back("Platform: " + (m.wine.empty() ? std::string("Windows")
                                                     : "Wine " + m.wine + " (not Windows: what only Windows "
                                                                          "can tell is not known from this report)"));
    std::string product = CurrentVersionValue(L"ProductName", bWow64 != FALSE);
    std::string editionId = CurrentVersionValue(L"EditionID", bWow64 != FALSE);
    std::string display = CurrentVersionValue(L"DisplayVersion", bWow64 != FALSE);
    if (display.empty())
        display = CurrentVersionValue(L"ReleaseId", bWow64 != FALSE);
    std::string edition = product.empty() ? std::string("(no ProductName)") : product;
    if (!editionId.empty())
        edition += ", EditionID " + editionId;
    if (!display.empty())
        edition += ", release " + display;
    auto getProductInfo = ProcAddress<GetProductInfoFn>(hKernel, "GetProductInfo");
    DWORD type = 0;
    if (getProductInfo && getProductInfo(v.dwMajorVersion, v.dwMinorVersion, v.wServicePackMajor,
                                         v.wServicePackMinor, &type)) {
        const char* name = ProductName(type);
        edition += Format(", product type 0x%lX", type) + (name ? std::string(" (") + name + ")" : std::string());
    } else {
        edition += ", no GetProductInfo (before Vista)";
    }
    m.lines.push_back("Edition: " + edition);
    m.lines.push_back(bWow64 ? "Bitness: 64-bit Windows (the 32-bit programs run under WoW64)"
                             : "Bitness: 32-bit Windows");
    m.lines.push_back(Format("Code pages: ANSI %u, OEM %u", ::GetACP(), ::GetOEMCP()));
    m.lines.push_back(Format("Languages: user locale 0x%04lX, system locale 0x%04lX, user interface 0x%04X",
                             ::GetUserDefaultLCID(), ::GetSystemDefaultLCID(), ::GetUserDefaultUILanguage()));

    // The programs are not DPI-aware. XP, Vista and 7 hand them the real DPI;
    // 8.1 and later give them 96 on a screen of the logical size and stretch
    // the window: the physical size then differs from the one they see.
    HDC hdc = ::GetDC(nullptr);
    int dpi = ::GetDeviceCaps(hdc, LOGPIXELSY);
    int seenWidth = ::GetDeviceCaps(hdc, HORZRES), seenHeight = ::GetDeviceCaps(hdc, VERTRES);
    int realWidth = ::GetDeviceCaps(hdc, DESKTOPHORZRES), realHeight = ::GetDeviceCaps(hdc, DESKTOPVERTRES);
    ::ReleaseDC(nullptr, hdc);
    std::string scale = Format("DPI: %d (%d%% of 96) as the programs see it; screen %dx%d", dpi,
                               dpi > 0 ? (dpi * 100 + 48) / 96 : 0, seenWidth, seenHeight);
    if (realWidth > 0 && seenWidth > 0 && realWidth != seenWidth)
        scale += Format(", physically %dx%d: Windows stretches these programs by %d%%, and the tests that "
                        "compare pixels may read the screen resampled (run the kit once more at 100%% for them)",
                        realWidth, realHeight, (realWidth * 100 + seenWidth / 2) / seenWidth);
    else
        scale += ", not stretched by Windows";
    m.lines.push_back(scale);

    // A user who has Windows underline the access keys sees the keyboard
    // cues in every window from its start; the tests of windows that start
    // without them (a focus mark shown only once the keyboard is used) then
    // fail for that reason alone.
    BOOL bCues = FALSE;
    if (::SystemParametersInfoW(SPI_GETKEYBOARDCUES, 0, &bCues, 0))
        m.lines.push_back(bCues ? "Keyboard cues: always shown (the user's setting to underline access keys): the "
                                  "tests that expect a window to start without them fail here for that reason"
                                : "Keyboard cues: shown once the keyboard is used (Windows' default)");
    return m;
}

// ---- One test executable ----

enum Outcome { PASSED, FAILED, CRASHED, TIMED_OUT, SKIPPED };

struct Case {
    std::string name;
    std::string result;  // "OK", "FAILED", "SKIPPED"
    std::vector<std::string> lines;  // what it printed between its start and its result
};

struct TestRun {
    std::wstring file;
    std::string name;  // in UTF-8
    Outcome outcome = FAILED;
    std::string why;   // one line
    std::vector<Case> cases;
    std::string running;  // the case that had started and not ended
    std::vector<std::string> tail;  // its last lines, for a test that ended abnormally
    std::vector<std::string> seen;  // what a check of Windows reports it saw ("[   SEEN   ] " lines)
    double seconds = 0;
    bool finished = false;  // gtest printed its closing line
    bool bShowTail = false;  // the report shows its last lines
};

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

// Reads GoogleTest's own lines: "[ RUN      ] A.B" starts a case, and
// "[       OK ] A.B", "[  FAILED  ] A.B" or "[  SKIPPED ] A.B" right after
// its output ends it (the lists of the closing summary name no running case).
void ReadGtestOutput(TestRun& run, const std::string& output)
{
    static const std::string kRun = "[ RUN      ] ", kOk = "[       OK ] ", kFailed = "[  FAILED  ] ",
                             kSkipped = "[  SKIPPED ] ", kEnd = "[==========] ";
    Case current;
    bool bIn = false;
    std::vector<std::string> lines = SplitLines(output);
    for (const std::string& line : lines) {
        static const std::string kSeen = "[   SEEN   ] ";
        if (line.compare(0, kSeen.size(), kSeen) == 0)
            run.seen.push_back(line.substr(kSeen.size()));
        auto ends = [&](const std::string& mark) {
            return bIn && line.compare(0, mark.size(), mark) == 0 &&
                   line.compare(mark.size(), current.name.size(), current.name) == 0 &&
                   (line.size() == mark.size() + current.name.size() ||
                    line[mark.size() + current.name.size()] == ' ');
        };
        if (line.compare(0, kRun.size(), kRun) == 0) {
            current = Case();
            current.name = line.substr(kRun.size());
            bIn = true;
        } else if (ends(kOk) || ends(kFailed) || ends(kSkipped)) {
            current.result = ends(kOk) ? "OK" : ends(kFailed) ? "FAILED" : "SKIPPED";
            run.cases.push_back(current);
            bIn = false;
        } else if (bIn) {
            current.lines.push_back(line);
        } else if (line.compare(0, kEnd.size(), kEnd) == 0 && line.find(" ran.") != std::string::npos) {
            run.finished = true;
        }
    }
    if (bIn)
        run.running = current.name;
    size_t from = lines.size() > 25 ? lines.size() - 25 : 0;
    run.tail.assign(lines.begin() + from, lines.end());
}

// What the test said about a skipped case: the lines after GoogleTest's
// "file:line: Skipped" of GTEST_SKIP.
std::string SkipReason(const Case& c)
{
    std::string reason;
    bool bAfter = false;
    for (const std::string& line : c.lines) {
        if (!bAfter) {
            bAfter = line.size() >= 9 && line.compare(line.size() - 9, 9, ": Skipped") == 0;
            continue;
        }
        if (line.empty())
            continue;
        reason += (reason.empty() ? "" : " ") + line;
    }
    return reason.empty() ? std::string("(no reason given)") : reason;
}

bool IsExceptionCode(DWORD code)
{
    // NTSTATUS errors (access violation 0xC0000005, stack overflow
    // 0xC00000FD, ...) and warnings such as a breakpoint (0x80000003); abort()
    // of the C runtime ends with 3.
    return (code & 0xC0000000) == 0xC0000000 || code == 0x80000003 || code == 3;
}

HANDLE NewJob()
{
    HANDLE hJob = ::CreateJobObjectW(nullptr, nullptr);
    if (!hJob)
        return nullptr;
    // The test's processes end with the job's handle, so a runner that is
    // closed leaves none behind, and a crash ends its process at once
    // instead of waiting behind the system's crash dialog.
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits = {};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE |
                                              JOB_OBJECT_LIMIT_DIE_ON_UNHANDLED_EXCEPTION;
    ::SetInformationJobObject(hJob, JobObjectExtendedLimitInformation, &limits, sizeof(limits));
    return hJob;
}

// Everything the pipe holds now, without waiting.
void Drain(HANDLE hRead, std::string& output)
{
    for (;;) {
        DWORD nAvail = 0;
        if (!::PeekNamedPipe(hRead, nullptr, 0, nullptr, &nAvail, nullptr) || nAvail == 0)
            return;
        char buf[4096];
        DWORD nRead = 0;
        if (!::ReadFile(hRead, buf, std::min<DWORD>(nAvail, sizeof(buf)), &nRead, nullptr) || nRead == 0)
            return;
        output.append(buf, nRead);
    }
}

// All a test printed, in output\NAME.txt beside the runner (UTF-8), for
// whoever wants more than the report holds; nothing is lost if it cannot be
// written.
void SaveOutput(const std::wstring& folder, const std::wstring& file, const std::string& text)
{
    std::wstring dir = folder + L"\\output";
    ::CreateDirectoryW(dir.c_str(), nullptr);
    HANDLE h = ::CreateFileW((dir + L"\\" + file.substr(0, file.size() - 4) + L".txt").c_str(), GENERIC_WRITE, 0,
                             nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return;
    std::string bytes = "\xEF\xBB\xBF" + text;
    DWORD nWritten = 0;
    ::WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &nWritten, nullptr);
    ::CloseHandle(h);
}

TestRun RunOne(const std::wstring& folder, const std::wstring& file, DWORD limitSeconds, bool& bNoJob)
{
    TestRun run;
    run.file = file;
    run.name = Utf8(file);
    SECURITY_ATTRIBUTES sa = {sizeof(sa), nullptr, TRUE};
    HANDLE hRead = nullptr, hWrite = nullptr;
    if (!::CreatePipe(&hRead, &hWrite, &sa, 1 << 16)) {
        run.why = Format("not started: no pipe for its output (error %lu)", ::GetLastError());
        return run;
    }
    ::SetHandleInformation(hRead, HANDLE_FLAG_INHERIT, 0);
    HANDLE hNul = ::CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &sa, OPEN_EXISTING, 0,
                                nullptr);
    STARTUPINFOW si = {};
    si.cb = sizeof(si);
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = hNul;
    si.hStdOutput = hWrite;
    si.hStdError = hWrite;
    PROCESS_INFORMATION pi = {};
    std::wstring path = folder + L"\\" + file;
    std::wstring cmd = L"\"" + path + L"\"";
    // Out of a job the runner itself may be in (Windows 7 puts programs
    // started from Explorer into one, and allows no job inside a job), so
    // that this test's own job holds it.
    DWORD flags = CREATE_SUSPENDED | CREATE_NO_WINDOW;
    BOOL bStarted = ::CreateProcessW(path.c_str(), &cmd[0], nullptr, nullptr, TRUE,
                                     flags | CREATE_BREAKAWAY_FROM_JOB, nullptr, folder.c_str(), &si, &pi);
    if (!bStarted)
        bStarted = ::CreateProcessW(path.c_str(), &cmd[0], nullptr, nullptr, TRUE, flags, nullptr, folder.c_str(),
                                    &si, &pi);
    DWORD startError = ::GetLastError();
    ::CloseHandle(hWrite);
    if (hNul != INVALID_HANDLE_VALUE)
        ::CloseHandle(hNul);
    if (!bStarted) {
        ::CloseHandle(hRead);
        run.why = Format("not started (error %lu)", startError);
        return run;
    }
    HANDLE hJob = NewJob();
    if (!hJob || !::AssignProcessToJobObject(hJob, pi.hProcess)) {
        bNoJob = true;
        if (hJob)
            ::CloseHandle(hJob);
        hJob = nullptr;
    }
    ::ResumeThread(pi.hThread);
    ::CloseHandle(pi.hThread);

    std::string output;
    DWORD start = ::GetTickCount();
    bool bTimedOut = false;
    while (::WaitForSingleObject(pi.hProcess, 50) == WAIT_TIMEOUT) {
        Drain(hRead, output);
        if (::GetTickCount() - start >= limitSeconds * 1000) {
            bTimedOut = true;
            break;
        }
    }
    // Ends the test on a timeout, and whatever it left running in any case.
    if (hJob)
        ::TerminateJobObject(hJob, 1);
    if (bTimedOut && !hJob)
        ::TerminateProcess(pi.hProcess, 1);
    ::WaitForSingleObject(pi.hProcess, 5000);
    run.seconds = (::GetTickCount() - start) / 1000.0;
    // What is left in the pipe; a process outside the job that still holds
    // its end cannot keep the runner waiting.
    DWORD drained = ::GetTickCount();
    for (;;) {
        size_t before = output.size();
        Drain(hRead, output);
        DWORD nAvail = 0;
        if (!::PeekNamedPipe(hRead, nullptr, 0, nullptr, &nAvail, nullptr))
            break;  // every writer has closed it
        if (output.size() == before && ::GetTickCount() - drained > 2000)
            break;
        if (output.size() == before)
            ::Sleep(20);
    }
    DWORD code = 0;
    ::GetExitCodeProcess(pi.hProcess, &code);
    ::CloseHandle(pi.hProcess);
    ::CloseHandle(hRead);
    if (hJob)
        ::CloseHandle(hJob);

    std::string text = Utf8FromTestOutput(output);
    SaveOutput(folder, file, text);
    ReadGtestOutput(run, text);
    int nOk = 0, nFailed = 0, nSkipped = 0;
    for (const Case& c : run.cases)
        (c.result == "OK" ? nOk : c.result == "FAILED" ? nFailed : nSkipped)++;
    std::string during = run.running.empty() ? std::string() : " during " + run.running;
    if (bTimedOut) {
        run.outcome = TIMED_OUT;
        run.why = Format("timed out: still running after %lu s", limitSeconds) + during + ", ended";
    } else if (IsExceptionCode(code) && !run.finished) {
        run.outcome = CRASHED;
        run.why = Format("crashed: ended by exception 0x%08lX", code) + during;
    } else if (!run.finished) {
        run.outcome = FAILED;
        run.why = Format("failed: ended with exit code %lu before its tests finished", code) + during;
    } else if (code != 0 && nFailed == 0) {
        run.outcome = FAILED;
        run.why = Format("failed: exit code %lu, though no case failed (a set-up or tear-down of a whole suite "
                         "failed)", code);
        run.bShowTail = true;
    } else if (code != 0 || nFailed > 0) {
        run.outcome = FAILED;
        run.why = Format("failed: %d of %d cases failed (exit code %lu)", nFailed, nOk + nFailed + nSkipped, code);
    } else if (nOk + nFailed + nSkipped == 0) {
        run.outcome = FAILED;
        run.why = "failed: it ran no case";
    } else if (nOk == 0) {
        run.outcome = SKIPPED;
        run.why = Format("skipped: all %d cases", nSkipped);
    } else {
        run.outcome = PASSED;
        run.why = Format("passed: %d cases", nOk) + (nSkipped ? Format(", %d skipped", nSkipped) : std::string());
    }
    run.why += Format(" (%.1f s)", run.seconds);
    return run;
}

// ---- The report ----

std::string ReportText(const Machine& machine, const std::vector<TestRun>& runs, size_t nPlanned,
                       DWORD limitSeconds, bool bNoJob, const std::wstring& folder)
{
    std::vector<std::string> out;
    out.push_back("Velmora test kit report");
    SYSTEMTIME t = {};
    ::GetLocalTime(&t);
    out.push_back(Format("Written: %04u-%02u-%02u %02u:%02u:%02u (local time)", t.wYear, t.wMonth, t.wDay,
                         t.wHour, t.wMinute, t.wSecond));
    out.push_back("Folder: " + Utf8(folder));
    for (const std::string& line : machine.lines)
        out.push_back(line);
    out.push_back(Format("Time limit: %lu s a test", limitSeconds) +
                  (bNoJob ? std::string("; no job object could hold the tests, so a process a test started "
                                        "may outlive it")
                          : std::string()));
    out.push_back("");
    int counts[5] = {};
    for (const TestRun& run : runs) {
        counts[run.outcome]++;
        out.push_back(run.name + ": " + run.why);
        for (const std::string& line : run.seen)
            out.push_back("    seen: " + line);
        for (const Case& c : run.cases) {
            if (c.result == "SKIPPED")
                out.push_back("    skipped " + c.name + ": " + SkipReason(c));
        }
        for (const Case& c : run.cases) {
            if (c.result != "FAILED")
                continue;
            out.push_back("    FAILED " + c.name + ":");
            size_t n = 0;
            for (const std::string& line : c.lines) {
                if (++n > 40) {
                    out.push_back("        ...");
                    break;
                }
                out.push_back("        " + line);
            }
        }
        if (run.outcome == CRASHED || run.outcome == TIMED_OUT || run.bShowTail ||
            (run.outcome == FAILED && run.cases.empty())) {
            out.push_back("    its last lines:");
            for (const std::string& line : run.tail)
                out.push_back("        " + line);
        }
    }
    if (runs.size() < nPlanned)
        out.push_back(Format("(%u of %u tests have run so far)", static_cast<unsigned>(runs.size()),
                             static_cast<unsigned>(nPlanned)));
    out.push_back("");
    int nFailed = counts[FAILED] + counts[CRASHED] + counts[TIMED_OUT];
    if (nFailed)
        out.push_back(Format("Of the failed: %d failed, %d crashed, %d timed out", counts[FAILED], counts[CRASHED],
                             counts[TIMED_OUT]));
    out.push_back(Format("%d passed, %d failed, %d skipped", counts[PASSED], nFailed, counts[SKIPPED]));
    std::string text;
    for (const std::string& line : out)
        text += line + "\r\n";
    return text;
}

// The report as Notepad reads it from XP on: UTF-8 with its mark, CR LF.
// Written beside its place and moved there whole, so a reader never finds
// half a report.
bool WriteReport(const std::wstring& path, const std::string& text)
{
    std::wstring temp = path + L".part";
    HANDLE h = ::CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    std::string bytes = "\xEF\xBB\xBF" + text;
    DWORD nWritten = 0;
    bool bOk = ::WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &nWritten, nullptr) &&
               nWritten == bytes.size();
    bOk = ::CloseHandle(h) && bOk;
    if (bOk)
        bOk = ::MoveFileExW(temp.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
    if (!bOk)
        ::DeleteFileW(temp.c_str());
    return bOk;
}

// UTF-8 text to standard output: UTF-16 on a console, whatever its code
// page; the bytes themselves into a file or a pipe.
void Say(const std::string& text)
{
    HANDLE hOut = ::GetStdHandle(STD_OUTPUT_HANDLE);
    if (!hOut || hOut == INVALID_HANDLE_VALUE)
        return;
    DWORD nMode = 0;
    if (::GetConsoleMode(hOut, &nMode)) {
        std::wstring wide = WideFrom(CP_UTF8, text);
        for (size_t done = 0; done < wide.size();) {
            DWORD n = static_cast<DWORD>(std::min<size_t>(wide.size() - done, 4096)), nWritten = 0;
            if (!::WriteConsoleW(hOut, wide.data() + done, n, &nWritten, nullptr) || nWritten == 0)
                return;
            done += nWritten;
        }
        return;
    }
    DWORD nWritten = 0;
    ::WriteFile(hOut, text.data(), static_cast<DWORD>(text.size()), &nWritten, nullptr);
}

// A kit that Explorer unpacked from a downloaded archive carries the mark
// of the Internet zone on each file (the stream Zone.Identifier): the shell
// then holds every program a test starts through it (a tool of the stick,
// a marker the label opens) behind a security warning that nobody answers,
// and the test runs into its time limit. The kit's own files lose the mark,
// as Explorer's "Unblock" does; nothing outside the runner's folder is
// touched, and no link out of it is followed. Gives how many had it.
int ClearDownloadMarks(const std::wstring& folder)
{
    int nCleared = 0;
    WIN32_FIND_DATAW fd = {};
    HANDLE hFind = ::FindFirstFileW((folder + L"\\*").c_str(), &fd);
    if (hFind == INVALID_HANDLE_VALUE)
        return 0;
    do {
        const std::wstring name = fd.cFileName;
        if (name == L"." || name == L".." || (fd.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT))
            continue;
        const std::wstring path = folder + L"\\" + name;
        if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            nCleared += ClearDownloadMarks(path);
        else if (::DeleteFileW((path + L":Zone.Identifier").c_str()))
            ++nCleared;
    } while (::FindNextFileW(hFind, &fd));
    ::FindClose(hFind);
    return nCleared;
}

std::vector<std::wstring> TestsIn(const std::wstring& folder)
{
    std::vector<std::wstring> files;
    WIN32_FIND_DATAW fd = {};
    HANDLE hFind = ::FindFirstFileW((folder + L"\\test_*.exe").c_str(), &fd);
    if (hFind == INVALID_HANDLE_VALUE)
        return files;
    do {
        if (!(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
            files.push_back(fd.cFileName);
    } while (::FindNextFileW(hFind, &fd));
    ::FindClose(hFind);
    std::sort(files.begin(), files.end(), [](const std::wstring& a, const std::wstring& b) {
        return ::lstrcmpiW(a.c_str(), b.c_str()) < 0;
    });
    return files;
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    // A crashing test ends without the system's dialog (the mode is inherited),
    // and no "insert a disk" box stops a test that looks at an empty drive.
    ::SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
    DWORD limitSeconds = 600;
    std::vector<std::wstring> only;
    for (int i = 1; i < argc; ++i) {
        std::wstring arg = argv[i];
        if (arg == L"--time-limit" && i + 1 < argc) {
            long n = wcstol(argv[++i], nullptr, 10);
            if (n < 1 || n > 86400) {
                Say("RunTests: --time-limit takes a number of seconds from 1 to 86400\r\n");
                return 2;
            }
            limitSeconds = static_cast<DWORD>(n);
        } else if (arg.compare(0, 2, L"--") == 0) {
            Say("RunTests: unknown option " + Utf8(arg) +
                "\r\nUsage: RunTests.exe [--time-limit SECONDS] [TEST-NAME...]\r\n");
            return 2;
        } else {
            only.push_back(arg);
        }
    }
    const std::wstring folder = OwnFolder();
    std::vector<std::wstring> tests = TestsIn(folder);
    if (!only.empty()) {
        std::vector<std::wstring> picked;
        for (const std::wstring& name : only) {
            auto found = std::find_if(tests.begin(), tests.end(), [&](const std::wstring& t) {
                return ::lstrcmpiW(t.c_str(), name.c_str()) == 0 || ::lstrcmpiW(t.c_str(), (name + L".exe").c_str()) == 0;
            });
            if (found == tests.end()) {
                Say("RunTests: no test " + Utf8(name) + " in " + Utf8(folder) + "\r\n");
                return 2;
            }
            picked.push_back(*found);
        }
        tests = picked;
    }
    Machine machine = SeeMachine();
    if (int nMarked = ClearDownloadMarks(folder))
        machine.lines.push_back(Format("Download marks: %d files of the kit had the Internet zone's mark, now "
                                       "removed, so that the shell starts the kit's programs without asking",
                                       nMarked));
    for (const std::string& line : machine.lines)
        Say(line + "\r\n");
    Say(Format("Running %u tests, at most %lu s each; the report is written after each.\r\n\r\n",
               static_cast<unsigned>(tests.size()), limitSeconds));

    // The tests read their windows' pixels from the screen and move the
    // pointer over them: the runner's own console window keeps out of the
    // way while they run, and comes back with the report. It keeps the
    // activation (SW_MINIMIZE would hand it to the next window, Explorer's),
    // so that the runner stays the foreground process, whose tests Windows
    // lets bring their windows to the front.
    HWND hConsole = ::GetConsoleWindow();
    if (hConsole && !tests.empty())
        ::ShowWindow(hConsole, SW_SHOWMINNOACTIVE);
    std::wstring reportPath = folder + L"\\report.txt";
    std::vector<TestRun> runs;
    bool bNoJob = false, bWritten = true;
    for (const std::wstring& test : tests) {
        Say(Utf8(test) + " ... ");
        runs.push_back(RunOne(folder, test, limitSeconds, bNoJob));
        Say(runs.back().why + "\r\n");
        bWritten = WriteReport(reportPath, ReportText(machine, runs, tests.size(), limitSeconds, bNoJob, folder));
    }
    std::string report = ReportText(machine, runs, tests.size(), limitSeconds, bNoJob, folder);
    if (tests.empty() || !bWritten) {
        // A kit on a medium that cannot be written (a CD, a read-only share):
        // the report goes to the temporary folder, and the console says where.
        bWritten = WriteReport(reportPath, report);
        if (!bWritten) {
            WCHAR temp[MAX_PATH + 1] = {};
            DWORD n = ::GetTempPathW(MAX_PATH, temp);
            if (n > 0 && n < MAX_PATH) {
                reportPath = std::wstring(temp) + L"Velmora-report.txt";
                bWritten = WriteReport(reportPath, report);
            }
        }
    }
    if (hConsole && !tests.empty())
        ::ShowWindow(hConsole, SW_RESTORE);
    Say("\r\n" + report);
    Say(bWritten ? "\r\nThe report is in " + Utf8(reportPath) + ": please send that file back.\r\n"
                 : "\r\nThe report could not be written to " + Utf8(folder) +
                       " nor to the temporary folder: please copy the text above.\r\n");
    WaitForKeyIfAlone();
    int nBad = 0;
    for (const TestRun& run : runs)
        nBad += run.outcome == FAILED || run.outcome == CRASHED || run.outcome == TIMED_OUT;
    return tests.empty() ? 2 : nBad ? 1 : 0;
}
