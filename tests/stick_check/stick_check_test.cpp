// StickCheck.exe run as a process on fixture sticks: a clean stick, one
// stick for each thing that can be wrong and each trap a stick preparer
// meets, the sticks it cannot check, the check as on a bare machine, and
// the demo stick.
#include "tests/stick_check/stick_check_run.h"

#include "framework/code_page.h"

#include <gtest/gtest.h>

#include <ctype.h>
#include <string.h>

#include <string>
#include <vector>

namespace {

const std::string kSystemTool = "C:\\Program Files\\StickCheckTest\\run.exe";

// Sections for the buttons a case leaves out, so that each case shows only
// its own findings: every button that has no section gets one too.
std::string WithEveryButton(const std::string& ini)
{
    // UTF-16 text gets its sections in UTF-16, before a last odd byte.
    const bool bLittle = ini.compare(0, 2, "\xFF\xFE") == 0, bBig = ini.compare(0, 2, "\xFE\xFF") == 0;
    std::string lower;
    for (size_t i = bLittle || bBig ? 2 + (bBig ? 1 : 0) : 0; i < ini.size(); i += bLittle || bBig ? 2 : 1)
        lower += static_cast<char>(tolower(static_cast<unsigned char>(ini[i])));
    std::string more;
    for (int n = 1; n <= 8; ++n)
        if (lower.find("[tools_" + std::to_string(n) + "]") == std::string::npos)
            more += "[Tools_" + std::to_string(n) + "]\r\nPath=tools\\a.exe\r\n";
    if (!bLittle && !bBig)
        return ini + more;
    const std::string wide = sc::Utf16Bytes(std::u16string(more.begin(), more.end()), bBig).substr(2);
    const size_t nEven = ini.size() & ~static_cast<size_t>(1);
    return ini.substr(0, nEven) + wide + ini.substr(nEven);
}

class StickCheck : public ::testing::Test
{
protected:
    void SetUp() override
    {
        testfiles::RemoveTree(testfiles::ParentDir(kSystemTool));
        ASSERT_TRUE(testfiles::MakeDirs(testfiles::ParentDir(kSystemTool)));
        ASSERT_TRUE(sc::CopyTo(sc::MarkerExe(), kSystemTool));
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
                              "[Tools_3]\r\nPath=工具乗\\乗.exe\r\n\x1A\r\n" },
        // The profile reader reads UTF-16 with its mark as Unicode: it works.
        { "UTF-16 LE", sc::Utf16Bytes(u"[Tools_1]\r\nPath=tools\\a.exe\r\nDescription=备份\r\n"
                                      u"[Tools_3]\r\nPath=工具乗\\乗.exe\r\n", false) },
        { "UTF-16 BE", sc::Utf16Bytes(u"[Tools_1]\r\nPath=tools\\a.exe\r\nDescription=备份\r\n"
                                      u"[Tools_3]\r\nPath=工具乗\\乗.exe\r\n", true) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string ini = WithEveryButton(c.ini);
        ASSERT_TRUE(stick.WriteSetup(ini));
        sc::CheckRun run = stick.Check();
        EXPECT_EQ(run.nExit, 0u) << run.out;
        EXPECT_TRUE(run.Findings().empty()) << run.out;
        EXPECT_NE(run.out.find("没有发现问题"), std::string::npos) << run.out;
        EXPECT_EQ(run.err, "");

        const std::string row1 = run.Row(1);
        EXPECT_EQ(row1.find("按钮 1 自动备份\n"), 0u) << row1;
        EXPECT_NE(row1.find("\n  说明：备份\n"), std::string::npos) << row1;
        sc::RowTarget t1 = sc::TargetOfRow(row1);
        EXPECT_EQ(t1.file, stick.Dir() + "\\tools\\a.exe");
        EXPECT_EQ(t1.dir, stick.Dir() + "\\tools");
        sc::RowTarget t3 = sc::TargetOfRow(run.Row(3));
        EXPECT_EQ(t3.file, stick.Dir() + "\\工具乗\\乗.exe");
        EXPECT_EQ(t3.dir, stick.Dir() + "\\工具乗");
        EXPECT_EQ(run.Row(8).find("按钮 8 清痕工具\n"), 0u) << run.Row(8);
    }
}

enum Layout { WithSetup, NoToolFolder, NoSetup, SetupIsFolder, NoLauncher };
struct FaultCase
{
    const char* name;
    Layout layout;
    std::string ini;                                 // the other buttons are added
    std::vector<std::vector<const char*>> findings;  // the parts each finding holds
    std::vector<std::vector<const char*>> notes = {};
    std::vector<const char*> never = {};             // words no finding or note may hold
};

void PlaceFixtureFiles(const sc::StickFolder& stick)
{
    ASSERT_FALSE(stick.PlaceMarker("tools\\a.exe").empty());
    ASSERT_TRUE(testfiles::WriteBytes(stick.Dir() + "\\docs\\readme.zzz", "text"));
    ASSERT_TRUE(testfiles::WriteBytes(stick.Dir() + "\\tools\\empty.exe", ""));
    ASSERT_TRUE(testfiles::WriteBytes(stick.Dir() + "\\tools\\notes.exe", "this is text, saved as .exe\r\n"));
    ASSERT_TRUE(sc::CopyTo(sc::MarkerExe(), stick.Dir() + "\\tools\\run"));
    // Named in UTF-8 by a case below: found only when the file is read as UTF-8.
    ASSERT_FALSE(stick.PlaceMarker("工具\\b.exe").empty());
    // Named in GBK whose bytes are valid UTF-8 (小写 is D0 A1 D0 B4).
    ASSERT_FALSE(stick.PlaceMarker("小写\\c.exe").empty());
}

void CheckFaultCases(const std::vector<FaultCase>& cases, DWORD nExitWithoutFindings = 0)
{
    for (const FaultCase& c : cases) {
        SCOPED_TRACE(c.name);
        sc::StickFolder stick("", c.layout != NoLauncher);
        PlaceFixtureFiles(stick);
        switch (c.layout) {
        case WithSetup:
        case NoLauncher: ASSERT_TRUE(stick.WriteSetup(WithEveryButton(c.ini))); break;
        case NoToolFolder: break;
        case NoSetup: ASSERT_TRUE(testfiles::MakeDirs(stick.Dir() + "\\" + sc::kToolFolder)); break;
        case SetupIsFolder: ASSERT_TRUE(testfiles::MakeDirs(stick.Setup())); break;
        }
        sc::CheckRun run = stick.Check();
        EXPECT_EQ(run.nExit, c.findings.empty() ? nExitWithoutFindings : 1u) << run.out << run.err;
        EXPECT_EQ(run.err, "");
        for (const std::vector<const char*>& parts : c.findings)
            EXPECT_TRUE(run.HasFinding(parts)) << "no finding with \"" << parts[0] << "\" in:\n" << run.out;
        for (const std::vector<const char*>& parts : c.notes)
            EXPECT_TRUE(run.HasNote(parts)) << "no note with \"" << parts[0] << "\" in:\n" << run.out;
        // Every finding is a sentence of its own and every button is there.
        EXPECT_EQ(run.Findings().size(), c.findings.size()) << run.out;
        EXPECT_EQ(run.Notes().size(), c.notes.size()) << run.out;
        for (const char* word : c.never)
            EXPECT_EQ(run.out.find(word), std::string::npos) << "\"" << word << "\" in:\n" << run.out;
        for (int n = 1; n <= 8; ++n)
            EXPECT_FALSE(run.Row(n).empty()) << n;
    }
}

// Each broken stick gives the finding that names what is wrong, where, and
// the exit status that says so; what changes no click is a note.
// A kit unpacked by a zip folder of another code page: the tool folder and
// the guide come out under misread names (their GBK bytes read in the OEM
// code page, or UTF-8 bytes where the flag was not honoured). StickCheck
// names the misreading and the mend, instead of only a missing folder.
TEST_F(StickCheck, NamesOfTheKitMisreadByAnUnpackerAreToldAsSuch)
{
    struct Case {
        const char* name;
        std::wstring folder;  // the tool folder's name as unpacked
        std::wstring guide;   // the guide's, or none
        std::vector<const char*> finding;  // the parts of the one finding, or none
        std::vector<const char*> note = {};
    };
    const Case cases[] = {
        { "English Explorer (437)", L"\u255f\u00b2\u2562\u00bb\u2551\u2550\u255a\u03c6\u255d\u25a0",
          L"\u2553\u255e\u256b\u2248\u2566\u2561\u251c\u2248.txt",
          { "“驱动和软件”按代码页 437 读错", "以 GBK 保存", "英文 Windows 的资源管理器", "7-Zip", "README-FIRST.txt",
            "改名为“驱动和软件”", "改名为“制作说明.txt”", sc::kNotFound } },
        { "Western European Explorer (850)", L"\u00c3\u00b2\u00c2\u00bb\u2551\u2550\u255a\u00dd\u255d\u25a0", L"",
          { "按代码页 850 读错", "西欧语言", "改名为“驱动和软件”" }, },
        { "an unpacker of ANSI code page 1252", L"\u00c7\u00fd\u00b6\u00af\u00ba\u00cd\u00c8\u00ed\u00bc\u00fe", L"",
          { "按代码页 1252 读错", "ANSI" } },
        { "UTF-8 names read by an English Explorer before Windows 10",
          L"\u0398\u2310\u2592\u03c3\u00e8\u00bf\u03c3\u00c6\u00ee\u03a6\u255c\u00bb\u03a3\u2557\u2562", L"",
          { "以 UTF-8 保存", "按代码页 437 读错", "Windows 10 以前" } },
        // Another name is no misreading: the plain finding.
        { "an unrelated folder", L"tools", L"", { "没有文件夹“驱动和软件”（应在", "放入 setup.ini" } },
        // Only the guide misread: nothing a click needs, a note.
        { "the guide alone", L"驱动和软件", L"\u2553\u255e\u256b\u2248\u2566\u2561\u251c\u2248.txt", {},
          { "说明“制作说明.txt”按代码页 437 读错", "改名为“制作说明.txt”" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sc::StickFolder stick;
        ASSERT_FALSE(stick.PlaceMarker("tools\\a.exe").empty());
        const std::wstring root = CWideText(stick.Dir().c_str()).Text();
        ASSERT_TRUE(::CreateDirectoryW((root + L"\\" + c.folder).c_str(), nullptr) || c.folder == L"tools");
        const std::string ini = WithEveryButton("");
        HANDLE hFile = ::CreateFileW((root + L"\\" + c.folder + L"\\setup.ini").c_str(), GENERIC_WRITE, 0, nullptr,
                                     CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(hFile, INVALID_HANDLE_VALUE);
        DWORD nWritten = 0;
        ASSERT_TRUE(::WriteFile(hFile, ini.data(), static_cast<DWORD>(ini.size()), &nWritten, nullptr));
        ::CloseHandle(hFile);
        if (!c.guide.empty()) {
            hFile = ::CreateFileW((root + L"\\" + c.guide).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
            ASSERT_NE(hFile, INVALID_HANDLE_VALUE);
            ::CloseHandle(hFile);
        }
        sc::CheckRun run = stick.Check();
        EXPECT_EQ(run.nExit, c.finding.empty() ? 0u : 1u) << run.out << run.err;
        EXPECT_EQ(run.Findings().size(), c.finding.empty() ? 0u : 1u) << run.out;
        if (!c.finding.empty()) {
            EXPECT_TRUE(run.HasFinding(c.finding)) << run.out;
        }
        EXPECT_EQ(run.Notes().size(), c.note.empty() ? 0u : 1u) << run.out;
        if (!c.note.empty()) {
            EXPECT_TRUE(run.HasNote(c.note)) << run.out;
        }
    }
}

TEST_F(StickCheck, EachFaultGivesItsFinding)
{
    const std::string longValue = "Program Files\\" + std::string(1500 - 14, 'x');
    const std::string gbkTools = "[Tools_1]\r\nPath=tools\\a.exe\r\n";
    const std::vector<FaultCase> cases = {
        { "no tool folder", NoToolFolder, "", { { "没有文件夹“驱动和软件”", "放入 setup.ini" } } },
        { "no setup.ini", NoSetup, "", { { "没有 setup.ini", sc::kNotFound } } },
        { "setup.ini is a folder", SetupIsFolder, "", { { "是文件夹而不是文件" } } },
        { "no launcher in the folder", NoLauncher, gbkTools, { { "没有 Velmora.exe", "Velmora.exe 所在的文件夹" } } },
        // Windows' profile reader takes the mark for text of the first line.
        { "UTF-8 with a mark", WithSetup, "\xEF\xBB\xBF" + gbkTools,
          { { "带字节顺序标记", "第 1 行的节 [Tools_1]", "--fix-encoding" } } },
        // Read as UTF-8 its path names a file on the stick, read as GBK none.
        { "UTF-8 with a Chinese path", WithSetup, gbkTools + u8"[Tools_2]\r\nPath=工具\\b.exe\r\n",
          { { "UTF-8", "第 4 行起的中文路径", "--fix-encoding" }, { "按钮 2（数据恢复）找不到文件" } } },
        // Neither reading names a file: nothing tells the two apart, and it says so.
        { "UTF-8 or GBK, a Chinese path of no file", WithSetup, gbkTools + u8"[Tools_2]\r\nPath=无此\\b.exe\r\n",
          { { "按钮 2（数据恢复）找不到文件" } }, { { "分不出", "第 4 行", "不会改写" } } },
        // Chinese only where no click looks: worth a note, not a finding.
        { "UTF-8, Chinese only in a description", WithSetup, gbkTools + u8"Description=备份\r\n", {},
          { { "UTF-8", "不影响点击" } } },
        { "UTF-8, old line ends", WithSetup, "[Tools_1]\rPath=tools\\a.exe\r" + std::string(u8"Description=备份\r"), {},
          { { "UTF-8", "第 3 行起" } } },
        // A copy cut short by one byte: the profile reader still reads the whole characters.
        { "UTF-16 with half a character", WithSetup,
          sc::Utf16Bytes(u"[Tools_1]\r\nPath=tools\\a.exe\r\nDefualtPath=x.exe\r\n", false) + "\x41",
          { { "第 3 行", "看来应为 DefaultPath" } }, { { "UTF-16", "半个字符" } }, { "要的是 GBK" } },
        // 😀 has no GBK form: that one value names no file.
        { "UTF-16, a path without a GBK form", WithSetup,
          sc::Utf16Bytes(u"[Tools_1]\r\nPath=tools\\a.exe\r\n[Tools_2]\r\nPath=tools\\\U0001F600.exe\r\n", false),
          { { "第 4 行", "GBK 中没有的字符" }, { "按钮 2（数据恢复）找不到文件" } }, {}, { "要的是 GBK" } },
        // Values saved in two encodings, each naming its file in its own reading.
        { "a GBK path and a UTF-8 path", WithSetup, "[Tools_1]\r\nPath=小写\\c.exe\r\n" + std::string(u8"[Tools_2]\r\nPath=工具\\b.exe\r\n"),
          { { "第 4 行", "[Tools_2] 的 Path 是按 UTF-8 保存的", "第 2 行的按 GBK", "不能把整个文件改存" },
            { "按钮 2（数据恢复）找不到文件" } }, {}, { "启动器读得对", "第 4 行起的中文路径" } },
        { "GBK text and a UTF-8 path", WithSetup, gbkTools + "Description=备份\r\n" + std::string(u8"[Tools_2]\r\nPath=工具\\b.exe\r\n"),
          { { "第 5 行", "[Tools_2] 的 Path 是按 UTF-8 保存的", "别处的文字不是 UTF-8" }, { "按钮 2（数据恢复）找不到文件" } } },
        // What is heard is checked like what is opened.
        { "UTF-16, a description without a GBK form", WithSetup,
          sc::Utf16Bytes(u"[Tools_1]\r\nPath=tools\\a.exe\r\nDescription=备份 \U0001F600\r\n", false),
          { { "第 3 行", "[Tools_1] 的 Description", "GBK 中没有的字符", "读屏软件" } }, {}, { "要的是 GBK" } },
        // 自动备份 in GBK shown by a 1252 (or 437) editor, and saved as Unicode.
        { "UTF-16, a description shown in 1252", WithSetup,
          sc::Utf16Bytes(u"[Tools_1]\r\nPath=tools\\a.exe\r\nDescription=×Ô¶¯±¸·Ý\r\n", false),
          { { "第 3 行", "[Tools_1] 的 Description 看来原本是“自动备份”", "代码页 1252", "读屏软件" } }, {},
          { "GBK 中没有的字符" } },
        { "UTF-16, a path shown in 437", WithSetup,
          sc::Utf16Bytes(u"[Tools_1]\r\nPath=╫╘╢»▒╕╖▌\\a.exe\r\n", false),
          { { "第 2 行", "[Tools_1] 的 Path 看来原本是“自动备份\\a.exe”", "代码页 437", "找不到文件" },
            { "按钮 1（自动备份）找不到文件" } }, {}, { "GBK 中没有的字符" } },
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
          { { "第 2 行", "看来应为 Path" }, { "按钮 1（自动备份）没有配置" } } },
        // '#' starts no comment: following old advice made #Path the key that counts.
        { "# before the real key", WithSetup, "[Tools_1]\r\n#Path=old\\gone.exe\r\nPath=tools\\a.exe\r\n", {},
          { { "第 2 行", "# 不开始注释", "没有谁用它", "以 ; 开头" } }, { "看来应为", "请改正键名" } },
        { "# before a section", WithSetup, gbkTools + "#[Tools_2]\r\nPath=tools\\b.exe\r\n[Tools_2]\r\nPath=tools\\a.exe\r\n",
          { { "第 3 行", "仍属于上面的节 [Tools_1]" }, { "第 4 行", "Path 又出现一次", "只用第 2 行的值" } } },
        { "sections never read", WithSetup,
          gbkTools + "[Tools_0]\r\nPath=tools\\a.exe\r\n[Tools_9]\r\n[Tools_01]\r\n",
          { { "第 3 行", "[Tools_0]", "[Tools_1] 到 [Tools_8]" }, { "第 5 行", "[Tools_9]" },
            { "第 6 行", "[Tools_01]" } } },
        { "section twice", WithSetup, gbkTools + "[tools_1]\r\nDefaultPath=x.exe\r\n",
          { { "第 3 行", "[tools_1]", "第 1 行已有", "合成一节" } } },
        // The advice never deletes the line the launcher uses.
        { "key twice", WithSetup, gbkTools + "PATH=tools\\b.exe\r\n",
          { { "第 3 行", "Path 又出现一次", "只用第 2 行的值“tools\\a.exe”", "只留一行" } }, {}, { "删掉多余" } },
        { "key twice, same value", WithSetup, gbkTools + "PATH=tools\\a.exe\r\n", {},
          { { "第 3 行", "和第 2 行的值一样" } } },
        { "key outside a section", WithSetup, "Path=tools\\a.exe\r\n" + gbkTools,
          { { "第 1 行", "不在任何节里" } } },
        { "file missing", WithSetup, "[Tools_4]\r\nPath=tools\\missing.exe\r\n",
          { { "按钮 4（病毒防护）找不到文件", "tools\\missing.exe 不存在", sc::kNotFound } } },
        { "only the system's copy", WithSetup,
          "[Tools_2]\r\nDefaultPath=Program Files\\StickCheckTest\\run.exe\r\nPath=tools\\gone.exe\r\n",
          { { "按钮 2（数据恢复）只是因为本机系统盘上有", kSystemTool.c_str(), "tools\\gone.exe 不存在" } } },
        { "no association", WithSetup, "[Tools_5]\r\nPath=docs\\readme.zzz\r\n",
          { { "按钮 5（文件粉碎）", "readme.zzz", "没有能打开它的程序", "Windows 会问用哪个程序" } }, {},
          { "什么也不会发生" } },
        { "no extension", WithSetup, "[Tools_5]\r\nPath=tools\\run\r\n",
          { { "按钮 5（文件粉碎）", "tools\\run", "没有扩展名", "Windows", "改名为 .exe" } }, {}, { "什么也不会发生" } },
        { "empty program", WithSetup, "[Tools_3]\r\nPath=tools\\empty.exe\r\n",
          { { "按钮 3（硬盘自测）", "empty.exe", "0 字节", "不是有效的应用程序" } } },
        { "text saved as a program", WithSetup, "[Tools_3]\r\nPath=tools\\notes.exe\r\n",
          { { "按钮 3（硬盘自测）", "notes.exe", "不是 Windows 程序" } } },
        { "folder", WithSetup, "[Tools_7]\r\nPath=docs\r\n", { { "按钮 7（个人空间）", "是文件夹", "文件浏览器" } } },
        { "binary", WithSetup, gbkTools + std::string("\0\x01\x02\x03\xFF\x10", 6) + "\r\n",
          { { "第 3 行", "控制字节" } } },
        // Every button is always shown: one that nothing configures shows the box.
        { "a section without values", WithSetup, gbkTools + "[Tools_8]\r\nDescription=清痕\r\n",
          { { "按钮 8（清痕工具）没有配置", "[Tools_8] 没有 Path 和 DefaultPath", sc::kNotFound } } },
    };
    CheckFaultCases(cases);
}

// The traps of writing a path by hand: each names what the launcher makes of
// it and what to write instead.
TEST_F(StickCheck, EachTrapOfAPathGivesItsFinding)
{
    const std::vector<FaultCase> cases = {
        // The working directory is cut at the last backslash.
        { "forward slash", WithSetup, "[Tools_1]\r\nPath=tools/a.exe\r\n",
          { { "第 2 行", "正斜杠", "文件找得到", "把 / 都换成 \\" } } },
        { "environment variable", WithSetup,
          "[Tools_2]\r\nDefaultPath=%ProgramFiles%\\StickCheckTest\\run.exe\r\nPath=tools\\a.exe\r\n",
          { { "第 2 行", "%ProgramFiles%", "不展开环境变量", "DefaultPath=Program Files" } } },
        { "environment variable nobody has", WithSetup, "[Tools_2]\r\nPath=%STICK_NOWHERE%\\a.exe\r\n",
          { { "第 2 行", "%STICK_NOWHERE%", "不展开环境变量", "实际路径" }, { "按钮 2（数据恢复）找不到文件" } } },
        { "full-width backslash", WithSetup, "[Tools_3]\r\nPath=tools＼a.exe\r\n",
          { { "第 2 行", "全角的“＼”应为半角的“\\”" }, { "按钮 3（硬盘自测）找不到文件" } } },
        { "full-width dot and colon", WithSetup, "[Tools_3]\r\nPath=tools\\a．exe\r\nDefaultPath=Ｃ：\\x.exe\r\n",
          { { "第 2 行", "“．”应为半角的“.”" }, { "第 3 行", "“Ｃ”应为半角的“C”", "“：”应为半角的“:”" },
            { "按钮 3（硬盘自测）找不到文件" } } },
        // The backslash key of a Chinese input method types 、.
        { "the input method's backslash", WithSetup, "[Tools_3]\r\nPath=tools、a.exe\r\n",
          { { "第 2 行", "“、”应为半角的“\\”" }, { "按钮 3（硬盘自测）找不到文件" } } },
        { "full-width key", WithSetup, "[Tools_3]\r\nＰａｔｈ=tools\\a.exe\r\n",
          { { "第 2 行", "“Ｐａｔｈ”", "看来应为 Path" }, { "按钮 3（硬盘自测）没有配置" } } },
        { "no section", WithSetup, "[Tools_1]\r\nPath=tools\\a.exe\r\n[Tools_9]\r\nPath=tools\\a.exe\r\n",
          { { "第 3 行", "[Tools_9]" } } },
    };
    CheckFaultCases(cases);

    // A forward slash: the finding names the folder the tool starts in.
    sc::StickFolder stick;
    PlaceFixtureFiles(stick);
    ASSERT_TRUE(stick.WriteSetup(WithEveryButton("[Tools_1]\r\nPath=tools/a.exe\r\n")));
    sc::CheckRun run = stick.Check();
    sc::RowTarget t = sc::TargetOfRow(run.Row(1));
    EXPECT_EQ(t.dir, stick.Dir());
    EXPECT_TRUE(run.HasFinding({ ("会在 " + stick.Dir() + " 里启动").c_str(), (stick.Dir() + "\\tools 里").c_str() }))
        << run.out;

    // A button without a section: every button is always shown.
    std::string ini;
    for (int n = 1; n <= 7; ++n)
        ini += "[Tools_" + std::to_string(n) + "]\r\nPath=tools\\a.exe\r\n";
    ASSERT_TRUE(stick.WriteSetup(ini));
    run = stick.Check();
    EXPECT_EQ(run.nExit, 1u);
    EXPECT_TRUE(run.HasFinding({ "按钮 8（清痕工具）没有配置", "没有 [Tools_8] 这一节", "总是都显示" })) << run.out;
    EXPECT_EQ(run.Findings().size(), 1u) << run.out;
}

// A Description longer than the launcher reads changes nothing anybody
// sees: a note, exit status 0, and never half a character in the report.
TEST_F(StickCheck, ALongDescriptionIsANoteAndNeverHalfACharacter)
{
    sc::StickFolder stick;
    PlaceFixtureFiles(stick);
    // 1,023 bytes end inside the 511th character of xx备份备份...
    std::string description = "xx";
    while (description.size() < 1500)
        description += "备份";
    ASSERT_TRUE(stick.WriteSetup(WithEveryButton("[Tools_1]\r\nPath=tools\\a.exe\r\nDescription=" + description + "\r\n")));
    sc::CheckRun run = stick.Check();
    EXPECT_EQ(run.nExit, 0u) << run.out;
    EXPECT_TRUE(run.Findings().empty()) << run.out;
    EXPECT_TRUE(run.HasNote({ "第 3 行", "Description", "1502 字节", "不影响点击" })) << run.out;
    const std::string row = run.Row(1);
    const size_t a = row.find("说明：xx");
    ASSERT_NE(a, std::string::npos) << row;
    const std::string shown = row.substr(a + strlen("说明："), row.find('\n', a) - a - strlen("说明："));
    EXPECT_EQ(shown, description.substr(0, 1022));  // xx and 510 whole characters
    // The whole report is whole characters: it survives a round trip through UTF-16.
    EXPECT_EQ(sc::GbkFromUtf8(sc::Utf8FromGbk(run.out)), run.out);
}

// A shortcut runs its target, in the working directory the link gives; the
// report says so, and where the link will break.
TEST_F(StickCheck, ShortcutsSayWhatTheirTargetDoes)
{
    sc::StickFolder stick;
    PlaceFixtureFiles(stick);
    const std::string tool = stick.Dir() + "\\tools\\a.exe";
    ASSERT_TRUE(sc::MakeShortcut(stick.Dir() + "\\links\\with-dir.lnk", tool, stick.Dir() + "\\tools"));
    ASSERT_TRUE(sc::MakeShortcut(stick.Dir() + "\\links\\no-dir.lnk", tool, ""));
    ASSERT_TRUE(sc::MakeShortcut(stick.Dir() + "\\links\\system.lnk", kSystemTool, ""));
    ASSERT_TRUE(sc::MakeShortcut(stick.Dir() + "\\links\\empty.lnk", stick.Dir() + "\\tools\\empty.exe", ""));
    ASSERT_TRUE(sc::CopyTo(tool, stick.Dir() + "\\tools\\gone.exe"));
    ASSERT_TRUE(sc::MakeShortcut(stick.Dir() + "\\links\\gone.lnk", stick.Dir() + "\\tools\\gone.exe", ""));
    ASSERT_TRUE(::DeleteFileW(CWideText((stick.Dir() + "\\tools\\gone.exe").c_str())));
    ASSERT_TRUE(stick.WriteSetup(WithEveryButton("[Tools_1]\r\nPath=links\\with-dir.lnk\r\n"
                                                 "[Tools_2]\r\nPath=links\\no-dir.lnk\r\n"
                                                 "[Tools_3]\r\nPath=links\\system.lnk\r\n"
                                                 "[Tools_4]\r\nPath=links\\gone.lnk\r\n"
                                                 "[Tools_5]\r\nPath=links\\empty.lnk\r\n")));
    sc::CheckRun run = stick.Check();
    EXPECT_EQ(run.nExit, 1u);
    EXPECT_EQ(run.out.find("什么也不会发生"), std::string::npos) << run.out;

    sc::RowTarget t1 = sc::TargetOfRow(run.Row(1));
    EXPECT_EQ(t1.file, stick.Dir() + "\\links\\with-dir.lnk");
    EXPECT_EQ(t1.linkTarget, tool);
    EXPECT_EQ(t1.dir, stick.Dir() + "\\tools");
    sc::RowTarget t2 = sc::TargetOfRow(run.Row(2));
    EXPECT_EQ(t2.linkTarget, tool);
    EXPECT_TRUE(t2.bLauncherDir) << run.Row(2);
    EXPECT_EQ(sc::TargetOfRow(run.Row(3)).linkTarget, kSystemTool);

    for (int n : { 1, 2 })
        EXPECT_TRUE(run.HasFinding({ ("按钮 " + std::to_string(n) + "（").c_str(), "带盘符的绝对路径",
                                     "盘换了盘符", "Path 直接写成 tools\\a.exe" })) << run.out;
    EXPECT_TRUE(run.HasFinding({ "按钮 3（硬盘自测）", "指向本机的", "DefaultPath=Program Files\\StickCheckTest\\run.exe" }))
        << run.out;
    EXPECT_TRUE(run.HasFinding({ "按钮 4（病毒防护）", "gone.exe 不存在", "快捷方式有问题" })) << run.out;
    EXPECT_TRUE(run.HasFinding({ "按钮 5（文件粉碎）的快捷方式指向的", "empty.exe", "0 字节" })) << run.out;
    EXPECT_EQ(run.Findings().size(), 6u) << run.out;
}

// The launcher is a 32-bit program: on 64-bit Windows, Windows\System32
// means SysWOW64 for it, and 32-bit tools live in Program Files (x86).
TEST_F(StickCheck, SixtyFourBitWindowsTrapsNameTheMend)
{
    const std::string x86Folder = "C:\\Program Files (x86)\\StickCheckX86";
    const bool bX86Made = !testfiles::Exists("C:\\Program Files (x86)");
    testfiles::RemoveTree(x86Folder);
    ASSERT_TRUE(testfiles::MakeDirs(x86Folder));
    ASSERT_TRUE(sc::CopyTo(sc::MarkerExe(), x86Folder + "\\run.exe"));
    sc::StickFolder stick;
    PlaceFixtureFiles(stick);
    ASSERT_TRUE(stick.WriteSetup(WithEveryButton(
        "[Tools_1]\r\nDefaultPath=Program Files\\StickCheckX86\\run.exe\r\nPath=tools\\a.exe\r\n"
        "[Tools_2]\r\nDefaultPath=Program Files (x86)\\StickCheckTest\\run.exe\r\nPath=tools\\a.exe\r\n")));
    sc::CheckRun run = stick.Check();
    EXPECT_TRUE(run.HasFinding({ "按钮 1（自动备份）", "Program Files (x86)", "DefaultPath=Program Files (x86)\\StickCheckX86\\run.exe" }))
        << run.out;
    EXPECT_TRUE(run.HasFinding({ "按钮 2（数据恢复）", "DefaultPath=Program Files\\StickCheckTest\\run.exe" })) << run.out;
    EXPECT_EQ(run.Findings().size(), 2u) << run.out;
    testfiles::RemoveTree(bX86Made ? std::string("C:\\Program Files (x86)") : x86Folder);

    // A tool only in the 64-bit System32, which the launcher cannot see.
    WCHAR wszWindows[MAX_PATH] = {};
    ::GetWindowsDirectoryW(wszWindows, MAX_PATH);
    const std::string windows = std::string(TextFromWide(wszWindows));
    const std::string drive = windows.substr(0, 2);
    const std::string relWindows = windows.substr(3);
    if (sc::UnderWow64()) {
        const std::string native = windows + "\\Sysnative\\stickcheck-only64.exe";
        ASSERT_TRUE(sc::CopyTo(sc::MarkerExe(), native));
        ASSERT_TRUE(stick.WriteSetup(WithEveryButton("[Tools_1]\r\nDefaultPath=" + relWindows +
                                                     "\\System32\\stickcheck-only64.exe\r\n")));
        run = stick.Check();
        ::DeleteFileW(CWideText(native.c_str()));
        EXPECT_TRUE(sc::TargetOfRow(run.Row(1)).bBox) << run.Row(1);
        EXPECT_TRUE(run.HasFinding({ "按钮 1（自动备份）", "64 位的 System32", "SysWOW64",
                                     ("DefaultPath=" + relWindows + "\\Sysnative\\stickcheck-only64.exe").c_str(),
                                     "Path" })) << run.out;
        EXPECT_EQ(run.nExit, 1u);
    } else {
        // 32-bit Windows has no Sysnative: the mend needs its Path there.
        ASSERT_TRUE(stick.WriteSetup(WithEveryButton("[Tools_1]\r\nDefaultPath=" + relWindows +
                                                     "\\Sysnative\\notepad.exe\r\n")));
        run = stick.Check();
        EXPECT_TRUE(run.HasFinding({ "按钮 1（自动备份）", "Sysnative 只在 64 位 Windows 上" })) << run.out;
        ASSERT_TRUE(stick.WriteSetup(WithEveryButton("[Tools_1]\r\nDefaultPath=" + relWindows +
                                                     "\\Sysnative\\notepad.exe\r\nPath=tools\\a.exe\r\n")));
        run = stick.Check();
        EXPECT_EQ(run.nExit, 0u) << run.out;
    }
}

// A setup.ini that another program holds without sharing cannot be read:
// the launcher would see nothing either.
TEST_F(StickCheck, UnreadableSetupIsAFinding)
{
    sc::StickFolder stick;
    ASSERT_FALSE(stick.PlaceMarker("tools\\a.exe").empty());
    ASSERT_TRUE(stick.WriteSetup(WithEveryButton("")));
    HANDLE hHeld = ::CreateFileW(CWideText(stick.Setup().c_str()), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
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
    ASSERT_TRUE(stick.WriteSetup(WithEveryButton("[Tools_1]\r\nDefaultPath=Program Files\\StickCheckTest\\run.exe\r\n"
                                                 "Path=tools\\a.exe\r\n"
                                                 "[Tools_2]\r\nDefaultPath=Program Files\\StickCheckTest\\run.exe\r\n")));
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
    ASSERT_TRUE(stick.WriteSetup(WithEveryButton("[Tools_6]\r\nPath=tools\\a.exe\r\n")));
    sc::CheckRun run = stick.Check("", true);
    EXPECT_EQ(run.nExit, 0u) << run.out;
    EXPECT_EQ(sc::TargetOfRow(run.Row(6)).file, stick.Dir() + "\\tools\\a.exe");
}

TEST_F(StickCheck, DemoStickOpensWhatItsReadmeSays)
{
    sc::StickFolder stick;
    ASSERT_TRUE(testfiles::MakeDirs(stick.Dir() + "\\" + sc::kToolFolder + "\\个人空间"));
    for (const char* name : { "setup.ini", "av-demo.bat" })
        ASSERT_TRUE(sc::CopyTo(sc::DemoDir() + "\\" + sc::kToolFolder + "\\" + name,
                               stick.Dir() + "\\" + sc::kToolFolder + "\\" + name));
    sc::CheckRun run = stick.Check();
    EXPECT_EQ(run.nExit, 1u) << run.out;
    WCHAR wszSystem[MAX_PATH] = {};
    ::GetSystemDirectoryW(wszSystem, MAX_PATH);
    const std::string drive = std::string(TextFromWide(wszSystem)).substr(0, 2);
    struct Case { int n; std::string opens; };
    const Case cases[] = {
        { 1, "\\explorer.exe" }, { 2, "\\regedit.exe" }, { 3, "\\taskmgr.exe" },
        { 4, stick.Dir() + "\\驱动和软件\\av-demo.bat" }, { 5, "\\notepad.exe" },
        { 6, "\\winver.exe" }, { 7, stick.Dir() + "\\驱动和软件\\个人空间" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.n);
        std::string file = sc::TargetOfRow(run.Row(c.n)).file;
        ASSERT_GE(file.size(), c.opens.size()) << run.Row(c.n);
        EXPECT_EQ(file.substr(file.size() - c.opens.size()), c.opens);
        if (c.opens[0] == '\\') {
            EXPECT_EQ(file.substr(0, 2), drive);
        }
    }
    EXPECT_TRUE(sc::TargetOfRow(run.Row(8)).bBox);
    // Five buttons rely on programs of the system, one opens a folder, and
    // the eighth is left unconfigured on purpose (its README says why).
    for (int n : { 1, 2, 3, 5, 6 })
        EXPECT_TRUE(run.HasFinding({ ("按钮 " + std::to_string(n) + "（").c_str(), "只是因为本机系统盘上有" }))
            << n;
    EXPECT_TRUE(run.HasFinding({ "按钮 7（个人空间）", "是文件夹" }));
    EXPECT_TRUE(run.HasFinding({ "按钮 8（清痕工具）没有配置" }));
    EXPECT_EQ(run.Findings().size(), 7u) << run.out;
}

} // namespace
