// StickCheck on a console, as its users run it from a command prompt or
// from Explorer: the report reaches the screen in UTF-16, so the Chinese
// texts stay readable whatever code page the console was switched to; it is
// wrapped at the console's width at character boundaries; and a console of
// its own waits for a key before it closes.
#include "tests/stick_check/stick_check_run.h"

#include "framework/code_page.h"
#include "programs/stick_check/console_out.h"
#include "tests/support/e2e_user.h"
#include "tests/support/test_bed.h"

#include <tlhelp32.h>

#include <gtest/gtest.h>

#include <string.h>

#include <algorithm>
#include <iostream>
#include <string>
#include <vector>

namespace {

// Everything on a screen buffer, row after row, blanks at row ends dropped.
std::wstring ScreenOf(HANDLE hOut)
{
    CONSOLE_SCREEN_BUFFER_INFO info = {};
    if (!::GetConsoleScreenBufferInfo(hOut, &info))
        return L"";
    std::wstring screen;
    std::wstring row(info.dwSize.X, L' ');
    for (SHORT y = 0; y <= info.dwCursorPosition.Y; ++y) {
        DWORD nRead = 0;
        ::ReadConsoleOutputCharacterW(hOut, &row[0], info.dwSize.X, COORD{ 0, y }, &nRead);
        std::wstring line = row.substr(0, nRead);
        line.erase(line.find_last_not_of(L' ') + 1);
        screen += line + L"\n";
    }
    return screen;
}

std::vector<std::string> RowsOf(const std::wstring& screen)
{
    std::vector<std::string> rows;
    for (size_t a = 0; a < screen.size();) {
        size_t b = screen.find(L'\n', a);
        rows.push_back(std::string(TextFromWide(screen.c_str() + a, static_cast<int>(b - a))));
        a = b + 1;
    }
    return rows;
}

std::string WithoutBlanks(std::string s)
{
    s.erase(std::remove(s.begin(), s.end(), ' '), s.end());
    return s;
}

// This test process's own console for the length of a test; the standard
// handles of the test itself stay where they were.
class OwnConsole
{
public:
    OwnConsole()
    {
        ::FreeConsole();
        m_bOk = ::AllocConsole() != FALSE;
        SECURITY_ATTRIBUTES sa = { sizeof(sa), nullptr, TRUE };
        m_hOut = ::CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                               &sa, OPEN_EXISTING, 0, nullptr);
    }
    ~OwnConsole()
    {
        if (m_hOut != INVALID_HANDLE_VALUE)
            ::CloseHandle(m_hOut);
        ::FreeConsole();
    }
    bool Ok() const { return m_bOk && m_hOut != INVALID_HANDLE_VALUE; }
    HANDLE Out() const { return m_hOut; }

    // Runs StickCheck on the stick with this console as its output, as from
    // a command prompt; its exit status, or 0xFFFFFFFF when it did not start
    // or did not end within a minute.
    DWORD Check(const std::string& stickDir) const
    {
        STARTUPINFOW si = {};
        si.cb = sizeof(si);
        si.dwFlags = STARTF_USESTDHANDLES;
        si.hStdOutput = m_hOut;
        si.hStdError = m_hOut;
        PROCESS_INFORMATION pi = {};
        std::wstring cmd = CWideText(("\"" + sc::CheckExe() + "\" \"" + stickDir + "\"").c_str()).Text();
        if (!::CreateProcessW(CWideText(sc::CheckExe().c_str()), &cmd[0], nullptr, nullptr, TRUE, 0, nullptr,
                              nullptr, &si, &pi))
            return 0xFFFFFFFF;
        DWORD nExit = 0xFFFFFFFF;
        if (::WaitForSingleObject(pi.hProcess, 60000) == WAIT_OBJECT_0)
            ::GetExitCodeProcess(pi.hProcess, &nExit);
        else
            ::TerminateProcess(pi.hProcess, 1);
        ::CloseHandle(pi.hThread);
        ::CloseHandle(pi.hProcess);
        return nExit;
    }

    // Everything on the screen buffer, row after row, blanks at row ends dropped.
    std::wstring Screen() const { return ScreenOf(m_hOut); }

private:
    bool m_bOk = false;
    HANDLE m_hOut = INVALID_HANDLE_VALUE;
};

// A stick whose eight buttons all open one tool, the first with a Chinese description.
void PlaceEightWorkingButtons(const sc::StickFolder& stick)
{
    ASSERT_FALSE(stick.PlaceMarker("tools\\a.exe").empty());
    std::string ini = "[Tools_1]\r\nPath=tools\\a.exe\r\nDescription=备份\r\n";
    for (int n = 2; n <= 8; ++n)
        ini += "[Tools_" + std::to_string(n) + "]\r\nPath=tools\\a.exe\r\n";
    ASSERT_TRUE(stick.WriteSetup(ini));
}

TEST(StickCheckConsole, ReportIsReadableWhateverTheConsolesCodePage)
{
    sc::StickFolder stick;
    PlaceEightWorkingButtons(stick);

    for (UINT nCodePage : { 936u, 437u, 65001u }) {
        SCOPED_TRACE(nCodePage);
        OwnConsole console;
        ASSERT_TRUE(console.Ok());
        ::SetConsoleOutputCP(nCodePage);
        EXPECT_EQ(0u, console.Check(stick.Dir()));

        const std::wstring screen = console.Screen();
        EXPECT_NE(screen.find(L"按钮 1 自动备份"), std::wstring::npos);
        EXPECT_NE(screen.find(L"说明：备份"), std::wstring::npos);
        EXPECT_NE(screen.find(L"没有发现问题"), std::wstring::npos);
    }
}

// A report far longer than one console write: every finding reaches the
// screen, the last one too, whole.
TEST(StickCheckConsole, ALongReportReachesTheScreenWhole)
{
    sc::StickFolder stick;
    ASSERT_FALSE(stick.PlaceMarker("tools\\a.exe").empty());
    std::string ini = "[Tools_1]\r\nPath=tools\\a.exe\r\n";
    const int nKeys = 1500;
    for (int i = 1; i <= nKeys; ++i)
        ini += "Key" + std::to_string(i) + "=x\r\n";
    ASSERT_TRUE(stick.WriteSetup(ini));

    OwnConsole console;
    ASSERT_TRUE(console.Ok());
    ::SetConsoleOutputCP(936);
    ASSERT_TRUE(::SetConsoleScreenBufferSize(console.Out(), COORD{ 400, 4000 }));
    EXPECT_EQ(1u, console.Check(stick.Dir()));

    const std::wstring screen = console.Screen();
    EXPECT_GT(screen.size(), 3u * 8192u);
    EXPECT_NE(screen.find(L"按钮 1 自动备份"), std::wstring::npos);
    int nMissing = 0;
    for (int i = 1; i <= nKeys; ++i)
        nMissing += screen.find(L"“Key" + std::to_wstring(i) + L"”") == std::wstring::npos;
    EXPECT_EQ(0, nMissing);
}

}  // namespace

namespace {

// A stick whose findings are long sentences full of Chinese and paths.
void WriteWordyStick(const sc::StickFolder& stick)
{
    ASSERT_FALSE(stick.PlaceMarker("tools\\a.exe").empty());
    std::string ini;
    for (int n = 1; n <= 8; ++n)
        ini += "[Tools_" + std::to_string(n) + "]\r\nPath=工具目录\\很长的文件夹名字\\没有这个程序" + std::to_string(n) +
               ".exe\r\nDescription=一个很长的说明，" + std::string(n * 6, 'x') + "，写给准备盘的人看\r\n";
    ASSERT_TRUE(stick.WriteSetup(ini));
}

TEST(StickCheckConsole, FindingsWrapAtTheConsolesWidthBetweenCharacters)
{
    sc::StickFolder stick;
    WriteWordyStick(stick);
    const sc::CheckRun redirected = stick.Check();
    ASSERT_EQ(redirected.Findings().size(), 8u) << redirected.out;

    OwnConsole console;
    ASSERT_TRUE(console.Ok());
    ::SetConsoleOutputCP(936);
    SMALL_RECT window = { 0, 0, 79, 24 };
    ::SetConsoleWindowInfo(console.Out(), TRUE, &window);
    ASSERT_TRUE(::SetConsoleScreenBufferSize(console.Out(), COORD{ 80, 2000 }));
    EXPECT_EQ(1u, console.Check(stick.Dir()));

    // No row is wider than the console leaves free (a Chinese character
    // takes two columns), so the console itself never broke a line.
    const std::vector<std::string> rows = RowsOf(console.Screen());
    for (const std::string& row : rows)
        EXPECT_LE(row.size(), 79u) << row;
    // Every finding is there whole, on its own rows, indented under its number.
    std::string screenText;
    for (const std::string& row : rows)
        screenText += row + "\n";
    for (size_t i = 0; i < redirected.Findings().size(); ++i) {
        const std::string head = std::to_string(i + 1) + ". ";
        size_t a = screenText.find("\n" + head);
        ASSERT_NE(a, std::string::npos) << head;
        std::string joined;
        for (size_t b = a + 1; b < screenText.size();) {
            size_t e = screenText.find('\n', b);
            std::string row = screenText.substr(b, e - b);
            if (b != a + 1 && row.compare(0, 3, "   ") != 0)
                break;
            joined += row;
            b = e + 1;
        }
        EXPECT_EQ(WithoutBlanks(joined), WithoutBlanks(head + redirected.Findings()[i]));
        EXPECT_GT(joined.size(), 79u);  // these sentences need more than one row
    }
    // Redirected, nothing is wrapped: a finding is one line.
    for (const std::string& finding : redirected.Findings())
        EXPECT_GT(finding.size(), 100u);
}

// Lines fitted to a width: whole characters only, good breaks first, the
// rest of a numbered line under its text.
TEST(StickCheckConsole, WrapToColumnsBreaksOnlyBetweenCharacters)
{
    struct Case { const char* name; std::string text; int nColumns; std::vector<std::string> lines; };
    const Case cases[] = {
        { "fits", "按钮 1 自动备份\r\n", 80, { "按钮 1 自动备份" } },
        // 9 columns free: four characters, never half of the fifth.
        { "Chinese", "一二三四五六七八九", 10, { "一二三四", "五六七八", "九" } },
        { "hanging indent", "12. 一二三四五六七八九十", 16, { "12. 一二三四五", "    六七八九十" } },
        { "at a blank", "  点击：打开 C:\\stick\\tools\\a.exe", 24, { "  点击：打开 C:\\stick\\", "  tools\\a.exe" } },
        { "no good break", std::string(30, 'x'), 11, { std::string(10, 'x'), std::string(10, 'x'), std::string(10, 'x') } },
        // A double-byte character that would take the last free column waits for the next row.
        { "odd room", "a一二三四五", 9, { "a一二三", "四五" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string wrapped = WrapToColumns(c.text, c.nColumns);
        std::vector<std::string> lines;
        for (size_t a = 0; a < wrapped.size();) {
            size_t b = wrapped.find("\r\n", a);
            if (b == std::string::npos)
                b = wrapped.size();
            lines.push_back(wrapped.substr(a, b - a));
            a = b + 2;
        }
        EXPECT_EQ(lines, c.lines);
        for (const std::string& line : lines)
            EXPECT_EQ(sc::GbkFromUtf8(sc::Utf8FromGbk(line)), line) << "half a character in " << line;
    }
}

// StickCheck.exe started in a console of its own, as Explorer starts it on a
// double-click, on a machine of the given locale; gives the screen when it
// waits, then presses a key and gives its exit status (0xFFFFFFFF when it
// did not wait or did not end).
struct OwnWindowRun
{
    bool bLocale = true;
    std::wstring screen;
    DWORD nExit = 0xFFFFFFFF;
};

std::vector<DWORD> CheckProcesses()
{
    std::vector<DWORD> pids;
    HANDLE hSnapshot = ::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    PROCESSENTRY32W entry = {};
    entry.dwSize = sizeof(entry);
    for (BOOL bMore = ::Process32FirstW(hSnapshot, &entry); bMore; bMore = ::Process32NextW(hSnapshot, &entry))
        if (_wcsicmp(entry.szExeFile, L"StickCheck.exe") == 0)
            pids.push_back(entry.th32ProcessID);
    ::CloseHandle(hSnapshot);
    return pids;
}

OwnWindowRun RunInOwnWindow(const char* pszLocale, const std::string& stickDir)
{
    OwnWindowRun run;
    const std::vector<DWORD> before = CheckProcesses();
    // Through the host, so that the machine's code page is the locale's;
    // wineconsole gives the program a console window of its own, as
    // Explorer does.
    static int s_nRun = 0;
    const std::string done = testbed::ScratchDir() + "/stickcheck-own-" +
                             std::to_string(::GetCurrentProcessId()) + "-" + std::to_string(++s_nRun);
    std::string locale = pszLocale;
    std::string listed = locale.substr(0, locale.find('.')) + ".utf8";
    std::string script = "cd /tmp; if locale -a | grep -qix '" + listed + "'; then LC_ALL=" + locale + " LANG=" +
                         locale + " wineconsole '" + sc::CheckExe() + "' '" + stickDir + "'; echo ok >'" +
                         done + "'; else echo none >'" + done + "'; fi";
    std::string cmd = "\"Z:\\bin\\sh\" -c \"" + script + "\"";
    std::wstring cmdLine = CWideText(cmd.c_str()).Text();
    STARTUPINFOW si = {};
    si.cb = sizeof(si);
    PROCESS_INFORMATION pi = {};
    if (!::CreateProcessW(nullptr, &cmdLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
        return run;
    if (pi.hThread)
        ::CloseHandle(pi.hThread);
    if (pi.hProcess)
        ::CloseHandle(pi.hProcess);
    const std::string doneNative = e2e::NativePath(done.c_str());
    DWORD pid = 0;
    e2e::WaitFor([&] {
        if (testfiles::ReadBytes(doneNative).compare(0, 4, "none") == 0)
            return true;
        for (DWORD p : CheckProcesses())
            if (std::find(before.begin(), before.end(), p) == before.end())
                pid = p;
        return pid != 0;
    }, 30000);
    if (pid == 0) {
        run.bLocale = testfiles::ReadBytes(doneNative).compare(0, 4, "none") != 0;
        ::DeleteFileW(CWideText(doneNative.c_str()));
        return run;
    }
    HANDLE hProcess = ::OpenProcess(SYNCHRONIZE | PROCESS_QUERY_INFORMATION, FALSE, pid);
    // Attaching makes us a second process on its console, so only once it
    // has settled: alive and using no processor time, it waits for the key.
    ULONGLONG nLastTime = ~0ull;
    DWORD nSteady = 0;
    e2e::WaitFor([&] {
        FILETIME created, exited, kernel, user;
        if (!hProcess || !::GetProcessTimes(hProcess, &created, &exited, &kernel, &user) ||
            ::WaitForSingleObject(hProcess, 0) == WAIT_OBJECT_0)
            return true;
        const ULONGLONG nTime = (static_cast<ULONGLONG>(kernel.dwHighDateTime) << 32 | kernel.dwLowDateTime) +
                                (static_cast<ULONGLONG>(user.dwHighDateTime) << 32 | user.dwLowDateTime);
        nSteady = nTime == nLastTime ? nSteady + 1 : 0;
        nLastTime = nTime;
        return nSteady >= 50;  // 1.5 s at 30 ms a poll
    }, 30000);
    const bool bWaiting = hProcess && ::WaitForSingleObject(hProcess, 0) == WAIT_TIMEOUT;
    // Its screen, read through its own console.
    ::FreeConsole();
    bool bAttached = false;
    e2e::WaitFor([&] {
        if (!bAttached)
            bAttached = ::AttachConsole(pid) != FALSE;
        if (!bAttached)
            return false;
        HANDLE hOut = ::CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    nullptr, OPEN_EXISTING, 0, nullptr);
        run.screen = ScreenOf(hOut);
        ::CloseHandle(hOut);
        return run.screen.find(L"按任意键") != std::wstring::npos;
    }, 5000);
    if (bAttached) {
        HANDLE hIn = ::CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                   nullptr, OPEN_EXISTING, 0, nullptr);
        INPUT_RECORD keys[2] = {};
        for (int i = 0; i < 2; ++i) {
            keys[i].EventType = KEY_EVENT;
            keys[i].Event.KeyEvent.bKeyDown = i == 0;
            keys[i].Event.KeyEvent.wRepeatCount = 1;
            keys[i].Event.KeyEvent.wVirtualKeyCode = VK_SPACE;
            keys[i].Event.KeyEvent.uChar.UnicodeChar = L' ';
        }
        DWORD nWritten = 0;
        ::WriteConsoleInputW(hIn, keys, 2, &nWritten);
        ::CloseHandle(hIn);
        ::FreeConsole();
    }
    if (hProcess) {
        DWORD nExit = 0xFFFFFFFF;
        if (::WaitForSingleObject(hProcess, 10000) == WAIT_OBJECT_0 && ::GetExitCodeProcess(hProcess, &nExit) &&
            bWaiting)
            run.nExit = nExit;
        else if (::WaitForSingleObject(hProcess, 0) != WAIT_OBJECT_0)
            ::TerminateProcess(hProcess, 1);
        ::CloseHandle(hProcess);
    }
    e2e::WaitFor([&] { return !testfiles::ReadBytes(doneNative).empty(); }, 10000);
    ::DeleteFileW(CWideText(doneNative.c_str()));
    return run;
}

// Double-clicked in Explorer, StickCheck is alone on its console: the
// window would close with the report, so it waits for a key and says so on
// the last line. The report there is readable on every machine: the
// console takes our text converted from code page 936, not from the
// machine's (under 950 or 1252 that gave mojibake).
TEST(StickCheckConsole, AloneOnItsConsoleItWaitsForAKeyOnEveryCodePage)
{
    TESTBED_NEEDS_LINUX_SIDE("the host's shell, its locales and wineconsole");
    sc::StickFolder stick;
    PlaceEightWorkingButtons(stick);
    for (const char* locale : { "zh_CN.UTF-8", "zh_TW.UTF-8", "en_US.UTF-8" }) {
        SCOPED_TRACE(locale);
        OwnWindowRun run = RunInOwnWindow(locale, stick.Dir());
        if (!run.bLocale) {
            std::cout << "[ SKIPPED  ] no locale " << locale << " on this host\n";
            continue;
        }
        EXPECT_NE(run.nExit, 0xFFFFFFFFu) << "did not wait for the key, or did not end with it";
        EXPECT_NE(run.screen.find(L"按钮 1 自动备份"), std::wstring::npos);
        // The rows hold what setup.ini says on every code page (there the
        // launcher reads the file itself).
        EXPECT_EQ(run.nExit, 0u);
        EXPECT_NE(run.screen.find(L"说明：备份"), std::wstring::npos);
        EXPECT_NE(run.screen.find(L"工具表"), std::wstring::npos);
        // The last line says why the window stays.
        std::wstring last = run.screen;
        while (!last.empty() && last.back() == L'\n')
            last.pop_back();
        last = last.substr(last.rfind(L'\n') + 1);
        EXPECT_EQ(last, L"按任意键关闭这个窗口。");
    }
}

} // namespace
