// The launch: real files on the system drive (C:) and on a stick in the
// root of drive E:, opened through the real shell; the marker tool records
// what was started and where, the watcher reads the error box back.
#include "app/launcher_app.h"
#include "launcher/launcher_dialog.h"
#include "stick.h"
#include "tests/support/waiting.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

const char kNotFound[] = "没有找到配置的可执行程序!";
const char kErrorCaption[] = "错误";

class Launch : public ::testing::Test
{
protected:
    void SetUp() override { CleanUp(); }
    void TearDown() override { CleanUp(); }
    void CleanUp()
    {
        stick::RemoveTree("C:\\Program Files\\Tool");
        stick::RemoveTree("E:\\sub");
        stick::RemoveTree("E:\\tool.exe");
        stick::RemoveTree("E:\\tool.exe.log");
        stick::RemoveTree("E:\\lnch");
        for (const char* path : { kSystem32Tool, kNative64Tool }) {
            stick::RemoveTree(path);
            stick::RemoveTree(std::string(path) + ".log");
        }
    }

    // On 64-bit Windows this 32-bit program runs under WoW64, where
    // Windows\System32 is SysWOW64 for it and Sysnative the real System32.
    static bool UnderWow64()
    {
        BOOL bWow64 = FALSE;
        return ::IsWow64Process(::GetCurrentProcess(), &bWow64) && bWow64;
    }

    static constexpr const char* kSystem32Tool = "C:\\Windows\\System32\\velmora-launch-tool.exe";
    static constexpr const char* kNative64Tool = "C:\\Windows\\Sysnative\\velmora-launch-64.exe";

    // Runs LaunchTool for entry i while a watcher answers any box it shows.
    std::vector<stick::SeenBox> LaunchWatched(LauncherDialog& dlg, int i)
    {
        stick::BoxWatcher watcher;
        dlg.LaunchTool(i);
        watcher.Stop();
        return watcher.Boxes();
    }

    void ExpectNotFoundBox(const std::vector<stick::SeenBox>& boxes)
    {
        ASSERT_EQ(boxes.size(), 1u);
        const stick::SeenBox& box = boxes[0];
        EXPECT_EQ(box.caption, kErrorCaption);
        EXPECT_EQ(box.text, kNotFound);
        EXPECT_EQ(box.hOwner, nullptr);  // no launcher window: no owner
        EXPECT_EQ(box.hIcon, ::LoadIconA(nullptr, IDI_ERROR));
        EXPECT_EQ(box.nVisibleButtons, 1);
        EXPECT_EQ(box.nFirstButtonId, IDOK);
    }

    stick::ProgramOnDriveE m_programOnE;
};

const std::string kSystemTool = "C:\\Program Files\\Tool\\run.exe";
const std::string kStickTool = "E:\\sub\\tool.exe";

TEST_F(Launch, SystemDriveCopyWinsOverPath)
{
    ASSERT_TRUE(stick::PlaceMarker(kSystemTool));
    ASSERT_TRUE(stick::PlaceMarker(kStickTool));
    LauncherDialog dlg(stick::OnDriveE());
    dlg.m_strToolDefaultPath[0] = "Program Files\\Tool\\run.exe";
    dlg.m_strToolPath[0] = "sub\\tool.exe";

    EXPECT_TRUE(LaunchWatched(dlg, 0).empty());
    std::vector<stick::ToolRun> runs = stick::WaitForToolRuns(kSystemTool, 1);
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].dir, "C:\\Program Files\\Tool");
    EXPECT_NE(runs[0].cmdLine.find(kSystemTool), std::string::npos) << runs[0].cmdLine;
    // No arguments follow the file.
    std::string tail = runs[0].cmdLine.substr(runs[0].cmdLine.find(kSystemTool) + kSystemTool.size());
    EXPECT_TRUE(tail.empty() || tail == "\"" || tail == "\" " || tail == " ") << runs[0].cmdLine;
    // A launch has started what it starts when it returns.
    EXPECT_TRUE(NothingStarted({ kStickTool }));
}

TEST_F(Launch, MissingSystemDriveCopyFallsBackToPath)
{
    ASSERT_TRUE(stick::PlaceMarker(kStickTool));
    LauncherDialog dlg(stick::OnDriveE());
    dlg.m_strToolDefaultPath[4] = "Program Files\\Missing\\run.exe";
    dlg.m_strToolPath[4] = "sub\\tool.exe";

    EXPECT_TRUE(LaunchWatched(dlg, 4).empty());
    std::vector<stick::ToolRun> runs = stick::WaitForToolRuns(kStickTool, 1);
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].dir, "E:\\sub");
    EXPECT_NE(runs[0].cmdLine.find(kStickTool), std::string::npos) << runs[0].cmdLine;
}

// A value without a backslash runs in the program directory itself; with
// the program in a drive's root that is the root, whatever the current
// folder of that drive is.
TEST_F(Launch, FileInProgramDirectoryRunsThere)
{
    ASSERT_TRUE(stick::PlaceMarker("E:\\tool.exe"));
    ASSERT_TRUE(stick::PlaceMarker("E:\\lnch\\tool.exe"));
    char szSaved[MAX_PATH] = {};
    ::GetCurrentDirectoryA(MAX_PATH, szSaved);
    ASSERT_TRUE(::SetCurrentDirectoryA("E:\\lnch"));  // current folder of E: is not its root

    LauncherDialog dlg(stick::OnDriveE());
    dlg.m_strToolPath[7] = "tool.exe";
    EXPECT_TRUE(LaunchWatched(dlg, 7).empty());

    dlg.m_strProgramDir = "E:\\lnch";
    EXPECT_TRUE(LaunchWatched(dlg, 7).empty());
    ::SetCurrentDirectoryA(szSaved);

    std::vector<stick::ToolRun> root = stick::WaitForToolRuns("E:\\tool.exe", 1);
    ASSERT_EQ(root.size(), 1u);
    EXPECT_EQ(root[0].dir, "E:\\");
    std::vector<stick::ToolRun> sub = stick::WaitForToolRuns("E:\\lnch\\tool.exe", 1);
    ASSERT_EQ(sub.size(), 1u);
    EXPECT_EQ(sub[0].dir, "E:\\lnch");
}

TEST_F(Launch, DefaultPathWithoutBackslashRunsInTheDriveRoot)
{
    const std::string tool = "C:\\velmora-root-tool.exe";
    ASSERT_TRUE(stick::PlaceMarker(tool));
    char szSaved[MAX_PATH] = {};
    ::GetCurrentDirectoryA(MAX_PATH, szSaved);
    ASSERT_TRUE(::SetCurrentDirectoryA("C:\\windows"));  // current folder of C: is not its root
    LauncherDialog dlg(stick::OnDriveE());
    dlg.m_strToolDefaultPath[1] = "velmora-root-tool.exe";
    EXPECT_TRUE(LaunchWatched(dlg, 1).empty());
    ::SetCurrentDirectoryA(szSaved);
    std::vector<stick::ToolRun> runs = stick::WaitForToolRuns(tool, 1);
    stick::RemoveTree(tool);
    stick::RemoveTree(tool + ".log");
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].dir, "C:\\");
}

TEST_F(Launch, TwoClicksStartTwoProcesses)
{
    ASSERT_TRUE(stick::PlaceMarker(kStickTool));
    LauncherDialog dlg(stick::OnDriveE());
    dlg.m_strToolPath[3] = "sub\\tool.exe";
    EXPECT_TRUE(LaunchWatched(dlg, 3).empty());
    EXPECT_TRUE(LaunchWatched(dlg, 3).empty());
    std::vector<stick::ToolRun> runs = stick::WaitForToolRuns(kStickTool, 2);
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_NE(runs[0].pid, runs[1].pid);
}

// 乗 ends in the byte 0x5C: a name holding it is never cut inside it.
TEST_F(Launch, GbkNamesKeepWholeCharacters)
{
    const std::string folderTool = std::string("E:\\sub\\工具乗\\乗.exe");
    const std::string rootTool = std::string("E:\\sub\\乗.exe");
    ASSERT_TRUE(stick::PlaceMarker(folderTool));
    ASSERT_TRUE(stick::PlaceMarker(rootTool));
    LauncherDialog dlg(stick::OnDriveE());
    dlg.m_strToolPath[0] = "sub\\工具乗\\乗.exe";
    dlg.m_strToolPath[1] = "sub\\乗.exe";
    EXPECT_TRUE(LaunchWatched(dlg, 0).empty());
    EXPECT_TRUE(LaunchWatched(dlg, 1).empty());

    std::vector<stick::ToolRun> runs = stick::WaitForToolRuns(folderTool, 1);
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].dir, "E:\\sub\\工具乗");
    runs = stick::WaitForToolRuns(rootTool, 1);
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].dir, "E:\\sub");
}

TEST_F(Launch, FolderIsOpenedNotReported)
{
    const std::string folder = std::string("E:\\sub\\工具") + "乗";
    ASSERT_TRUE(stick::MakeDirs(folder));
    LauncherDialog dlg(stick::OnDriveE());
    dlg.m_strToolPath[2] = "sub\\工具乗";

    EXPECT_TRUE(LaunchWatched(dlg, 2).empty());

    // The shell shows the folder in its file browser, titled by its name.
    HWND hBrowser = nullptr;
    for (int i = 0; i < 200 && !hBrowser; ++i) {
        hBrowser = ::FindWindowW(L"ExplorerWClass", L"工具乗");
        if (!hBrowser)
            ::Sleep(50);
    }
    EXPECT_NE(hBrowser, nullptr);
    if (hBrowser)
        ::PostMessageA(hBrowser, WM_CLOSE, 0, 0);
}

TEST_F(Launch, NothingToStartShowsTheErrorBox)
{
    ASSERT_TRUE(stick::PlaceMarker(kSystemTool));
    ASSERT_TRUE(stick::PlaceMarker(kStickTool));
    struct Case { const char* name; const char* defaultPath; const char* path; };
    const Case cases[] = {
        { "both empty", "", "" },
        { "DefaultPath missing, Path empty", "Program Files\\Missing\\run.exe", "" },
        { "Path missing, DefaultPath empty", "", "sub\\missing.exe" },
        { "both missing", "Program Files\\Missing\\run.exe", "sub\\missing.exe" },
        { "DefaultPath names a Path file", "sub\\tool.exe", "" },
        { "Path names a system file", "", "Program Files\\Tool\\run.exe" },
        { "trailing backslash", "Program Files\\Tool\\", "sub\\" },
        { "wildcards", "Program Files\\Tool\\*.exe", "sub\\too?.exe" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LauncherDialog dlg(stick::OnDriveE());
        dlg.m_strToolDefaultPath[6] = c.defaultPath;
        dlg.m_strToolPath[6] = c.path;
        ExpectNotFoundBox(LaunchWatched(dlg, 6));
        // A later click tries again and reports again.
        ExpectNotFoundBox(LaunchWatched(dlg, 6));
    }
    EXPECT_TRUE(NothingStarted({ kSystemTool, kStickTool }));
}

// A DefaultPath under Windows\System32 is looked for and started where this
// 32-bit program sees System32: on 64-bit Windows that is SysWOW64, which
// holds the system's 32-bit programs, and the working directory is the folder
// as configured.
TEST_F(Launch, SystemFolderIsTheOneThe32BitProgramSees)
{
    ASSERT_TRUE(stick::PlaceMarker(kSystem32Tool));
    if (UnderWow64()) {
        // The two views really differ: the file is only in the 32-bit one.
        EXPECT_TRUE(stick::Exists("C:\\Windows\\SysWOW64\\velmora-launch-tool.exe"));
        EXPECT_FALSE(stick::Exists("C:\\Windows\\Sysnative\\velmora-launch-tool.exe"));
    }
    LauncherDialog dlg(stick::OnDriveE());
    dlg.m_strToolDefaultPath[2] = "Windows\\System32\\velmora-launch-tool.exe";
    EXPECT_TRUE(LaunchWatched(dlg, 2).empty());
    std::vector<stick::ToolRun> runs = stick::WaitForToolRuns(kSystem32Tool, 1);
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].dir, "C:\\Windows\\System32");
}

// Under WoW64 a program that only the 64-bit System32 holds is not there for
// the launcher: the button falls back to its Path, or shows the error box.
TEST_F(Launch, SixtyFourBitSystemFolderIsNotLookedIn)
{
    if (!UnderWow64())
        GTEST_SKIP() << "32-bit Windows has one System32";
    ASSERT_TRUE(stick::PlaceMarker(kNative64Tool));
    ASSERT_TRUE(stick::PlaceMarker(kStickTool));
    ASSERT_FALSE(stick::Exists("C:\\Windows\\System32\\velmora-launch-64.exe"));
    LauncherDialog dlg(stick::OnDriveE());
    dlg.m_strToolDefaultPath[3] = "Windows\\System32\\velmora-launch-64.exe";
    ExpectNotFoundBox(LaunchWatched(dlg, 3));

    dlg.m_strToolPath[3] = "sub\\tool.exe";
    EXPECT_TRUE(LaunchWatched(dlg, 3).empty());
    EXPECT_EQ(stick::WaitForToolRuns(kStickTool, 1).size(), 1u);
    EXPECT_TRUE(NothingStarted({ kNative64Tool }));
}

TEST_F(Launch, EntriesComeFromTheirOwnIndex)
{
    ASSERT_TRUE(stick::PlaceMarker(kStickTool));
    LauncherDialog dlg(stick::OnDriveE());
    for (int i = 0; i < TOOL_COUNT; ++i)
        dlg.m_strToolPath[i] = i == 5 ? "sub\\tool.exe" : "";
    for (int i = 0; i < TOOL_COUNT; ++i) {
        SCOPED_TRACE(i);
        std::vector<stick::SeenBox> boxes = LaunchWatched(dlg, i);
        EXPECT_EQ(boxes.size(), i == 5 ? 0u : 1u);
    }
    EXPECT_EQ(stick::WaitForToolRuns(kStickTool, 1).size(), 1u);

    // Indexes outside the table start nothing and show nothing.
    EXPECT_TRUE(LaunchWatched(dlg, -1).empty());
    EXPECT_TRUE(LaunchWatched(dlg, TOOL_COUNT).empty());
}

// A program folder whose name cannot be program text: nothing is read from
// the root of the current drive in its place, and a click says why instead
// of a "not found" that would be a false word.
TEST_F(Launch, AnUnusableProgramFolderIsSaidAtTheClickAndReadsNothing)
{
    const std::string rootIni = std::string("C:\\") + stick::kToolFolder + "\\setup.ini";
    ASSERT_TRUE(stick::WriteBytes(rootIni, "[Tools_1]\r\nPath=windows\\notepad.exe\r\n"));
    WCHAR wszSaved[MAX_PATH] = {};
    ::GetCurrentDirectoryW(MAX_PATH, wszSaved);
    ASSERT_TRUE(::SetCurrentDirectoryW(L"C:\\"));
    CString strPath, strWhy;
    ASSERT_FALSE(ProgramDirFromSystemPath(L"C:\\nowhere\\J\u00F6rg\\Velmora.exe", strPath, strWhy));
    LauncherDialog dlg(ProgramFolders{ CString(), "C:", strWhy });
    for (int n = 1; n <= TOOL_COUNT; ++n)
        dlg.ReadToolEntry(n, dlg.m_strToolPath[n - 1], dlg.m_strToolDescription[n - 1],
                          dlg.m_strToolDefaultPath[n - 1]);
    stick::RemoveTree(std::string("C:\\") + stick::kToolFolder);
    ::SetCurrentDirectoryW(wszSaved);
    EXPECT_TRUE(dlg.m_strToolPath[0].IsEmpty()) << "read the setup.ini of the drive's root";

    std::vector<stick::SeenBox> boxes = LaunchWatched(dlg, 0);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, kErrorCaption);
    EXPECT_EQ(boxes[0].text, std::string(strWhy, strWhy.GetLength()));
    EXPECT_NE(boxes[0].text.find("没有短文件名"), std::string::npos) << boxes[0].text;
}

} // namespace
