// --fix-encoding: UTF-8 with and without a mark and UTF-16 become GBK with
// the original kept as setup.ini.bak, after which the launcher opens the
// right tools, on a machine of any code page; what cannot be rewritten is
// left exactly as it was, and every failure says what the system said and
// where the original is.
#include "tests/stick_check/stick_check_run.h"

#include "framework/code_page.h"
#include "programs/stick_check/encoding_fix.h"
#include "tests/support/e2e_user.h"
#include "tests/support/test_bed.h"

#include <gtest/gtest.h>

#include <string.h>

#include <algorithm>
#include <iostream>
#include <string>
#include <vector>

namespace {

// The names in the folder of setup.ini, sorted.
std::vector<std::string> FolderNames(const sc::StickFolder& stick)
{
    std::vector<std::string> names;
    WIN32_FIND_DATAW fd;
    HANDLE h = ::FindFirstFileW(CWideText((stick.Dir() + "\\" + sc::kToolFolder + "\\*").c_str()), &fd);
    if (h == INVALID_HANDLE_VALUE)
        return names;
    do {
        std::string name(TextFromWide(fd.cFileName));
        if (name != "." && name != "..")
            names.push_back(name);
    } while (::FindNextFileW(h, &fd));
    ::FindClose(h);
    std::sort(names.begin(), names.end());
    return names;
}

const std::vector<std::string> kOnlySetup = { "setup.ini" };
const std::vector<std::string> kSetupAndBackup = { "setup.ini", "setup.ini.bak" };

// The tool table the launcher needs, in GBK; 乗 ends in the byte 0x5C.
const char kGbkSetup[] = "[Tools_1]\r\nPath=驱动和软件\\工具\\乗.exe\r\nDescription=备份工具\r\n"
                         "[Tools_2]\r\nPath=tools\\a.exe\r\n";
const char16_t kSetupText[] = u"[Tools_1]\r\nPath=驱动和软件\\工具\\乗.exe\r\nDescription=备份工具\r\n"
                              u"[Tools_2]\r\nPath=tools\\a.exe\r\n";

TEST(FixEncoding, RewritesInGbkKeepsTheOriginalAndTheLauncherOpensTheTools)
{
    const std::string utf8 = u8"[Tools_1]\r\nPath=驱动和软件\\工具\\乗.exe\r\nDescription=备份工具\r\n"
                             u8"[Tools_2]\r\nPath=tools\\a.exe\r\n";
    struct Case { const char* name; std::string original; const char* from; };
    const Case cases[] = {
        { "UTF-8 with a mark", "\xEF\xBB\xBF" + utf8, "UTF-8" },
        { "UTF-8 without a mark", utf8, "UTF-8" },
        { "UTF-16 LE", sc::Utf16Bytes(kSetupText, false), "UTF-16" },
        { "UTF-16 BE", sc::Utf16Bytes(kSetupText, true), "UTF-16" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sc::StickFolder stick;
        ASSERT_TRUE(stick.PlacePrograms());
        const std::string gbkTool = stick.PlaceMarker("驱动和软件\\工具\\乗.exe");
        const std::string tool = stick.PlaceMarker("tools\\a.exe");
        ASSERT_FALSE(gbkTool.empty());
        ASSERT_TRUE(stick.WriteSetup(c.original));

        sc::CheckRun fix = stick.Check("--fix-encoding");
        // The check that follows finds only the six buttons left unconfigured.
        EXPECT_EQ(fix.nExit, 1u) << fix.out << fix.err;
        EXPECT_NE(fix.out.find(c.from), std::string::npos) << fix.out;
        EXPECT_NE(fix.out.find("setup.ini.bak"), std::string::npos) << fix.out;
        EXPECT_EQ(fix.Findings().size(), 6u) << fix.out;
        for (const std::string& finding : fix.Findings())
            EXPECT_NE(finding.find("没有配置"), std::string::npos) << finding;
        EXPECT_EQ(testfiles::ReadBytes(stick.Setup()), kGbkSetup);
        EXPECT_EQ(testfiles::ReadBytes(stick.Setup() + ".bak"), c.original);
        EXPECT_EQ(FolderNames(stick), std::vector<std::string>({ "setup.ini", "setup.ini.bak", "工具" }))
            << "a temporary file was left behind";
        // Redirected on a 936 machine the report is GBK, as ever; elsewhere
        // UTF-8 with a byte-order mark.
        if (MachineUsesProgramCodePage()) {
            EXPECT_EQ(fix.raw, fix.out);
        } else {
            EXPECT_EQ(fix.raw, "\xEF\xBB\xBF" + sc::Utf8FromGbk(fix.out));
        }
        EXPECT_EQ(stick.Check().Findings().size(), 6u);

        sc::LauncherRun launcher(stick.Dir() + "\\Velmora.exe");
        ASSERT_NE(launcher.Window(), nullptr);
        launcher.Click(1);
        launcher.Click(2);
        std::vector<testfiles::ToolRun> runs = testfiles::WaitForToolRuns(gbkTool, 1);
        ASSERT_EQ(runs.size(), 1u);
        EXPECT_EQ(runs[0].dir, stick.Dir() + "\\驱动和软件\\工具");
        EXPECT_EQ(testfiles::WaitForToolRuns(tool, 1).size(), 1u);
        EXPECT_FALSE(launcher.BoxShown());
    }
}

// Valid UTF-8 can be GBK: 小写 is D0 A1 D0 B4 in GBK, which UTF-8 reads as
// Сд. The files the paths name decide which reading is right; the finding,
// the row and the fix all follow that one decision, and a file that nothing
// decides is left exactly as it was.
TEST(FixEncoding, AFileThatIsValidUtf8IsRewrittenOnlyWhenItsPathsSaySo)
{
    struct Case
    {
        const char* name;
        std::string original;
        const char* tool;          // placed on the stick ("" for none)
        DWORD nFixExit;            // of --fix-encoding
        const char* says;          // in what it said
        bool bRewritten;
        bool bClickOpens;          // after it, a click on button 1 starts the tool
    };
    const std::string gbk = std::string("[Tools_1]\r\nPath=小写\\Marker.exe\r\n");
    const std::string utf8 = u8"[Tools_1]\r\nPath=小写\\Marker.exe\r\n";
    const Case cases[] = {
        { "GBK whose bytes are valid UTF-8, its tool there", gbk, "小写\\Marker.exe", 1, "它是 GBK 文本", false, true },
        { "UTF-8, its tool there", utf8, "小写\\Marker.exe", 1, "改存为 GBK", true, true },
        { "either, its tool nowhere", gbk, "", 2, "分不出", false, false },
        // With a mark, the mark decides unless the GBK reading finds the files.
        { "a mark on GBK whose tool is there", "\xEF\xBB\xBF" + gbk, "小写\\Marker.exe", 2, "不带 BOM 的 GBK", false,
          false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sc::StickFolder stick;
        ASSERT_TRUE(stick.PlacePrograms());
        const std::string tool = *c.tool ? stick.PlaceMarker(c.tool) : std::string();
        ASSERT_TRUE(stick.WriteSetup(c.original));

        // The check and its row agree before anything is written.
        sc::CheckRun check = stick.Check();
        const sc::RowTarget row = sc::TargetOfRow(check.Row(1));
        if (!c.bRewritten && c.bClickOpens) {
            EXPECT_EQ(row.file, tool) << check.out;
            EXPECT_FALSE(check.HasFinding({ "UTF-8" })) << check.out;
            EXPECT_FALSE(check.HasFinding({ "按钮 1（自动备份）找不到文件" })) << check.out;
        }
        if (c.bRewritten) {
            EXPECT_TRUE(row.bBox) << check.out;
            EXPECT_TRUE(check.HasFinding({ "UTF-8", "--fix-encoding" })) << check.out;
        }

        sc::CheckRun fix = stick.Check("--fix-encoding");
        EXPECT_EQ(fix.nExit, c.nFixExit) << fix.out << fix.err;
        EXPECT_NE((fix.out + fix.err).find(c.says), std::string::npos) << fix.out << fix.err;
        if (c.bRewritten) {
            EXPECT_EQ(testfiles::ReadBytes(stick.Setup()), gbk);
            EXPECT_EQ(testfiles::ReadBytes(stick.Setup() + ".bak"), c.original);
        } else {
            EXPECT_EQ(testfiles::ReadBytes(stick.Setup()), c.original);
            EXPECT_EQ(sc::Attributes(stick.Setup() + ".bak"), INVALID_FILE_ATTRIBUTES);
        }
        if (!c.bClickOpens)
            continue;
        sc::LauncherRun launcher(stick.Dir() + "\\Velmora.exe");
        ASSERT_NE(launcher.Window(), nullptr);
        launcher.Click(1);
        EXPECT_EQ(testfiles::WaitForToolRuns(tool, 1).size(), 1u);
        EXPECT_FALSE(launcher.BoxShown());
    }
}

TEST(FixEncoding, WhatCannotBeRewrittenStaysAsItWas)
{
    const std::string utf8 = u8"[Tools_1]\r\nPath=tools\\a.exe\r\n";
    enum Setup { AsIs, ReadOnly, OldBackup };
    struct Case { const char* name; std::string original; Setup setup; DWORD nExit; const char* says; };
    const Case cases[] = {
        // With a mark, so that the file is UTF-8 beyond doubt.
        { "no GBK form", "\xEF\xBB\xBF" + utf8 + u8"Description=备份\r\n" + u8"; 笑\U0001F600\r\n", AsIs, 2,
          "第 4 行的字符 U+1F600" },
        { "no GBK form, old line ends", "\xEF\xBB\xBF" + std::string(u8"[Tools_1]\rPath=tools\\a.exe\r\r\n; 笑\U0001F600\r"),
          AsIs, 2, "第 4 行的字符 U+1F600" },
        // Without one, valid UTF-8 whose paths are the same in both readings could be GBK.
        { "either, no path to tell", utf8 + u8"Description=备份\r\n", AsIs, 2, "分不出" },
        { "read-only file", "\xEF\xBB\xBF" + utf8, ReadOnly, 2, "只读" },
        { "backup already there", "\xEF\xBB\xBF" + utf8, OldBackup, 2, "setup.ini.bak 已经存在" },
        { "broken UTF-16", sc::Utf16Bytes(u"[Tools_1]", false) + "\x41", AsIs, 2, "不是完整的 UTF-16 文本" },
        // The check that follows finds the seven buttons left unconfigured.
        { "already GBK", "[Tools_1]\r\nPath=tools\\a.exe\r\nDescription=备份\r\n", AsIs, 1, "不用改写" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sc::StickFolder stick;
        ASSERT_FALSE(stick.PlaceMarker("tools\\a.exe").empty());
        ASSERT_TRUE(stick.WriteSetup(c.original));
        if (c.setup == ReadOnly) {
            ASSERT_TRUE(::SetFileAttributesW(CWideText(stick.Setup().c_str()), FILE_ATTRIBUTE_READONLY));
        }
        if (c.setup == OldBackup) {
            ASSERT_TRUE(testfiles::WriteBytes(stick.Setup() + ".bak", "older"));
        }

        sc::CheckRun fix = stick.Check("--fix-encoding");
        EXPECT_EQ(fix.nExit, c.nExit) << fix.out << fix.err;
        EXPECT_NE((fix.out + fix.err).find(c.says), std::string::npos) << fix.out << fix.err;
        EXPECT_EQ(testfiles::ReadBytes(stick.Setup()), c.original);
        EXPECT_EQ(FolderNames(stick), c.setup == OldBackup ? kSetupAndBackup : kOnlySetup);
        if (c.setup == OldBackup) {
            EXPECT_EQ(testfiles::ReadBytes(stick.Setup() + ".bak"), "older");
        }
        ::SetFileAttributesW(CWideText(stick.Setup().c_str()), FILE_ATTRIBUTE_NORMAL);
    }
}

// Always GBK, whatever the machine's code page: a Traditional Chinese
// Windows (950) used to get Big5 bytes, which broke the stick, and an
// English one (1252) refused every Chinese character.
TEST(FixEncoding, WritesGbkOnEveryCodePage)
{
    const std::string utf8 = u8"[Tools_1]\r\nPath=驱动和软件\\工具\\乗.exe\r\nDescription=备份工具\r\n"
                             u8"[Tools_2]\r\nPath=tools\\a.exe\r\n";
    for (const char* locale : { "zh_TW.UTF-8", "en_US.UTF-8", "ja_JP.UTF-8" }) {
        SCOPED_TRACE(locale);
        sc::StickFolder stick;
        ASSERT_TRUE(stick.WriteSetup("\xEF\xBB\xBF" + utf8));
        sc::CheckRun fix;
        if (!sc::RunCheckOnCodePage(locale, "--fix-encoding '" + stick.Dir() + "'", fix)) {
            std::cout << "[ SKIPPED  ] no locale " << locale << " on this host\n";
            continue;
        }
        EXPECT_EQ(testfiles::ReadBytes(stick.Setup()), kGbkSetup) << fix.out << fix.err;
        EXPECT_EQ(testfiles::ReadBytes(stick.Setup() + ".bak"), "\xEF\xBB\xBF" + utf8);
        EXPECT_NE(fix.out.find("改存为 GBK"), std::string::npos) << fix.out << fix.err;
        // Its report off 936 is UTF-8 with a byte-order mark.
        EXPECT_EQ(fix.raw.compare(0, 3, "\xEF\xBB\xBF"), 0);
    }
}

// The failures Wine can show: a file another program holds open, a disk
// that is full, a folder whose path leaves no room for the new file's name.
TEST(FixEncoding, AFailedStepSaysWhatTheSystemSaidAndLosesNothing)
{
    const std::string original = "\xEF\xBB\xBF" + std::string(u8"[Tools_1]\r\nPath=tools\\a.exe\r\n");

    // Held open without sharing deletion: the replace is refused.
    {
        sc::StickFolder stick;
        ASSERT_TRUE(stick.WriteSetup(original));
        HANDLE hHeld = ::CreateFileW(CWideText(stick.Setup().c_str()), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                     nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(hHeld, INVALID_HANDLE_VALUE);
        sc::CheckRun fix = stick.Check("--fix-encoding");
        ::CloseHandle(hHeld);
        EXPECT_EQ(fix.nExit, 2u);
        EXPECT_NE(fix.err.find("还是原来的样子"), std::string::npos) << fix.err;
        EXPECT_NE(fix.err.find("请关掉正打开着它的程序"), std::string::npos) << fix.err;
        EXPECT_EQ(testfiles::ReadBytes(stick.Setup()), original);
        EXPECT_EQ(FolderNames(stick), kOnlySetup) << "a temporary file was left behind";
    }

    // A path so long that setup.ini fits and its backup's name does not.
    {
        sc::StickFolder stick;
        // In UTF-16 units, as the system counts: the folder of setup.ini
        // takes 248, setup.ini 258, setup.ini.bak would need 262.
        std::string root = stick.Dir();
        while (root.size() < 242)
            root += root.size() + 40 < 242 ? "\\" + std::string(39, 'd') : "d";
        sc::StickFolder deep(root);
        ASSERT_TRUE(deep.WriteSetup(original));
        ASSERT_EQ(CWideText(deep.Setup().c_str()).GetLength(), 258);
        sc::CheckRun fix = deep.Check("--fix-encoding");
        EXPECT_EQ(fix.nExit, 2u);
        EXPECT_NE(fix.err.find("路径太长"), std::string::npos) << fix.err;
        EXPECT_EQ(fix.err.find("盘可能是只读的"), std::string::npos) << fix.err;
        EXPECT_EQ(fix.err.find("已经存在"), std::string::npos) << fix.err;
        EXPECT_EQ(testfiles::ReadBytes(deep.Setup()), original);
    }

    // A full stick: a small memory disk of the host, mounted for the test on
    // a folder of its own (suites side by side each mount theirs).
    const std::string done = testbed::ScratchDir() + "/stickcheck-full-" +
                             std::to_string(::GetCurrentProcessId()) + ".done";
    std::string mounted = e2e::RunUnix("/bin/sh", "-c \"m=$(mktemp -d /tmp/stickcheck-full.XXXXXX); "
                                                  "if mount -t tmpfs -o size=32k tmpfs $m; then echo ok $m; "
                                                  "else rmdir $m; echo no; fi >'" + done + "'\"",
                                       done, 15000);
    ::DeleteFileW(CWideText(e2e::NativePath(done.c_str()).c_str()));
    if (mounted.compare(0, 3, "ok ") != 0) {
        std::cout << "[ SKIPPED  ] no full disk: this host cannot mount a small one\n";
        return;
    }
    const std::string mount = mounted.substr(3, mounted.find_last_not_of("\r\n") - 2);
    {
        sc::StickFolder stick(e2e::NativePath((mount + "/stick").c_str()), false);
        ASSERT_TRUE(stick.WriteSetup(original));
        // Fill what is left.
        HANDLE hFill = ::CreateFileW(CWideText((stick.Dir() + "\\fill").c_str()), GENERIC_WRITE, 0, nullptr,
                                     CREATE_ALWAYS, 0, nullptr);
        ASSERT_NE(hFill, INVALID_HANDLE_VALUE);
        const std::string block(4096, 'f');
        DWORD nWritten = 0;
        while (::WriteFile(hFill, block.data(), static_cast<DWORD>(block.size()), &nWritten, nullptr) && nWritten)
            ;
        ::CloseHandle(hFill);
        sc::CheckRun fix = stick.Check("--fix-encoding");
        EXPECT_EQ(fix.nExit, 2u);
        EXPECT_NE(fix.err.find("盘已经满了"), std::string::npos) << fix.err;
        EXPECT_EQ(testfiles::ReadBytes(stick.Setup()), original);
        EXPECT_EQ(FolderNames(stick), kOnlySetup) << "a temporary file was left behind";
    }
    e2e::RunUnix("/bin/sh", "-c \"umount '" + mount + "'; rmdir '" + mount + "'; echo ok >'" + done + "'\"", done, 15000);
    ::DeleteFileW(CWideText(e2e::NativePath(done.c_str()).c_str()));
}

// The outcomes Wine cannot provoke, as the fix's own steps decide them.
TEST(FixEncoding, EachReplaceOutcomeHasItsTrueSentence)
{
    // Only "not found" frees the backup's name.
    EXPECT_EQ(BackupNameState(INVALID_FILE_ATTRIBUTES, ERROR_FILE_NOT_FOUND), BackupName::FREE);
    EXPECT_EQ(BackupNameState(INVALID_FILE_ATTRIBUTES, ERROR_PATH_NOT_FOUND), BackupName::FREE);
    EXPECT_EQ(BackupNameState(INVALID_FILE_ATTRIBUTES, ERROR_ACCESS_DENIED), BackupName::UNKNOWN);
    EXPECT_EQ(BackupNameState(INVALID_FILE_ATTRIBUTES, ERROR_FILENAME_EXCED_RANGE), BackupName::UNKNOWN);
    EXPECT_EQ(BackupNameState(FILE_ATTRIBUTE_ARCHIVE, 0), BackupName::TAKEN);

    struct Case
    {
        const char* name;
        ReplaceFailure failure;
        bool bRestore;                      // the original must be moved back first
        bool bDeleteTemp;
        std::vector<const char*> says;
        std::vector<const char*> never;
    };
    auto failure = [](DWORD nError, BOOL bSetup, BOOL bBackup, BOOL bTried, DWORD nRestore, BOOL bTemp) {
        ReplaceFailure f;
        f.nReplaceError = nError;
        f.bSetupThere = bSetup;
        f.bBackupThere = bBackup;
        f.bRestoreTried = bTried;
        f.nRestoreError = nRestore;
        f.bTempLeft = bTemp;
        return f;
    };
    const Case cases[] = {
        { "1175: the original could not be removed", failure(ERROR_UNABLE_TO_REMOVE_REPLACED, TRUE, FALSE, FALSE, 0, TRUE),
          false, true, { "删不掉", "还是原来的样子", "请关掉" }, { "setup.ini.bak 里" } },
        { "1176: the new file could not be renamed", failure(ERROR_UNABLE_TO_MOVE_REPLACEMENT, TRUE, FALSE, FALSE, 0, TRUE),
          false, true, { "改不了名", "还是原来的样子" }, { "setup.ini.bak 里" } },
        { "1177, moved back", failure(ERROR_UNABLE_TO_MOVE_REPLACEMENT_2, TRUE, FALSE, TRUE, 0, TRUE),
          false, true, { "已被改名为", "已经从", "改回原名", "还是原来的样子" }, {} },
        { "1177, the move back failed too", failure(ERROR_UNABLE_TO_MOVE_REPLACEMENT_2, FALSE, TRUE, TRUE, ERROR_ACCESS_DENIED, TRUE),
          true, true, { "现在不在了", "原件只保存在", "setup.ini.bak", "改回原名也失败了", "ren" }, { "没有改写" } },
        { "any other, the original under the backup's name", failure(ERROR_GEN_FAILURE, FALSE, TRUE, FALSE, 0, TRUE),
          true, true, { "现在不在了", "setup.ini.bak", "ren" }, { "没有改写" } },
        { "any other, both gone", failure(ERROR_GEN_FAILURE, FALSE, FALSE, FALSE, 0, TRUE),
          false, false, { "都不在了", "stk1.tmp" }, { "没有改写" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The state after the failure decides (here, as seen before any move back).
        EXPECT_EQ(MustRestore(c.failure.nReplaceError, c.failure.bSetupThere, c.failure.bBackupThere) != FALSE,
                  c.bRestore);
        EXPECT_EQ(MayDeleteTemp(c.failure) != FALSE, c.bDeleteTemp);
        const std::string said = ReplaceFailureMessage(c.failure, "E:\\驱动和软件\\setup.ini",
                                                       "E:\\驱动和软件\\setup.ini.bak", "E:\\驱动和软件\\stk1.tmp");
        for (const char* part : c.says)
            EXPECT_NE(said.find(part), std::string::npos) << part << " not in " << said;
        for (const char* part : c.never)
            EXPECT_EQ(said.find(part), std::string::npos) << part << " in " << said;
    }
    EXPECT_NE(WriteFailureReason(ERROR_DISK_FULL).find("盘已经满了"), std::string::npos);
    EXPECT_NE(WriteFailureReason(ERROR_FILENAME_EXCED_RANGE).find("路径太长"), std::string::npos);
}

} // namespace
