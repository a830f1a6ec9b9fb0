// StickCheck.exe run as a process on fixture sticks: a clean stick, one
// stick for each thing that can be wrong, the sticks it cannot check, the
// check as on a bare machine, and the demo stick.
#include "tests/stick_check/stick_check_run.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const std::string kSystemTool = "C:\\Program Files\\StickCheckTest\\run.exe";

class StickCheck : public ::testing::Test
{
protected:
    void SetUp() override
    {
        testfiles::RemoveTree(testfiles::ParentDir(kSystemTool));
        ASSERT_TRUE(testfiles::MakeDirs(testfiles::ParentDir(kSystemTool)));
        ASSERT_TRUE(::CopyFileA(sc::MarkerExe().c_str(), kSystemTool.c_str(), FALSE));
    }
    void TearDown() override { testfiles::RemoveTree(testfiles::ParentDir(kSystemTool)); }
};

TEST_F(StickCheck, CleanStickReportsEveryButtonAndNoFindings)
{
    sc::StickFolder stick;
    ASSERT_FALSE(stick.PlaceMarker("tools\\a.exe").empty());
    ASSERT_FALSE(stick.PlaceMarker("工具乗\\乗.exe").empty());
    struct Case { const char* name; std::string ini; };
    const Case cases[] = {
        { "plain", "[Tools_1]\r\nPath=tools\\a.exe\r\nDescription=备份\r\n"
                   "[Tools_3]\r\nPath=工具乗\\乗.exe\r\n" },
        // Written as the profile reader still reads it: case, blanks, quotes, comments.
        { "reader's leeway", "; 工具表\r\n[tools_1]\r\n  path = \"tools\\a.exe\"  \r\nDESCRIPTION=备份\r\n"
                             "[TOOLS_3]\r\nPath=工具乗\\乗.exe\r\n[Other]\r\nPath=\\\\elsewhere\r\n" },
        // A system copy that is missing falls back to the stick's own, as intended.
        { "fallback", "[Tools_1]\r\nDefaultPath=Program Files\\Nowhere\\x.exe\r\nPath=tools\\a.exe\r\n"
                      "Description=备份\r\n[Tools_3]\r\nPath=工具乗\\乗.exe\r\n" },
        // The profile reader ends a line at a lone carriage return too, and
        // takes the old end-of-file mark for a blank.
        { "old line ends", "[Tools_1]\rPath=tools\\a.exe\rDescription=备份\r[Tools_3]\rPath=工具乗\\乗.exe\r" },
        { "end-of-file mark", "[Tools_1]\r\nPath=tools\\a.exe\r\nDescription=备份\r\n"
                              "[Tools_3]\r\nPath=工具乗\\乗.exe\r\n\x1A" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(stick.WriteSetup(c.ini));
        sc::CheckRun run = stick.Check();
        EXPECT_EQ(run.nExit, 0u) << run.out;
        EXPECT_TRUE(run.Findings().empty()) << run.out;
        EXPECT_NE(run.out.find("没有发现问题"), std::string::npos) << run.out;
        EXPECT_EQ(run.err, "");

        const std::string row1 = run.Row(1);
        EXPECT_EQ(row1.find("1 自动备份"), 0u) << row1;
        EXPECT_NE(row1.find("说明：备份"), std::string::npos) << row1;
        sc::RowTarget t1 = sc::TargetOfRow(row1);
        EXPECT_EQ(t1.file, stick.Dir() + "\\tools\\a.exe");
        EXPECT_EQ(t1.dir, stick.Dir() + "\\tools");
        sc::RowTarget t3 = sc::TargetOfRow(run.Row(3));
        EXPECT_EQ(t3.file, stick.Dir() + "\\工具乗\\乗.exe");
        EXPECT_EQ(t3.dir, stick.Dir() + "\\工具乗");
        // The unconfigured buttons say what a click does there.
        for (int n : { 2, 4, 5, 6, 7, 8 })
            EXPECT_TRUE(sc::TargetOfRow(run.Row(n)).bBox) << run.Row(n);
        EXPECT_EQ(run.Row(8).find("8 清痕工具"), 0u) << run.Row(8);
    }
}

// Each broken stick gives the finding that names what is wrong, where,
// and the exit status that says so.
TEST_F(StickCheck, EachFaultGivesItsFinding)
{
    const std::string longValue = "Program Files\\" + std::string(1500 - 14, 'x');
    enum Layout { WithSetup, NoToolFolder, NoSetup, SetupIsFolder };
    struct Case
    {
        const char* name;
        Layout layout;
        std::string ini;
        std::vector<std::vector<const char*>> findings;  // the parts each finding holds
    };
    const std::string gbkTools = "[Tools_1]\r\nPath=tools\\a.exe\r\n";
    const Case cases[] = {
        { "no tool folder", NoToolFolder, "", { { "没有文件夹“驱动和软件”", "放入 setup.ini" } } },
        { "no setup.ini", NoSetup, "", { { "没有 setup.ini", sc::kNotFound } } },
        { "setup.ini is a folder", SetupIsFolder, "", { { "是文件夹而不是文件" } } },
        { "UTF-8 with a mark", WithSetup, "\xEF\xBB\xBF" + gbkTools,
          { { "带字节顺序标记", "第 1 行", "--fix-encoding" } } },
        { "UTF-8 without a mark", WithSetup, gbkTools + u8"Description=备份\r\n",
          { { "UTF-8", "第 3 行起", "--fix-encoding" } } },
        { "UTF-8, old line ends", WithSetup, "[Tools_1]\rPath=tools\\a.exe\r" + std::string(u8"Description=备份\r"),
          { { "UTF-8", "第 3 行起", "--fix-encoding" } } },
        { "UTF-16 LE", WithSetup, sc::Utf16Bytes(u"[Tools_1]\r\nPath=tools\\a.exe\r\nDescription=备份\r\n", false),
          { { "UTF-16", "--fix-encoding" } } },
        { "UTF-16 BE", WithSetup, sc::Utf16Bytes(u"[Tools_1]\r\nPath=tools\\a.exe\r\n", true),
          { { "UTF-16", "--fix-encoding" } } },
        // A copy cut short by one byte: the profile reader still reads the
        // whole characters, and --fix-encoding leaves such a file alone.
        { "UTF-16 with half a character", WithSetup,
          sc::Utf16Bytes(u"[Tools_1]\r\nPath=tools\\a.exe\r\nDefualtPath=x.exe\r\n", false) + "\x41",
          { { "UTF-16", "半个字符", "另存为 GBK" }, { "第 3 行", "看来应为 DefaultPath" } } },
        { "value over 1,023 bytes", WithSetup, gbkTools + "DefaultPath=" + longValue + "\r\n",
          { { "第 3 行", "DefaultPath", "1500 字节", "1,023" } } },
        { "wildcard", WithSetup, "[Tools_1]\r\nPath=tools\\*.exe\r\n",
          { { "第 2 行", "* 或 ?" }, { "按钮 1（自动备份）找不到文件" } } },
        // The doubled backslash is read as one: found, but only by that leniency.
        { "leading backslash", WithSetup, "[Tools_1]\r\nPath=\\tools\\a.exe\r\n",
          { { "第 2 行", "以反斜杠开头", "两个连着的反斜杠", "去掉开头的反斜杠" } } },
        { "drive letter", WithSetup, gbkTools + "DefaultPath=C:\\Windows\\notepad.exe\r\n",
          { { "第 3 行", "以盘符 C: 开头", "去掉盘符" } } },
        { "network path", WithSetup, "[Tools_1]\r\nPath=\\\\server\\share\\a.exe\r\n",
          { { "第 2 行", "网络路径" }, { "按钮 1（自动备份）找不到文件" } } },
        { "misspelt key", WithSetup, gbkTools + "DefualtPath=Windows\\notepad.exe\r\n",
          { { "第 3 行", "[Tools_1]", "“DefualtPath”", "看来应为 DefaultPath" } } },
        { "misspelt key, old line ends", WithSetup, "[Tools_1]\rPath=tools\\a.exe\rDefualtPath=x.exe\r",
          { { "第 3 行", "“DefualtPath”", "看来应为 DefaultPath" } } },
        { "unknown key", WithSetup, gbkTools + "Name=备份\r\n", { { "第 3 行", "“Name”", "请改正键名" } } },
        // The profile reader trims ASCII blanks, not the ideographic one.
        { "ideographic blank after a key", WithSetup, "[Tools_1]\r\nPath　=tools\\a.exe\r\n",
          { { "第 2 行", "看来应为 Path" }, { "没有哪个按钮" } } },
        { "sections never read", WithSetup,
          gbkTools + "[Tools_0]\r\nPath=tools\\a.exe\r\n[Tools_9]\r\n[Tools_01]\r\n",
          { { "第 3 行", "[Tools_0]", "[Tools_1] 到 [Tools_8]" }, { "第 5 行", "[Tools_9]" },
            { "第 6 行", "[Tools_01]" } } },
        { "section twice", WithSetup, gbkTools + "[tools_1]\r\nDefaultPath=x.exe\r\n",
          { { "第 3 行", "[tools_1]", "第 1 行已有", "合成一节" } } },
        { "key twice", WithSetup, gbkTools + "PATH=tools\\b.exe\r\n",
          { { "第 3 行", "Path 又出现一次", "第 2 行已有" } } },
        { "key outside a section", WithSetup, "Path=tools\\a.exe\r\n" + gbkTools,
          { { "第 1 行", "不在任何节里" } } },
        { "file missing", WithSetup, "[Tools_4]\r\nPath=tools\\missing.exe\r\n",
          { { "按钮 4（病毒防护）找不到文件", "tools\\missing.exe 不存在", sc::kNotFound } } },
        { "only the system's copy", WithSetup,
          "[Tools_2]\r\nDefaultPath=Program Files\\StickCheckTest\\run.exe\r\nPath=tools\\gone.exe\r\n",
          { { "按钮 2（数据恢复）只是因为本机系统盘上有", kSystemTool.c_str(), "tools\\gone.exe 不存在" } } },
        { "no association", WithSetup, "[Tools_5]\r\nPath=docs\\readme.zzz\r\n",
          { { "按钮 5（文件粉碎）", "readme.zzz", "没有能打开它的程序" } } },
        { "folder", WithSetup, "[Tools_7]\r\nPath=docs\r\n", { { "按钮 7（个人空间）", "是文件夹", "文件浏览器" } } },
        { "binary", WithSetup, gbkTools + std::string("\0\x01\x02\x03\xFF\x10", 6) + "\r\n",
          { { "第 3 行", "控制字节" } } },
        { "nothing configured", WithSetup, "[Tools_1]\r\nDescription=备份\r\n", { { "没有哪个按钮" } } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sc::StickFolder stick;
        ASSERT_FALSE(stick.PlaceMarker("tools\\a.exe").empty());
        ASSERT_TRUE(testfiles::WriteBytes(stick.Dir() + "\\docs\\readme.zzz", "text"));
        switch (c.layout) {
        case WithSetup: ASSERT_TRUE(stick.WriteSetup(c.ini)); break;
        case NoToolFolder: break;
        case NoSetup: ASSERT_TRUE(testfiles::MakeDirs(stick.Dir() + "\\" + sc::kToolFolder)); break;
        case SetupIsFolder: ASSERT_TRUE(testfiles::MakeDirs(stick.Setup())); break;
        }
        sc::CheckRun run = stick.Check();
        EXPECT_EQ(run.nExit, 1u) << run.out << run.err;
        EXPECT_EQ(run.err, "");
        for (const std::vector<const char*>& parts : c.findings)
            EXPECT_TRUE(run.HasFinding(parts)) << "no finding with \"" << parts[0] << "\" in:\n" << run.out;
        // Every finding is a sentence of its own and every row is there.
        EXPECT_EQ(run.Findings().size(), c.findings.size()) << run.out;
        for (int n = 1; n <= 8; ++n)
            EXPECT_FALSE(run.Row(n).empty()) << n;
    }
}

// A setup.ini that another program holds without sharing cannot be read:
// the launcher would see nothing either.
TEST_F(StickCheck, UnreadableSetupIsAFinding)
{
    sc::StickFolder stick;
    ASSERT_FALSE(stick.PlaceMarker("tools\\a.exe").empty());
    ASSERT_TRUE(stick.WriteSetup("[Tools_1]\r\nPath=tools\\a.exe\r\n"));
    HANDLE hHeld = ::CreateFileA(stick.Setup().c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                 OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(hHeld, INVALID_HANDLE_VALUE);
    sc::CheckRun run = stick.Check();
    ::CloseHandle(hHeld);
    EXPECT_EQ(run.nExit, 1u) << run.out << run.err;
    EXPECT_TRUE(run.HasFinding({ "读不了", "setup.ini", "权限" })) << run.out;
    EXPECT_TRUE(sc::TargetOfRow(run.Row(1)).bBox) << run.Row(1);
}

TEST_F(StickCheck, SticksThatCannotBeCheckedSayWhyAndExitWithTwo)
{
    sc::StickFolder stick;
    // Far more than any tool table: read no further than its size.
    ASSERT_TRUE(stick.WriteSetup("[Tools_1]\r\nPath=" + std::string(3 * 1024 * 1024, 'a') + "\r\n"));
    struct Case { const char* name; std::string args; const char* says; };
    const Case cases[] = {
        { "huge setup.ini", "\"" + stick.Dir() + "\"", "不是正确的文件" },
        { "no such folder", "\"" + stick.Dir() + "\\nowhere\"", "找不到文件夹" },
        { "a file for a folder", "\"" + stick.Setup() + "\"", "找不到文件夹" },
        { "unknown option", "--bogus \"" + stick.Dir() + "\"", "--bogus" },
        { "two folders", "\"" + stick.Dir() + "\" \"" + stick.Dir() + "\"", "不认识的参数" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sc::CheckRun run = sc::RunCheck(sc::CheckExe(), c.args);
        EXPECT_EQ(run.nExit, 2u);
        EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
        EXPECT_EQ(run.out, "");
    }
}

TEST_F(StickCheck, StickOnlyCountsNothingInstalled)
{
    sc::StickFolder stick;
    ASSERT_FALSE(stick.PlaceMarker("tools\\a.exe").empty());
    ASSERT_TRUE(stick.WriteSetup("[Tools_1]\r\nDefaultPath=Program Files\\StickCheckTest\\run.exe\r\n"
                                 "Path=tools\\a.exe\r\n"
                                 "[Tools_2]\r\nDefaultPath=Program Files\\StickCheckTest\\run.exe\r\n"));
    sc::CheckRun here = stick.Check();
    EXPECT_EQ(sc::TargetOfRow(here.Row(1)).file, kSystemTool);
    EXPECT_EQ(sc::TargetOfRow(here.Row(2)).file, kSystemTool);
    EXPECT_TRUE(here.HasFinding({ "按钮 2（数据恢复）只是因为本机系统盘上有", "Path 未设置" })) << here.out;
    EXPECT_EQ(here.Findings().size(), 1u) << here.out;  // button 1 has its own copy

    sc::CheckRun bare = stick.Check("--stick-only");
    EXPECT_EQ(bare.nExit, 1u);
    EXPECT_NE(bare.out.find("只看 Path"), std::string::npos) << bare.out;
    EXPECT_EQ(sc::TargetOfRow(bare.Row(1)).file, stick.Dir() + "\\tools\\a.exe");
    EXPECT_TRUE(sc::TargetOfRow(bare.Row(2)).bBox) << bare.Row(2);
    EXPECT_TRUE(bare.HasFinding({ "按钮 2（数据恢复）找不到文件", "Path 未设置" })) << bare.out;
    EXPECT_EQ(bare.Findings().size(), 1u) << bare.out;
}

// Beside the launcher and started from elsewhere, it checks its own folder.
TEST_F(StickCheck, WithoutAFolderItChecksItsOwn)
{
    sc::StickFolder stick;
    ASSERT_TRUE(stick.PlacePrograms());
    ASSERT_FALSE(stick.PlaceMarker("tools\\a.exe").empty());
    ASSERT_TRUE(stick.WriteSetup("[Tools_6]\r\nPath=tools\\a.exe\r\n"));
    sc::CheckRun run = stick.Check("", true);
    EXPECT_EQ(run.nExit, 0u) << run.out;
    EXPECT_EQ(sc::TargetOfRow(run.Row(6)).file, stick.Dir() + "\\tools\\a.exe");
}

TEST_F(StickCheck, DemoStickOpensWhatItsReadmeSays)
{
    sc::CheckRun run = sc::RunCheck(sc::CheckExe(), "\"" + sc::DemoDir() + "\"");
    EXPECT_EQ(run.nExit, 1u) << run.out;
    char szSystem[MAX_PATH] = {};
    ::GetSystemDirectoryA(szSystem, MAX_PATH);
    const std::string drive(szSystem, 2);
    struct Case { int n; std::string opens; };
    const Case cases[] = {
        { 1, "\\explorer.exe" }, { 2, "\\regedit.exe" }, { 3, "\\taskmgr.exe" },
        { 4, sc::DemoDir() + "\\驱动和软件\\av-demo.bat" }, { 5, "\\notepad.exe" },
        { 6, "\\winver.exe" }, { 7, sc::DemoDir() + "\\驱动和软件\\个人空间" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.n);
        std::string file = sc::TargetOfRow(run.Row(c.n)).file;
        ASSERT_GE(file.size(), c.opens.size()) << run.Row(c.n);
        EXPECT_EQ(file.substr(file.size() - c.opens.size()), c.opens);
        EXPECT_EQ(c.opens[0] == '\\' ? drive : sc::DemoDir(), file.substr(0, c.opens[0] == '\\' ? 2 : sc::DemoDir().size()));
    }
    EXPECT_TRUE(sc::TargetOfRow(run.Row(8)).bBox);
    // Five buttons rely on programs of the system, one opens a folder.
    for (int n : { 1, 2, 3, 5, 6 })
        EXPECT_TRUE(run.HasFinding({ ("按钮 " + std::to_string(n) + "（").c_str(), "只是因为本机系统盘上有" }))
            << n;
    EXPECT_TRUE(run.HasFinding({ "按钮 7（个人空间）", "是文件夹" }));
    EXPECT_EQ(run.Findings().size(), 6u) << run.out;
}

} // namespace
