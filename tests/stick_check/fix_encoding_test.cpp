// --fix-encoding: UTF-8 with and without a mark and UTF-16 become GBK with
// the original kept as setup.ini.bak, after which the launcher opens the
// right tools; what cannot be rewritten is left exactly as it was.
#include "tests/stick_check/stick_check_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// The names in the folder of setup.ini, sorted.
std::vector<std::string> FolderNames(const sc::StickFolder& stick)
{
    std::vector<std::string> names;
    WIN32_FIND_DATAA fd;
    HANDLE h = ::FindFirstFileA((stick.Dir() + "\\" + sc::kToolFolder + "\\*").c_str(), &fd);
    if (h == INVALID_HANDLE_VALUE)
        return names;
    do {
        std::string name = fd.cFileName;
        if (name != "." && name != "..")
            names.push_back(name);
    } while (::FindNextFileA(h, &fd));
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
        EXPECT_EQ(fix.nExit, 0u) << fix.out << fix.err;
        EXPECT_NE(fix.out.find(c.from), std::string::npos) << fix.out;
        EXPECT_NE(fix.out.find("setup.ini.bak"), std::string::npos) << fix.out;
        EXPECT_TRUE(fix.Findings().empty()) << fix.out;
        EXPECT_EQ(testfiles::ReadBytes(stick.Setup()), kGbkSetup);
        EXPECT_EQ(testfiles::ReadBytes(stick.Setup() + ".bak"), c.original);
        EXPECT_EQ(FolderNames(stick), std::vector<std::string>({ "setup.ini", "setup.ini.bak", "工具" }))
            << "a temporary file was left behind";
        EXPECT_EQ(stick.Check().nExit, 0u);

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

TEST(FixEncoding, WhatCannotBeRewrittenStaysAsItWas)
{
    const std::string utf8 = u8"[Tools_1]\r\nPath=tools\\a.exe\r\n";
    enum Setup { AsIs, ReadOnly, OldBackup };
    struct Case { const char* name; std::string original; Setup setup; DWORD nExit; const char* says; };
    const Case cases[] = {
        { "no GBK form", utf8 + u8"Description=备份\r\n" + u8"; 笑\U0001F600\r\n", AsIs, 2, "第 4 行的字符 U+1F600" },
        { "no GBK form, old line ends", u8"[Tools_1]\rPath=tools\\a.exe\r\r\n; 笑\U0001F600\r", AsIs, 2,
          "第 4 行的字符 U+1F600" },
        { "read-only file", "\xEF\xBB\xBF" + utf8, ReadOnly, 2, "只读" },
        { "backup already there", "\xEF\xBB\xBF" + utf8, OldBackup, 2, "setup.ini.bak 已经存在" },
        { "broken UTF-16", sc::Utf16Bytes(u"[Tools_1]", false) + "\x41", AsIs, 2, "不是完整的 UTF-16 文本" },
        { "already GBK", "[Tools_1]\r\nPath=tools\\a.exe\r\nDescription=备份\r\n", AsIs, 0, "不用改写" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sc::StickFolder stick;
        ASSERT_FALSE(stick.PlaceMarker("tools\\a.exe").empty());
        ASSERT_TRUE(stick.WriteSetup(c.original));
        if (c.setup == ReadOnly) {
            ASSERT_TRUE(::SetFileAttributesA(stick.Setup().c_str(), FILE_ATTRIBUTE_READONLY));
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
        ::SetFileAttributesA(stick.Setup().c_str(), FILE_ATTRIBUTE_NORMAL);
    }
}

} // namespace
