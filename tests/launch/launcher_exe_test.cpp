// The real Velmora.exe on a stick: what it derives shows in where the tools
// it starts run. Arguments and a false program name on its command line,
// and a current folder elsewhere, change nothing.
#include "stick.h"
#include "tests/support/program_text.h"
#include "tests/support/e2e_user.h"

#include <gtest/gtest.h>

#include <string>

namespace {

const char kTitle[] = "Kestrin 移动存储安全程序";

// One copy of the launcher on a stick, started with a command line of our
// choosing, and ended at the end of the test.
class RunningLauncher
{
public:
    RunningLauncher(const std::string& exe, const std::string& cmdLine, const std::string& cwd)
    {
        STARTUPINFOW si = {};
        si.cb = sizeof(si);
        std::wstring cmd = Wide(cmdLine);
        m_bStarted = ::CreateProcessW(Wide(exe).c_str(), &cmd[0], nullptr, nullptr, FALSE, 0, nullptr,
                                      Wide(cwd).c_str(), &si, &m_pi) != 0;
        if (!m_bStarted)
            return;
        m_hWnd = e2e::WaitForTopWindow(m_pi.dwProcessId, kTitle, 15000);
    }
    ~RunningLauncher()
    {
        if (m_bStarted) {
            EXPECT_TRUE(e2e::EndProcess(m_pi)) << "the launcher did not end on its quit request";
            ::CloseHandle(m_pi.hThread);
            ::CloseHandle(m_pi.hProcess);
        }
    }
    HWND Window() const { return m_hWnd; }
    // Waits for the process to end; its exit code, or STILL_ACTIVE.
    DWORD WaitForExit(DWORD timeoutMs) const
    {
        DWORD code = STILL_ACTIVE;
        if (::WaitForSingleObject(m_pi.hProcess, timeoutMs) == WAIT_OBJECT_0)
            ::GetExitCodeProcess(m_pi.hProcess, &code);
        return code;
    }
    DWORD Pid() const { return m_pi.dwProcessId; }

    // What the button itself sends when clicked.
    void Click(int nID) const
    {
        HWND hButton = ::GetDlgItem(m_hWnd, nID);
        ::PostMessageA(m_hWnd, WM_COMMAND, MAKEWPARAM(nID, BN_CLICKED),
                       reinterpret_cast<LPARAM>(hButton));
    }

private:
    PROCESS_INFORMATION m_pi = {};
    bool m_bStarted = false;
    HWND m_hWnd = nullptr;
};

class LauncherExe : public ::testing::Test
{
protected:
    void SetUp() override
    {
        stick::RemoveTree("C:\\Program Files\\Tool");
        ASSERT_TRUE(stick::Exists(stick::LauncherExe())) << stick::LauncherExe();
        ASSERT_TRUE(stick::PlaceMarker(kSystemTool));
    }
    void TearDown() override { stick::RemoveTree("C:\\Program Files\\Tool"); }

    // A stick folder (E: or a folder below it) with the launcher, a tool of
    // its own and a setup.ini naming it and the system drive's tool.
    void MakeStick(const std::string& dir)
    {
        ASSERT_TRUE(stick::MakeDirs(dir));
        ASSERT_TRUE(::CopyFileW(Wide(stick::LauncherExe()).c_str(), Wide(dir + "\\Velmora.exe").c_str(), FALSE));
        ASSERT_TRUE(stick::PlaceMarker(dir + "\\tools\\Marker.exe"));
        ASSERT_TRUE(stick::WriteBytes(dir + "\\" + stick::kToolFolder + "\\setup.ini",
                                      "[Tools_1]\r\nPath=tools\\Marker.exe\r\n"
                                      "[Tools_3]\r\nDefaultPath=Program Files\\Tool\\run.exe\r\n"
                                      "Path=tools\\Marker.exe\r\n"));
    }
    void RemoveStick(const std::string& dir)
    {
        ::DeleteFileW(Wide(dir + "\\Velmora.exe").c_str());
        stick::RemoveTree(dir + "\\tools");
        stick::RemoveTree(dir + "\\" + stick::kToolFolder);
        if (dir.size() > 3)
            stick::RemoveTree(dir);
    }

    // Starts the stick's launcher with cmdLine, clicks buttons 1000 and
    // 1002 and checks where the two tools ran.
    void RunAndCheck(const std::string& dir, const std::string& expectedToolDir,
                     const std::string& cmdLine)
    {
        SCOPED_TRACE(cmdLine);
        RunningLauncher launcher(dir + "\\Velmora.exe", cmdLine, "C:\\");
        ASSERT_NE(launcher.Window(), nullptr);

        stick::BoxWatcher watcher(launcher.Pid());
        launcher.Click(1000);
        launcher.Click(1002);
        std::vector<stick::ToolRun> own = stick::WaitForToolRuns(dir + "\\tools\\Marker.exe", 1);
        std::vector<stick::ToolRun> system = stick::WaitForToolRuns(kSystemTool, 1);
        watcher.Stop();
        EXPECT_TRUE(watcher.Boxes().empty());
        ASSERT_EQ(own.size(), 1u);
        EXPECT_EQ(own[0].dir, expectedToolDir);
        ASSERT_EQ(system.size(), 1u);
        EXPECT_EQ(system[0].dir, "C:\\Program Files\\Tool");
    }

    const std::string kSystemTool = "C:\\Program Files\\Tool\\run.exe";
};

TEST_F(LauncherExe, StickInDriveRootIgnoresItsCommandLine)
{
    const std::string dir = "E:";
    MakeStick(dir);
    const std::string cmdLines[] = {
        "Velmora.exe",
        "\"C:\\elsewhere\\Velmora.exe\" /dir C:\\ \"..\\other\" Tools_1",
        "\"D:\\fake\\launch.exe\" E:\\tools\\Marker.exe",
    };
    for (const std::string& cmdLine : cmdLines) {
        RunAndCheck(dir, "E:\\tools", cmdLine);
        stick::PlaceMarker(dir + "\\tools\\Marker.exe");  // fresh log
        stick::PlaceMarker(kSystemTool);
    }
    RemoveStick(dir);
}

TEST_F(LauncherExe, StickInFolderEndingInTrailByteBackslash)
{
    const std::string dir = "E:\\工具乗";
    MakeStick(dir);
    RunAndCheck(dir, dir + "\\tools", "\"E:\\Velmora.exe\" --program-dir=E:\\");
    RemoveStick(dir);
}

TEST_F(LauncherExe, UnconfiguredButtonShowsErrorOwnedByTheWindow)
{
    const std::string dir = "E:";
    MakeStick(dir);
    {
        RunningLauncher launcher(dir + "\\Velmora.exe", "Velmora.exe", "E:\\");
        ASSERT_NE(launcher.Window(), nullptr);
        stick::BoxWatcher watcher(launcher.Pid());
        launcher.Click(1007);
        EXPECT_TRUE(watcher.WaitForBox(10000));
        // The click is over once the answered box has given the window back
        // and the window's thread is back in its loop; a second box would
        // have taken the window again.
        EXPECT_TRUE(e2e::WaitFor([&] { return ::IsWindowEnabled(launcher.Window()) != FALSE; }, 10000));
        EXPECT_TRUE(e2e::RoundTrip(launcher.Window()));
        EXPECT_TRUE(::IsWindowEnabled(launcher.Window())) << "a second box";
        watcher.Stop();
        ASSERT_EQ(watcher.Boxes().size(), 1u);
        const stick::SeenBox& box = watcher.Boxes()[0];
        EXPECT_EQ(box.caption, "错误");
        EXPECT_EQ(box.text, "没有找到配置的可执行程序!");
        EXPECT_EQ(box.hOwner, launcher.Window());
        EXPECT_EQ(box.nVisibleButtons, 1);
        EXPECT_NE(box.hIcon, nullptr);  // the error icon (handles differ across processes)
    }
    RemoveStick(dir);
}

// Closing the window ends the process (a confirmation, if asked, is
// answered with its first button, Yes); the application sets no exit code.
TEST_F(LauncherExe, ClosingTheWindowEndsTheProcess)
{
    const std::string dir = "E:";
    MakeStick(dir);
    {
        RunningLauncher launcher(dir + "\\Velmora.exe", "Velmora.exe", "E:\\");
        ASSERT_NE(launcher.Window(), nullptr);
        stick::BoxWatcher watcher(launcher.Pid());
        ::PostMessageA(launcher.Window(), WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        EXPECT_EQ(launcher.WaitForExit(10000), 0u);
        watcher.Stop();
    }
    RemoveStick(dir);
}

} // namespace
