// StickCheck on a console, as its users run it from a command prompt: the
// report reaches the screen in UTF-16, so the Chinese texts stay readable
// whatever code page the console was switched to.
#include "tests/stick_check/stick_check_run.h"

#include <gtest/gtest.h>

#include <string>

namespace {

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
        m_hOut = ::CreateFileA("CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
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
        STARTUPINFOA si = {};
        si.cb = sizeof(si);
        si.dwFlags = STARTF_USESTDHANDLES;
        si.hStdOutput = m_hOut;
        si.hStdError = m_hOut;
        PROCESS_INFORMATION pi = {};
        std::string cmd = "\"" + sc::CheckExe() + "\" \"" + stickDir + "\"";
        if (!::CreateProcessA(sc::CheckExe().c_str(), &cmd[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si,
                              &pi))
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
    std::wstring Screen() const
    {
        CONSOLE_SCREEN_BUFFER_INFO info = {};
        if (!::GetConsoleScreenBufferInfo(m_hOut, &info))
            return L"";
        std::wstring screen;
        std::wstring row(info.dwSize.X, L' ');
        for (SHORT y = 0; y <= info.dwCursorPosition.Y; ++y) {
            DWORD nRead = 0;
            ::ReadConsoleOutputCharacterW(m_hOut, &row[0], info.dwSize.X, COORD{ 0, y }, &nRead);
            std::wstring line = row.substr(0, nRead);
            line.erase(line.find_last_not_of(L' ') + 1);
            screen += line + L"\n";
        }
        return screen;
    }

private:
    bool m_bOk = false;
    HANDLE m_hOut = INVALID_HANDLE_VALUE;
};

TEST(StickCheckConsole, ReportIsReadableWhateverTheConsolesCodePage)
{
    sc::StickFolder stick;
    ASSERT_FALSE(stick.PlaceMarker("tools\\a.exe").empty());
    ASSERT_TRUE(stick.WriteSetup("[Tools_1]\r\nPath=tools\\a.exe\r\nDescription=备份\r\n"));

    for (UINT nCodePage : { 936u, 437u }) {
        SCOPED_TRACE(nCodePage);
        OwnConsole console;
        ASSERT_TRUE(console.Ok());
        ::SetConsoleOutputCP(nCodePage);
        EXPECT_EQ(0u, console.Check(stick.Dir()));

        const std::wstring screen = console.Screen();
        EXPECT_NE(screen.find(L"1 自动备份"), std::wstring::npos);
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
    EXPECT_NE(screen.find(L"1 自动备份"), std::wstring::npos);
    int nMissing = 0;
    for (int i = 1; i <= nKeys; ++i)
        nMissing += screen.find(L"“Key" + std::to_wstring(i) + L"”") == std::wstring::npos;
    EXPECT_EQ(0, nMissing);
}

}  // namespace
