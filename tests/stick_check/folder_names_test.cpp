// The folder a stick is copied to, as the system names it: a name with a
// character GBK has no form for (Jörg) goes by its short name, a path longer
// than 259 bytes in GBK is kept whole, and the launcher and StickCheck read
// the same folder for their own.
#include "tests/stick_check/stick_check_run.h"

#include "framework/code_page.h"
#include "launcher/program_folders.h"
#include "tests/support/test_files.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::wstring TempFolderWide()
{
    WCHAR wsz[MAX_PATH + 1] = {};
    ::GetTempPathW(MAX_PATH, wsz);
    return wsz;
}

// A folder named in UTF-16, made if missing; its short name as program text.
std::string ShortNameOf(const std::wstring& dir)
{
    ::CreateDirectoryW(dir.c_str(), nullptr);
    WCHAR wsz[MAX_PATH + 1] = {};
    const DWORD n = ::GetShortPathNameW(dir.c_str(), wsz, MAX_PATH);
    CString strShort;
    if (n == 0 || n >= MAX_PATH || !TextFromWideExact(wsz, static_cast<int>(n), strShort))
        return std::string();
    return std::string(strShort, strShort.GetLength());
}

// The long form of a path of program text.
std::wstring LongPathOf(const std::string& path)
{
    WCHAR wsz[MAX_PATH + 1] = {};
    const DWORD n = ::GetLongPathNameW(CWideText(path.c_str()), wsz, MAX_PATH);
    return n > 0 && n < MAX_PATH ? std::wstring(wsz, n) : std::wstring();
}

const char kSetup[] = "[Tools_1]\r\nPath=tools\\a.exe\r\n";

// Jörg, Groß, Ça, Ñu, Øst: letters of Western names that GBK has no form for.
TEST(FolderNames, AFolderNameGbkLacksGoesByItsShortName)
{
    const std::wstring folder = TempFolderWide() + L"J\u00F6rg Gro\u00DF \u00C7a \u00D1u \u00D8st";
    const std::string shortFolder = ShortNameOf(folder);
    ASSERT_FALSE(shortFolder.empty()) << "no short name for the folder";
    ASSERT_EQ(shortFolder.find('?'), std::string::npos) << shortFolder;
    {
        sc::StickFolder stick(shortFolder + "\\stick");
        ASSERT_TRUE(stick.PlacePrograms());
        const std::string tool = stick.PlaceMarker("tools\\a.exe");
        ASSERT_TRUE(stick.WriteSetup(kSetup));
        const std::wstring stickWide = folder + L"\\stick";

        // The launcher started by its long name finds its setup.ini and starts the tool.
        {
            sc::LauncherRun launcher(stickWide + L"\\Velmora.exe");
            ASSERT_NE(launcher.Window(), nullptr);
            launcher.Click(1);
            std::vector<testfiles::ToolRun> runs = testfiles::WaitForToolRuns(tool, 1);
            ASSERT_EQ(runs.size(), 1u);
            EXPECT_EQ(runs[0].dir.find('?'), std::string::npos) << runs[0].dir;
            EXPECT_EQ(LongPathOf(runs[0].dir), stickWide + L"\\tools")
                << "the tool runs in its own folder, by whichever of its names: " << runs[0].dir;
            EXPECT_FALSE(launcher.BoxShown());
        }

        // StickCheck beside it, and given the folder by its long name, reads the same stick.
        const sc::CheckRun beside = sc::RunCheckWide(stickWide + L"\\StickCheck.exe", L"");
        const sc::CheckRun given = sc::RunCheckWide(CWideText(sc::CheckExe().c_str()).Text(),
                                                    L"\"" + stickWide + L"\"");
        for (const sc::CheckRun* run : { &beside, &given }) {
            EXPECT_EQ(run->nExit, 1u) << run->out << run->err;  // the seven buttons left unconfigured
            EXPECT_EQ(run->err, "");
            EXPECT_EQ(run->out.find('?'), std::string::npos) << run->out;
            const sc::RowTarget row = sc::TargetOfRow(run->Row(1));
            EXPECT_EQ(row.file, stick.Dir() + "\\tools\\a.exe") << run->out;
            EXPECT_FALSE(run->HasFinding({ "没有 Velmora.exe" })) << run->out;
        }
    }
    ::RemoveDirectoryW(folder.c_str());
}

// Without a short name (NTFS with them turned off; here: a folder that is
// not there to have one) the name is not used with '?' in it: the reason
// is said, by the launcher's click and by StickCheck.
TEST(FolderNames, AFolderNameWithoutAShortNameIsSaidPlainly)
{
    const std::wstring missing = TempFolderWide() + L"nowhere\\J\u00F6rg\\Velmora.exe";
    CString strPath, strWhy;
    EXPECT_FALSE(ProgramDirFromSystemPath(missing.c_str(), strPath, strWhy));
    EXPECT_TRUE(strPath.IsEmpty());
    const std::string why(strWhy, strWhy.GetLength());
    EXPECT_NE(why.find("“J?rg”"), std::string::npos) << why;
    EXPECT_NE(why.find("GBK 中没有的字符"), std::string::npos) << why;
    EXPECT_NE(why.find("没有短文件名"), std::string::npos) << why;

    // Names GBK holds, however long, pass whole and unchanged.
    const std::wstring plain = L"E:\\工具\\乗\\" + std::wstring(200, L'深') + L"\\Velmora.exe";
    EXPECT_TRUE(ProgramDirFromSystemPath(plain.c_str(), strPath, strWhy));
    EXPECT_TRUE(strWhy.IsEmpty());
    EXPECT_EQ(CWideText(strPath).Text(), plain);

    // StickCheck given such a folder says so and checks nothing.
    const sc::CheckRun run = sc::RunCheckWide(CWideText(sc::CheckExe().c_str()).Text(),
                                              L"\"" + TempFolderWide() + L"nowhere\\J\u00F6rg\"");
    EXPECT_EQ(run.nExit, 2u) << run.out << run.err;
    EXPECT_NE(run.err.find("没有短文件名"), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("找不到文件夹"), std::string::npos) << run.err;
}

// 172 Chinese characters are 293 bytes in GBK: more than the 259 a buffer of
// 260 bytes held, though well within what Explorer allows. Cut there, the
// launcher took a folder above for its own and read the setup.ini there,
// which may be another stick's.
TEST(FolderNames, AFolderPathLongerThan259BytesIsKeptWhole)
{
    sc::StickFolder outer;
    std::string segment;
    for (int k = 0; k < 40; ++k)
        segment += "深";
    std::string deep = outer.Dir();
    for (int i = 0; i < 4; ++i)
        deep += "\\" + segment;
    ASSERT_GT(deep.size(), 300u);
    ASSERT_LT(CWideText(deep.c_str()).GetLength(), 230);
    // The folder above the cut holds a setup.ini of its own, with a tool of its own.
    const std::string above = deep.substr(0, deep.rfind('\\'));
    sc::StickFolder aboveStick(above);
    const std::string wrongTool = aboveStick.PlaceMarker("tools\\a.exe");
    ASSERT_TRUE(aboveStick.WriteSetup(kSetup));
    sc::StickFolder stick(deep);
    ASSERT_TRUE(stick.PlacePrograms());
    const std::string tool = stick.PlaceMarker("tools\\a.exe");
    ASSERT_TRUE(stick.WriteSetup(kSetup));

    {
        sc::LauncherRun launcher(stick.Dir() + "\\Velmora.exe");
        ASSERT_NE(launcher.Window(), nullptr);
        launcher.Click(1);
        EXPECT_EQ(testfiles::WaitForToolRuns(tool, 1).size(), 1u);
        EXPECT_FALSE(launcher.BoxShown());
        EXPECT_TRUE(testfiles::ToolRuns(wrongTool).empty()) << "the tool of the folder above started";
    }
    const sc::CheckRun run = stick.Check("", true);
    EXPECT_EQ(run.nExit, 1u) << run.out << run.err;
    EXPECT_EQ(sc::TargetOfRow(run.Row(1)).file, stick.Dir() + "\\tools\\a.exe") << run.out;
    EXPECT_FALSE(run.HasFinding({ "没有 Velmora.exe" })) << run.out;
    EXPECT_NE(run.out.find("检查盘 " + stick.Dir() + "（"), std::string::npos) << run.out;
}

} // namespace
