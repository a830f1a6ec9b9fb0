// What StickCheck says each button opens is what the real launcher opens
// when that button is clicked, on a stick in a folder and on a stick in the
// root of drive E:, with tools on the system drive and on the stick.
#include "tests/stick_check/stick_check_run.h"

#include <gtest/gtest.h>

#include <string>

namespace {

const std::string kSystemFolder = "C:\\Program Files\\StickCheckAgree";

// Button n: its section, and where the click must lead (relative to the
// stick, or to C: with a leading "C:"); "" for the error box.
struct Button { int n; const char* section; std::string opens; std::string dir; };

const Button kButtons[] = {
    { 1, "Path=tools\\a.exe", "tools\\a.exe", "tools" },
    // The system's copy comes first, even when the stick has its own.
    { 2, "DefaultPath=Program Files\\StickCheckAgree\\run.exe\r\nPath=tools\\b.exe",
      "C:\\Program Files\\StickCheckAgree\\run.exe", "C:\\Program Files\\StickCheckAgree" },
    { 3, "DefaultPath=Program Files\\StickCheckAgree\\missing.exe\r\nPath=tools\\c.exe", "tools\\c.exe", "tools" },
    { 4, "Path=工具乗\\乗.exe", "工具乗\\乗.exe", "工具乗" },
    { 5, "Path=root.exe", "root.exe", "" },
    { 6, "Path=tools\\missing.exe", "", "" },
    { 7, "Description=没有配置", "", "" },
    { 8, "DefaultPath=Program Files\\StickCheckAgree\\*.exe", "", "" },
};

std::string Resolve(const std::string& stick, const std::string& rel)
{
    if (rel.compare(0, 2, "C:") == 0)
        return rel;
    if (rel.empty())  // the stick's own folder; a drive's root is E:\ .
        return stick.size() == 2 ? stick + "\\" : stick;
    return stick + "\\" + rel;
}

class Agreement : public ::testing::TestWithParam<const char*>
{
protected:
    void SetUp() override
    {
        testfiles::RemoveTree(kSystemFolder);
        ASSERT_TRUE(testfiles::MakeDirs(kSystemFolder));
        ASSERT_TRUE(::CopyFileA(sc::MarkerExe().c_str(), (kSystemFolder + "\\run.exe").c_str(), FALSE));
        ::DeleteFileA((kSystemFolder + "\\run.exe.log").c_str());
    }
    void TearDown() override { testfiles::RemoveTree(kSystemFolder); }
};

TEST_P(Agreement, CheckSaysWhatTheLauncherOpens)
{
    sc::StickFolder stick(GetParam());
    ASSERT_TRUE(stick.PlacePrograms());
    std::string ini;
    for (const Button& b : kButtons) {
        ini += "[Tools_" + std::to_string(b.n) + "]\r\n" + b.section + "\r\n";
        if (!b.opens.empty() && b.opens.compare(0, 2, "C:") != 0) {
            ASSERT_FALSE(stick.PlaceMarker(b.opens).empty());
        }
    }
    ASSERT_FALSE(stick.PlaceMarker("tools\\b.exe").empty());
    ASSERT_TRUE(stick.WriteSetup(ini));

    sc::CheckRun run = stick.Check("", true);
    sc::LauncherRun launcher(stick.Dir() + "\\Velmora.exe");
    ASSERT_NE(launcher.Window(), nullptr);
    for (const Button& b : kButtons) {
        SCOPED_TRACE(b.n);
        sc::RowTarget said = sc::TargetOfRow(run.Row(b.n));
        launcher.Click(b.n);
        if (b.opens.empty()) {
            EXPECT_TRUE(said.bBox) << run.Row(b.n);
            EXPECT_EQ(launcher.AnswerBox(5000), sc::kNotFound);
            continue;
        }
        const std::string file = Resolve(stick.Dir(), b.opens);
        EXPECT_EQ(said.file, file) << run.Row(b.n);
        EXPECT_EQ(said.dir, Resolve(stick.Dir(), b.dir)) << run.Row(b.n);
        std::vector<testfiles::ToolRun> runs = testfiles::WaitForToolRuns(file, 1);
        ASSERT_EQ(runs.size(), 1u) << file;
        EXPECT_EQ(runs[0].dir, said.dir);
        EXPECT_FALSE(launcher.BoxShown());
    }
    // The stick's copy of button 2 never ran: the system's came first.
    EXPECT_TRUE(testfiles::ToolRuns(stick.Dir() + "\\tools\\b.exe").empty());
}

INSTANTIATE_TEST_SUITE_P(Sticks, Agreement, ::testing::Values("", "E:"));

} // namespace
