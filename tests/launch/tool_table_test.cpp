// The tool table: eight entries read from a real setup.ini in the folder
// 驱动和软件 of the program directory.
#include "app/launcher_app.h"
#include "tests/support/program_text.h"
#include "launcher/launcher_dialog.h"
#include "stick.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Built from pointer and length, so the comparison covers the whole string, even past an embedded
// null byte.
std::string Bytes(const CString& s) { return std::string(static_cast<LPCSTR>(s), s.GetLength()); }

// A stick in the root of drive E:, so the file is E:\驱动和软件\setup.ini.
class ToolTable : public ::testing::Test
{
protected:
    // Also cleared before each test, because a run that was cut short may have left a setup.ini
    // behind.
    void SetUp() override { stick::RemoveTree(m_folder); }
    void TearDown() override { stick::RemoveTree(m_folder); }

    // A failed ASSERT here leaves only this helper: the failure is recorded, but the calling test
    // goes on.
    void WriteIni(const std::string& text) { ASSERT_TRUE(stick::WriteBytes(m_ini, text)); }

    // Reads all eight entries, as the window does while it initialises.
    void ReadAll(LauncherDialog& dlg)
    {
        // Sections count from 1 and the arrays from 0, so [Tools_8] lands in index 7.
        for (int n = 1; n <= TOOL_COUNT; ++n)
            dlg.ReadToolEntry(n, dlg.m_strToolPath[n - 1], dlg.m_strToolDescription[n - 1],
                              dlg.m_strToolDefaultPath[n - 1]);
    }

    void ExpectAllEmpty(const LauncherDialog& dlg)
    {
        for (int i = 0; i < TOOL_COUNT; ++i) {
            EXPECT_TRUE(dlg.m_strToolPath[i].IsEmpty()) << i;
            EXPECT_TRUE(dlg.m_strToolDescription[i].IsEmpty()) << i;
            EXPECT_TRUE(dlg.m_strToolDefaultPath[i].IsEmpty()) << i;
        }
    }

    // Must stay declared before m_ini, whose initialiser reads it.
    const std::string m_folder = std::string("E:\\") + stick::kToolFolder;
    const std::string m_ini = m_folder + "\\setup.ini";
    // Lives as long as the fixture, so theApp gets its own folders back only after TearDown.
    stick::ProgramOnDriveE m_programOnE;
};

TEST_F(ToolTable, AllEightSectionsFillTheirEntries)
{
    std::string ini;
    for (int n = 1; n <= TOOL_COUNT; ++n) {
        std::string k = std::to_string(n);
        // Number and key make each value unique, so a swapped section or key shows up. In GBK the
        // second byte of 乗 is 0x5C, the code of a backslash, which would break a path handled byte
        // by byte.
        ini += "[Tools_" + k + "]\r\nPath=工具" + k + "\\乗" + k + ".exe\r\nDescription=说明 " + k +
               "\r\nDefaultPath=Program Files\\T" + k + "\\run.exe\r\n";
    }
    WriteIni(ini);

    LauncherDialog dlg(stick::OnDriveE());
    ExpectAllEmpty(dlg);  // nothing is read before the window initialises
    ReadAll(dlg);
    for (int i = 0; i < TOOL_COUNT; ++i) {
        std::string k = std::to_string(i + 1);
        EXPECT_EQ(Bytes(dlg.m_strToolPath[i]), "工具" + k + "\\乗" + k + ".exe");
        EXPECT_EQ(Bytes(dlg.m_strToolDescription[i]), "说明 " + k);
        EXPECT_EQ(Bytes(dlg.m_strToolDefaultPath[i]), "Program Files\\T" + k + "\\run.exe");
    }
}

TEST_F(ToolTable, OtherSectionNamesAreIgnored)
{
    // 0 and 9 lie just outside 1 to 8, and Tools_01 would match only if the number were compared
    // by value instead of the name as text.
    WriteIni("[Tools_0]\r\nPath=zero.exe\r\n"
             "[Tools_9]\r\nPath=nine.exe\r\n"
             "[Tools_01]\r\nPath=one.exe\r\nDefaultPath=one.exe\r\n"
             "[Tools]\r\nPath=none.exe\r\n");
    LauncherDialog dlg(stick::OnDriveE());
    ReadAll(dlg);
    ExpectAllEmpty(dlg);
}

// Whatever supplies no value leaves the string exactly as it was.
TEST_F(ToolTable, NothingGivenKeepsTheEarlierString)
{
    struct Case { const char* name; const char* ini; bool bMakeFolder; };
    // A null ini means no file is written, while "" writes a file of no bytes.
    const Case cases[] = {
        { "missing folder", nullptr, false },
        { "missing file", nullptr, true },
        { "missing section", "[Tools_2]\r\nPath=x.exe\r\n", true },
        { "missing keys", "[Tools_1]\r\nOther=x.exe\r\n", true },
        { "empty values", "[Tools_1]\r\nPath=\r\nDescription=\r\nDefaultPath=\r\n", true },
        { "lines without =", "[Tools_1]\r\nPath\r\nDescription\r\nDefaultPath x.exe\r\n", true },
        { "section header only", "[Tools_1]", true },
        { "empty file", "", true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts without the file of the case before it.
        stick::RemoveTree(m_folder);
        if (c.bMakeFolder) {
            ASSERT_TRUE(stick::MakeDirs(m_folder));
        }
        if (c.ini)
            WriteIni(c.ini);

        LauncherDialog dlg(stick::OnDriveE());
        // Three different markers, so that a value written to the wrong parameter is noticed too.
        CString strPath("keep-p"), strDescription("keep-d"), strDefaultPath("keep-dp");
        dlg.ReadToolEntry(1, strPath, strDescription, strDefaultPath);
        EXPECT_EQ(Bytes(strPath), "keep-p");
        EXPECT_EQ(Bytes(strDescription), "keep-d");
        EXPECT_EQ(Bytes(strDefaultPath), "keep-dp");
    }
}

TEST_F(ToolTable, OnlyDefaultPathGivesNoFallback)
{
    WriteIni("[Tools_3]\r\nDefaultPath=Program Files\\Tool\\run.exe\r\n");
    LauncherDialog dlg(stick::OnDriveE());
    ReadAll(dlg);
    EXPECT_EQ(Bytes(dlg.m_strToolDefaultPath[2]), "Program Files\\Tool\\run.exe");
    EXPECT_TRUE(dlg.m_strToolPath[2].IsEmpty());
    EXPECT_TRUE(dlg.m_strToolDescription[2].IsEmpty());
}

TEST_F(ToolTable, LongValueArrivesAsItsFirst1023Bytes)
{
    std::string value;
    // Gives 1500 bytes of repeating a to z. They are all ASCII, so the cut after 1023 cannot split
    // a two-byte character; the last byte kept has index 1022, and 1022 % 26 = 8 makes it 'i'.
    for (int i = 0; value.size() < 1500; ++i)
        value += static_cast<char>('a' + i % 26);
    WriteIni("[Tools_1]\r\nPath=" + value + "\r\nDescription=" + value + "\r\n");
    LauncherDialog dlg(stick::OnDriveE());
    ReadAll(dlg);
    EXPECT_EQ(Bytes(dlg.m_strToolPath[0]), value.substr(0, 1023));
    EXPECT_EQ(Bytes(dlg.m_strToolDescription[0]), value.substr(0, 1023));
}

TEST_F(ToolTable, FollowsTheProgramDirectory)
{
    // The same file read through a deeper program directory.
    const std::string folder = std::string("E:\\深\\乗\\") + stick::kToolFolder;
    // This folder lies outside m_folder, so SetUp and TearDown do not remove it and the test does
    // so itself.
    ASSERT_TRUE(stick::WriteBytes(folder + "\\setup.ini", "[Tools_8]\r\nPath=deep.exe\r\n"));
    // theApp still says "E:", where SetUp removed the tool folder, so a value can only come from
    // the folders handed to the dialog.
    LauncherDialog dlg(stick::OnDriveE("E:\\深\\乗"));
    ReadAll(dlg);
    stick::RemoveTree("E:\\深");
    EXPECT_EQ(Bytes(dlg.m_strToolPath[7]), "deep.exe");
}

// Files no one should write still give a sound table: no crash, no hang,
// and entries stay empty where nothing valid is given.
TEST_F(ToolTable, BadFilesLeaveEntriesEmpty)
{
    std::string garbage;
    // A fixed seed gives the same garbage on every run, so a failure can be repeated.
    unsigned int seed = 12345;
    for (int i = 0; i < 64 * 1024; ++i) {
        // Unsigned arithmetic wraps by definition. The byte is taken from bit 16 up because the
        // low bits of such a generator repeat after short periods.
        seed = seed * 1103515245u + 12345u;
        char c = static_cast<char>(seed >> 16);
        if (c == '[' || c == '=')
            c = 'x';  // no accidental section or key
        garbage += c;
    }
    WriteIni(garbage);
    {
        LauncherDialog dlg(stick::OnDriveE());
        ReadAll(dlg);
        ExpectAllEmpty(dlg);
    }

    // Garbage around a valid section: the valid part is still read.
    WriteIni(garbage.substr(0, 4096) + "\r\n[Tools_2]\r\nPath=ok.exe\r\n" + garbage.substr(0, 4096));
    {
        // A new dialog for each file, so no entry can be left over from the previous read.
        LauncherDialog dlg(stick::OnDriveE());
        ReadAll(dlg);
        EXPECT_EQ(Bytes(dlg.m_strToolPath[1]), "ok.exe");
        EXPECT_TRUE(dlg.m_strToolPath[0].IsEmpty());
    }

    // Ten megabytes of lines without any section.
    std::string big;
    // The 63-byte line is added 166441 times, which gives 10485783 bytes, 23 over the limit and
    // within the 64 spare ones.
    big.reserve(10 * 1024 * 1024 + 64);
    while (big.size() < 10 * 1024 * 1024)
        big += "Path=not-in-a-section.exe and some more text to fill the line\r\n";
    WriteIni(big + "[Tools_4]\r\nDefaultPath=late.exe\r\n");
    {
        LauncherDialog dlg(stick::OnDriveE());
        ReadAll(dlg);
        EXPECT_EQ(Bytes(dlg.m_strToolDefaultPath[3]), "late.exe");
        EXPECT_TRUE(dlg.m_strToolPath[3].IsEmpty());
        // The Path lines stand before the first header, so they must not be taken for any
        // section's key.
        EXPECT_TRUE(dlg.m_strToolPath[0].IsEmpty());
    }
}

TEST_F(ToolTable, FileThatCannotBeOpenedGivesEmptyEntries)
{
    WriteIni("[Tools_1]\r\nPath=locked.exe\r\n");
    // Share mode 0 makes every other open fail while this handle lives, even from the same
    // process, so the table has to be read before it is closed.
    HANDLE hLock = ::CreateFileW(Wide(m_ini).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                 OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(hLock, INVALID_HANDLE_VALUE);
    LauncherDialog dlg(stick::OnDriveE());
    ReadAll(dlg);
    ::CloseHandle(hLock);
    ExpectAllEmpty(dlg);
}

} // namespace
