// Real sticks sealed by StickCheck --seal and clicked in the real launcher
// with the pointer: a sealed stick starts every tool; then, one change at a
// time, exactly the tools that depend on the change are refused with the
// box, the marker tool proving what started; the launcher's own file is
// checked once after its window shows. And the seal itself: refused where a
// button names nothing, replaced and said so, written in one go after the
// encoding fix, never broken on a read-only or full medium or when the
// writer is killed part-way, and checkable by sha256sum.
#include "tests/e2e/e2e_launcher.h"
#include "tests/stick_check/stick_check_run.h"

#include "framework/code_page.h"
#include "framework/shell_com.h"
#include "launcher/seal_guard.h"
#include "launcher/stick_seal.h"
#include "launcher/tool_table.h"
#include "tests/support/program_text.h"
#include "tests/support/test_bed.h"
#include "tests/support/waiting.h"

#include <gtest/gtest.h>

#include <shellapi.h>

#include <iostream>
#include <string>
#include <vector>

namespace {

const char kBoxCaption[] = "警告";
const char kToolChanged[] = "这个工具在盘制作好以后被改动过";
const char kSetupChanged[] = "盘上的按钮设置（驱动和软件\\setup.ini）在盘制作好以后被改动过";
const char kSealUnreadable[] = "盘上的封存文件";
const char kLauncherChanged[] = "这个盘上的启动器（Velmora.exe）在盘制作好以后被改动过";
const char kWhatToDo[] = "请不要再在别的电脑上使用这个盘，把它交还给制作它的人";
// A tool of the machine, outside the stick, that setup.ini names by its
// DefaultPath (a path below the system drive's root). Under Wine it lies in
// the prefix's Program Files, the test command's own. On a tester's Windows
// nothing goes into the system's folders (which only an administrator may
// write, and which a test killed by the runner's time limit would leave
// changed): it lies in the kit's scratch folder, when that is on the system
// drive; "" when it is not.
std::string SystemTool()
{
    if (testbed::OnWine())
        return "C:\\Program Files\\StickSealTest\\run.exe";
    WCHAR szSystem[MAX_PATH] = {};
    ::GetSystemDirectoryW(szSystem, MAX_PATH);
    const std::string tool = testbed::ScratchFolder() + "\\StickSealTest\\run.exe";
    if (tool.size() < 3 || _strnicmp(tool.c_str(), Gbk(szSystem).substr(0, 2).c_str(), 2) != 0 || tool[2] != '\\')
        return std::string();
    return tool;
}

// A seal written: the report that follows has its own verdict (0 or 1).
bool Sealed(const sc::CheckRun& run) { return run.nExit <= 1 && run.out.find("已封存") != std::string::npos; }

std::string Seal(const sc::StickFolder& stick) { return stick.Dir() + "\\" + sc::kToolFolder + "\\seal.sha256"; }

bool Append(const std::string& path, const std::string& bytes)
{
    return testfiles::WriteBytes(path, testfiles::ReadBytes(path) + bytes);
}

bool FlipByte(const std::string& path, size_t nAt)
{
    std::string bytes = testfiles::ReadBytes(path);
    if (bytes.size() <= nAt)
        return false;
    bytes[nAt] = static_cast<char>(bytes[nAt] ^ 0x01);
    return testfiles::WriteBytes(path, bytes);
}

// A stick of three buttons: two stick tools in folders of their own (the
// first with a DLL and a settings file beside it) and one on the system
// drive, sealed.
class SealedStick : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (m_systemTool.empty())
            GTEST_SKIP() << "the machine's own tool lies in the kit's scratch folder, named from the root of the "
                            "system drive, and this kit lies on another drive: unpack it on the system drive";
        testfiles::RemoveTree(testfiles::ParentDir(m_systemTool));
        ASSERT_TRUE(testfiles::MakeDirs(testfiles::ParentDir(m_systemTool)));
        ASSERT_TRUE(sc::CopyTo(sc::MarkerExe(), m_systemTool));
        m_tool1 = m_stick.PlaceMarker("tools\\1\\Marker.exe");
        m_tool2 = m_stick.PlaceMarker("tools\\2\\工具乗.exe");
        ASSERT_FALSE(m_tool1.empty());
        ASSERT_FALSE(m_tool2.empty());
        ASSERT_TRUE(testfiles::WriteBytes(m_stick.Dir() + "\\tools\\1\\helper.dll", "MZ helper"));
        ASSERT_TRUE(testfiles::WriteBytes(m_stick.Dir() + "\\tools\\1\\settings.ini", "[a]\r\nb=1\r\n"));
        ASSERT_TRUE(m_stick.WriteSetup("[Tools_1]\r\nPath=tools\\1\\Marker.exe\r\n"
                                       "[Tools_2]\r\nPath=tools\\2\\工具乗.exe\r\n"
                                       "[Tools_3]\r\nDefaultPath=" + m_systemTool.substr(3) + "\r\n"));
        ASSERT_TRUE(m_stick.PlacePrograms());
        sc::CheckRun sealed = m_stick.Check("--seal");
        ASSERT_TRUE(Sealed(sealed)) << sealed.out << sealed.err;
    }
    void TearDown() override
    {
        if (!m_systemTool.empty())
            testfiles::RemoveTree(testfiles::ParentDir(m_systemTool));
    }

    // Clicks button k with the pointer; the text of the seal's box, or "" when
    // the tool started instead (then exactly one run of it).
    std::string ClickAndSee(e2e::Launcher& launcher, int k, const std::string& tool)
    {
        const size_t nBefore = testfiles::ToolRuns(tool).size();
        e2e::Click(launcher.ButtonCentre(k));
        std::string text;
        bool bStarted = false;
        e2e::WaitFor([&] {
            bStarted = testfiles::ToolRuns(tool).size() > nBefore;
            return bStarted || e2e::FindTopWindow(launcher.Pid(), kBoxCaption) != nullptr;
        }, 10000);
        if (!bStarted) {
            e2e::DialogSeen box = e2e::WaitForDialog(launcher.Pid(), kBoxCaption, 1000);
            text = box.text;
            EXPECT_EQ(box.hOwner, launcher.Window());
            EXPECT_TRUE(e2e::AnswerDialog(box, IDOK));
            EXPECT_EQ(testfiles::ToolRuns(tool).size(), nBefore) << "refused, and started all the same";
        } else {
            EXPECT_EQ(testfiles::ToolRuns(tool).size(), nBefore + 1);
        }
        e2e::MoveTo(e2e::Elsewhere());
        return text;
    }

    const std::string m_systemTool = SystemTool();
    sc::StickFolder m_stick;
    std::string m_tool1;
    std::string m_tool2;
};

TEST_F(SealedStick, EachChangeRefusesExactlyTheToolsThatDependOnItAndStickCheckNamesIt)
{
    enum Expect { STARTS, TOOL_BOX, SETUP_BOX, SEAL_BOX };
    struct Case
    {
        const char* name;
        std::function<bool(const sc::StickFolder&)> change;
        Expect button1, button2;         // the two stick tools; the system tool always starts
        const char* named;               // what the refusal and StickCheck name ("" for none)
        bool bLauncherBox;               // the launcher says at start that it was changed
    };
    const std::string dir = m_stick.Dir();
    const Case cases[] = {
        { "nothing changed", [](const sc::StickFolder&) { return true; }, STARTS, STARTS, "", false },
        { "one byte appended", [&](const sc::StickFolder&) { return Append(m_tool1, "x"); },
          TOOL_BOX, STARTS, "tools\\1\\Marker.exe", false },
        { "one byte changed, same size", [&](const sc::StickFolder&) { return FlipByte(m_tool1, 4000); },
          TOOL_BOX, STARTS, "tools\\1\\Marker.exe", false },
        { "a DLL in its folder changed", [&](const sc::StickFolder&) { return Append(dir + "\\tools\\1\\helper.dll", "!"); },
          TOOL_BOX, STARTS, "tools\\1\\helper.dll", false },
        { "a program added where the button opens it",
          [&](const sc::StickFolder&) { return testfiles::MakeDirs(dir + "\\tools\\2\\sub") &&
                                               sc::CopyTo(sc::MarkerExe(), dir + "\\tools\\2\\sub\\new.exe"); },
          STARTS, TOOL_BOX, "tools\\2\\sub\\new.exe", false },
        { "its settings written (no sealed kind)",
          [&](const sc::StickFolder&) { return Append(dir + "\\tools\\1\\settings.ini", "c=2\r\n") &&
                                               testfiles::WriteBytes(dir + "\\tools\\1\\run.log", "ran"); },
          STARTS, STARTS, "", false },
        { "setup.ini edited", [&](const sc::StickFolder& s) { return Append(s.Setup(), "; edited\r\n"); },
          SETUP_BOX, SETUP_BOX, "setup.ini", false },
        { "Velmora.exe changed", [&](const sc::StickFolder&) { return Append(dir + "\\Velmora.exe", "x"); },
          STARTS, STARTS, "Velmora.exe", true },
        { "the seal cut short", [&](const sc::StickFolder& s) {
              std::string bytes = testfiles::ReadBytes(Seal(s));
              return testfiles::WriteBytes(Seal(s), bytes.substr(0, bytes.size() / 2)); },
          SEAL_BOX, SEAL_BOX, "", false },
        { "the seal removed", [&](const sc::StickFolder& s) { return ::DeleteFileW(CWideText(Seal(s).c_str())) != 0; },
          STARTS, STARTS, "", false },
    };
    const std::string original1 = testfiles::ReadBytes(m_tool1);
    const std::string seal = testfiles::ReadBytes(Seal(m_stick));
    const std::string setup = testfiles::ReadBytes(m_stick.Setup());
    const std::string launcherExe = testfiles::ReadBytes(dir + "\\Velmora.exe");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Back to the sealed stick, then the one change.
        ASSERT_TRUE(testfiles::WriteBytes(m_tool1, original1));
        ASSERT_TRUE(testfiles::WriteBytes(Seal(m_stick), seal));
        ASSERT_TRUE(testfiles::WriteBytes(m_stick.Setup(), setup));
        ASSERT_TRUE(testfiles::WriteBytes(dir + "\\Velmora.exe", launcherExe));
        ASSERT_TRUE(testfiles::WriteBytes(dir + "\\tools\\1\\helper.dll", "MZ helper"));
        testfiles::RemoveTree(dir + "\\tools\\2\\sub");
        ASSERT_TRUE(c.change(m_stick));

        std::unique_ptr<e2e::Launcher> launcher(new e2e::Launcher(m_stick.Dir() + "\\Velmora.exe"));
        ASSERT_NE(launcher->Window(), nullptr);
        // The launcher's word about itself comes once the window is there.
        e2e::DialogSeen own = e2e::WaitForDialog(launcher->Pid(), kBoxCaption, c.bLauncherBox ? 10000 : 1500);
        if (c.bLauncherBox) {
            ASSERT_NE(own.hWnd, nullptr) << "the launcher said nothing of its own change";
            EXPECT_NE(own.text.find(kLauncherChanged), std::string::npos) << own.text;
            EXPECT_NE(own.text.find("盘上可能带有病毒"), std::string::npos) << own.text;
            EXPECT_TRUE(::IsWindowVisible(launcher->Window())) << "said before the window showed";
            ASSERT_TRUE(e2e::AnswerDialog(own, IDOK));
            EXPECT_EQ(e2e::WaitForDialog(launcher->Pid(), kBoxCaption, 1500).hWnd, nullptr) << "said twice";
        } else {
            ASSERT_EQ(own.hWnd, nullptr) << own.text;
        }

        const std::string* tools[] = { &m_tool1, &m_tool2 };
        const Expect expects[] = { c.button1, c.button2 };
        for (int k = 0; k < 2; ++k) {
            SCOPED_TRACE(k + 1);
            std::string text = ClickAndSee(*launcher, k, *tools[k]);
            switch (expects[k]) {
            case STARTS:
                EXPECT_EQ(text, "");
                break;
            case TOOL_BOX:
                EXPECT_NE(text.find(kToolChanged), std::string::npos) << text;
                EXPECT_NE(text.find("没有启动它"), std::string::npos) << text;
                EXPECT_NE(text.find(c.named), std::string::npos) << text;
                break;
            case SETUP_BOX:
                EXPECT_NE(text.find(kSetupChanged), std::string::npos) << text;
                break;
            case SEAL_BOX:
                EXPECT_NE(text.find(kSealUnreadable), std::string::npos) << text;
                EXPECT_NE(text.find("不完整"), std::string::npos) << text;
                break;
            }
            if (expects[k] != STARTS) {
                EXPECT_NE(text.find(kWhatToDo), std::string::npos) << text;
                EXPECT_NE(text.find("StickCheck"), std::string::npos) << text;
            }
        }
        // The machine's own tool is the machine's business: it starts.
        EXPECT_EQ(ClickAndSee(*launcher, 2, m_systemTool), "");
        launcher.reset();

        // StickCheck names the change, as a finding.
        sc::CheckRun report = m_stick.Check();
        if (*c.named) {
            EXPECT_TRUE(report.HasFinding({ c.named, "在封存以后" })) << report.out;
            EXPECT_EQ(report.nExit, 1u);
        } else if (c.button1 == SEAL_BOX) {
            EXPECT_TRUE(report.HasFinding({ "封存文件", "不完整", "不会启动盘上的任何工具" })) << report.out;
        } else {
            EXPECT_FALSE(report.HasFinding({ "封存" })) << report.out;
        }
        const bool bRemoved = sc::Attributes(Seal(m_stick)) == INVALID_FILE_ATTRIBUTES;
        EXPECT_EQ(report.out.find("封存：已封存（封存于 ") != std::string::npos, !bRemoved && c.button1 != SEAL_BOX)
            << report.out;
        if (bRemoved) {
            EXPECT_EQ(report.out.find("封存："), std::string::npos) << "a stick without a seal reads as before";
        }
    }
}

TEST(StickSeal, RefusesAButtonThatNamesNothingAndReplacesAnOldSealSayingSo)
{
    sc::StickFolder stick;
    ASSERT_FALSE(stick.PlaceMarker("tools\\a.exe").empty());
    ASSERT_TRUE(stick.WriteSetup("[Tools_1]\r\nPath=tools\\a.exe\r\n[Tools_5]\r\nPath=tools\\gone.exe\r\n"));
    sc::CheckRun refused = stick.Check("--seal");
    EXPECT_EQ(refused.nExit, 2u);
    EXPECT_NE(refused.err.find("没有封存"), std::string::npos) << refused.err;
    EXPECT_NE(refused.err.find("按钮 5"), std::string::npos) << refused.err;
    EXPECT_NE(refused.err.find("tools\\gone.exe"), std::string::npos) << refused.err;
    EXPECT_EQ(sc::Attributes(Seal(stick)), INVALID_FILE_ATTRIBUTES) << "a seal was written";

    // Outside the launcher's folder nothing can be sealed either.
    ASSERT_TRUE(stick.WriteSetup("[Tools_1]\r\nPath=tools\\..\\..\\x.exe\r\n"));
    ASSERT_TRUE(sc::CopyTo(sc::MarkerExe(), testfiles::ParentDir(stick.Dir()) + "\\x.exe"));
    refused = stick.Check("--seal");
    ::DeleteFileW(CWideText((testfiles::ParentDir(stick.Dir()) + "\\x.exe").c_str()));
    EXPECT_EQ(refused.nExit, 2u);
    EXPECT_NE(refused.err.find("以外"), std::string::npos) << refused.err;
    EXPECT_EQ(sc::Attributes(Seal(stick)), INVALID_FILE_ATTRIBUTES);

    ASSERT_TRUE(stick.WriteSetup("[Tools_1]\r\nPath=tools\\a.exe\r\n"));
    sc::CheckRun first = stick.Check("--seal");
    ASSERT_TRUE(Sealed(first)) << first.out << first.err;
    EXPECT_EQ(first.out.find("替换"), std::string::npos) << first.out;
    StickSeal seal;
    ASSERT_EQ(seal.Parse(testfiles::ReadBytes(Seal(stick))), StickSeal::READ);
    EXPECT_NE(seal.Find(L"tools\\a.exe"), nullptr);
    EXPECT_NE(seal.Find(L"Velmora.exe"), nullptr);
    EXPECT_NE(seal.Find(L"驱动和软件\\setup.ini"), nullptr);

    sc::CheckRun again = stick.Check("--seal");
    ASSERT_TRUE(Sealed(again)) << again.out << again.err;
    EXPECT_NE(again.out.find("原有的封存（封存于 " + seal.SealedAt() + "）已被替换"), std::string::npos) << again.out;
    std::vector<std::string> names;
    WIN32_FIND_DATAW fd;
    HANDLE h = ::FindFirstFileW(CWideText((stick.Dir() + "\\" + sc::kToolFolder + "\\*").c_str()), &fd);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    do {
        std::string name(TextFromWide(fd.cFileName));
        if (name != "." && name != "..")
            names.push_back(name);
    } while (::FindNextFileW(h, &fd));
    ::FindClose(h);
    EXPECT_EQ(names, std::vector<std::string>({ "seal.sha256", "setup.ini" })) << "a temporary file was left";
}

TEST(StickSeal, ASetupFarTooBigForAToolTableIsNotSealed)
{
    sc::StickFolder stick;
    ASSERT_FALSE(stick.PlaceMarker("tools\\a.exe").empty());
    ASSERT_TRUE(stick.WriteSetup("[Tools_1]\r\nPath=tools\\a.exe\r\n;" + std::string(2 << 20, 'x') + "\r\n"));
    sc::CheckRun run = stick.Check("--seal");
    EXPECT_EQ(run.nExit, 2u);
    EXPECT_NE(run.err.find("没有封存"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("远大于任何工具表"), std::string::npos) << run.err;
    EXPECT_EQ(run.out.find("已封存"), std::string::npos) << run.out;
    EXPECT_EQ(sc::Attributes(Seal(stick)), INVALID_FILE_ATTRIBUTES) << "a seal was written";
}

TEST(StickSeal, AFileThatCannotBeReadStopsItAndItSaysWhatSealIsThere)
{
    sc::StickFolder stick;
    const std::string tool = stick.PlaceMarker("tools\\a.exe");
    ASSERT_FALSE(tool.empty());
    ASSERT_TRUE(stick.WriteSetup("[Tools_1]\r\nPath=tools\\a.exe\r\n"));
    for (bool bSealed : { false, true }) {
        SCOPED_TRACE(bSealed ? "sealed before" : "never sealed");
        if (bSealed) {
            ASSERT_TRUE(Sealed(stick.Check("--seal")));
        }
        const std::string before = bSealed ? testfiles::ReadBytes(Seal(stick)) : "";
        // Held unshared by another program while it is summed.
        HANDLE hHeld = ::CreateFileW(CWideText(tool.c_str()), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(hHeld, INVALID_HANDLE_VALUE);
        sc::CheckRun run = stick.Check("--seal");
        ::CloseHandle(hHeld);
        EXPECT_EQ(run.nExit, 2u);
        EXPECT_NE(run.err.find("无法读取"), std::string::npos) << run.err;
        EXPECT_NE(run.err.find(bSealed ? "原有的封存没有改动" : "盘上没有封存"), std::string::npos) << run.err;
        if (bSealed)
            EXPECT_EQ(testfiles::ReadBytes(Seal(stick)), before);
        else
            EXPECT_EQ(sc::Attributes(Seal(stick)), INVALID_FILE_ATTRIBUTES) << "a seal was written";
    }
}

TEST(StickSeal, SealsTheFixedSetupInOneGo)
{
    sc::StickFolder stick;
    ASSERT_FALSE(stick.PlaceMarker("工具\\a.exe").empty());
    ASSERT_TRUE(stick.WriteSetup("\xEF\xBB\xBF" + BytesFromWide(L"[Tools_1]\r\nPath=工具\\a.exe\r\n", CP_UTF8)));
    sc::CheckRun run = stick.Check("--fix-encoding --seal");
    ASSERT_TRUE(Sealed(run)) << run.out << run.err;
    StickSeal seal;
    ASSERT_EQ(seal.Parse(testfiles::ReadBytes(Seal(stick))), StickSeal::READ);
    const SealEntry* pSetup = seal.Find(L"驱动和软件\\setup.ini");
    ASSERT_NE(pSetup, nullptr);
    EXPECT_EQ(testfiles::ReadBytes(stick.Setup()), "[Tools_1]\r\nPath=工具\\a.exe\r\n") << "not fixed";
    EXPECT_EQ(pSetup->sum.nSize, testfiles::ReadBytes(stick.Setup()).size()) << "the seal holds the file before the fix";
    EXPECT_NE(seal.Find(L"工具\\a.exe"), nullptr);
}

// A shortcut to a folder of the stick opens that folder: what the folder
// holds is what the click depends on; the folder itself is no file to sum.
TEST(StickSeal, AShortcutToAFolderSealsAndChecksWhatTheFolderHolds)
{
    sc::StickFolder stick;
    ASSERT_FALSE(stick.PlaceMarker("文档\\看图.exe").empty());
    ASSERT_TRUE(testfiles::WriteBytes(stick.Dir() + "\\文档\\手册.txt", "read me"));
    ASSERT_TRUE(testfiles::MakeDirs(stick.Dir() + "\\links"));
    ASSERT_TRUE(sc::MakeShortcut(stick.Dir() + "\\links\\文档.lnk", stick.Dir() + "\\文档", ""));
    ASSERT_TRUE(stick.WriteSetup("[Tools_1]\r\nPath=links\\文档.lnk\r\n"));
    ASSERT_TRUE(stick.PlacePrograms());
    sc::CheckRun sealed = stick.Check("--seal");
    ASSERT_TRUE(Sealed(sealed)) << sealed.out << sealed.err;
    StickSeal seal;
    ASSERT_EQ(seal.Parse(testfiles::ReadBytes(Seal(stick))), StickSeal::READ);
    EXPECT_NE(seal.Find(L"links\\文档.lnk"), nullptr);
    EXPECT_NE(seal.Find(L"文档\\看图.exe"), nullptr) << "the folder's programs are sealed";

    // The launcher's decision for the click, as it makes it.
    const CString strDir(stick.Dir().c_str());
    const ToolChoice choice = ChooseToolFile(CString(), CString(), strDir, "links\\文档.lnk");
    ASSERT_EQ(choice.nSource, ToolChoice::PROGRAM_DIR);
    CString strText;
    EXPECT_FALSE(SealRefusal(strDir, choice, strText)) << static_cast<LPCSTR>(strText);
    ASSERT_TRUE(sc::CopyTo(sc::MarkerExe(), stick.Dir() + "\\文档\\新.exe"));
    EXPECT_TRUE(SealRefusal(strDir, choice, strText));
    EXPECT_NE(std::string(static_cast<LPCSTR>(strText)).find("文档\\新.exe"), std::string::npos) << static_cast<LPCSTR>(strText);
}

bool Writable(const std::string& path)
{
    HANDLE h = ::CreateFileW(CWideText(path.c_str()), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                             nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    ::CloseHandle(h);
    return true;
}

bool Replaceable(const std::string& path)
{
    const std::string moved = path + ".moved";
    if (!::MoveFileW(CWideText(path.c_str()), CWideText(moved.c_str())))
        return false;
    EXPECT_TRUE(::MoveFileW(CWideText(moved.c_str()), CWideText(path.c_str())));
    return true;
}

// Between the check and the start nothing can change what the check passed:
// the programs of the choice stay open, unwritable, until the shell has
// started it, and the shell starts it through them.
TEST(StickSeal, WhatTheCheckPassedCannotChangeBeforeTheShellStartsIt)
{
    sc::StickFolder stick;
    const std::string tool = stick.PlaceMarker("tools\\1\\Marker.exe");
    ASSERT_FALSE(tool.empty());
    const std::string dll = stick.Dir() + "\\tools\\1\\helper.dll";
    const std::string settings = stick.Dir() + "\\tools\\1\\settings.ini";
    ASSERT_TRUE(testfiles::WriteBytes(dll, "MZ helper"));
    ASSERT_TRUE(testfiles::WriteBytes(settings, "[a]\r\nb=1\r\n"));
    ASSERT_TRUE(stick.WriteSetup("[Tools_1]\r\nPath=tools\\1\\Marker.exe\r\n"));
    ASSERT_TRUE(stick.PlacePrograms());
    sc::CheckRun sealed = stick.Check("--seal");
    ASSERT_TRUE(Sealed(sealed)) << sealed.out << sealed.err;

    const CString strDir(stick.Dir().c_str());
    const ToolChoice choice = ChooseToolFile(CString(), CString(), strDir, "tools\\1\\Marker.exe");
    ASSERT_EQ(choice.nSource, ToolChoice::PROGRAM_DIR);
    const std::string programs[] = { tool, dll };
    {
        SealHold hold;
        CString strText;
        ASSERT_FALSE(SealRefusal(strDir, choice, strText, &hold)) << static_cast<LPCSTR>(strText);
        for (const std::string& path : programs) {
            SCOPED_TRACE(path);
            EXPECT_FALSE(Writable(path)) << "a program checked can be written before it starts";
            EXPECT_FALSE(Replaceable(path)) << "a program checked can be replaced before it starts";
        }
        EXPECT_TRUE(Writable(settings)) << "a tool's own data is kept from it";
        // As the launcher hands it to the shell.
        const size_t nBefore = testfiles::ToolRuns(tool).size();
        AfxInitShellCom();
        HINSTANCE hStarted = ::ShellExecuteW(nullptr, L"Open", CWideText(choice.strFile), nullptr,
                                             CWideText(choice.strDirectory), SW_SHOWNORMAL);
        EXPECT_GT(reinterpret_cast<INT_PTR>(hStarted), 32) << "the shell cannot start a kept program";
        std::vector<testfiles::ToolRun> runs = testfiles::WaitForToolRuns(tool, nBefore + 1);
        ASSERT_EQ(runs.size(), nBefore + 1);
        // Gone again before its file is tried for writing.
        HANDLE hProcess = ::OpenProcess(SYNCHRONIZE, FALSE, runs.back().pid);
        if (hProcess != nullptr) {
            EXPECT_EQ(::WaitForSingleObject(hProcess, 10000), static_cast<DWORD>(WAIT_OBJECT_0));
            ::CloseHandle(hProcess);
        }
    }
    for (const std::string& path : programs)
        EXPECT_TRUE(Writable(path)) << path << " is kept after the start";

    // A refused choice keeps nothing.
    ASSERT_TRUE(Append(dll, "!"));
    SealHold hold;
    CString strText;
    EXPECT_TRUE(SealRefusal(strDir, choice, strText, &hold));
    EXPECT_TRUE(Writable(tool)) << "a refused tool is kept";
}

// A sealed program replaced by a folder of its name: a click would show the
// folder instead, and the sealed file is missing, whether the button names
// it or a shortcut of the button does.
TEST(StickSeal, ASealedProgramThatIsAFolderNowIsMissing)
{
    sc::StickFolder stick;
    const std::string tool = stick.PlaceMarker("tools\\1\\Marker.exe");
    ASSERT_FALSE(tool.empty());
    ASSERT_TRUE(testfiles::MakeDirs(stick.Dir() + "\\links"));
    ASSERT_TRUE(sc::MakeShortcut(stick.Dir() + "\\links\\tool.lnk", tool, ""));
    ASSERT_TRUE(stick.WriteSetup("[Tools_1]\r\nPath=tools\\1\\Marker.exe\r\n[Tools_2]\r\nPath=links\\tool.lnk\r\n"));
    ASSERT_TRUE(stick.PlacePrograms());
    sc::CheckRun sealed = stick.Check("--seal");
    ASSERT_TRUE(Sealed(sealed)) << sealed.out << sealed.err;
    ASSERT_TRUE(::DeleteFileW(CWideText(tool.c_str())));
    ASSERT_TRUE(::CreateDirectoryW(CWideText(tool.c_str()), nullptr));

    const CString strDir(stick.Dir().c_str());
    for (const char* pszPath : { "tools\\1\\Marker.exe", "links\\tool.lnk" }) {
        SCOPED_TRACE(pszPath);
        const ToolChoice choice = ChooseToolFile(CString(), CString(), strDir, pszPath);
        ASSERT_EQ(choice.nSource, ToolChoice::PROGRAM_DIR);
        CString strText;
        EXPECT_TRUE(SealRefusal(strDir, choice, strText)) << "the folder would be shown";
        const std::string text(static_cast<LPCSTR>(strText));
        EXPECT_NE(text.find("tools\\1\\Marker.exe（不见了）"), std::string::npos) << text;
    }
    sc::CheckRun report = stick.Check();
    EXPECT_TRUE(report.HasFinding({ "tools\\1\\Marker.exe", "在封存以后" })) << report.out;
}

TEST(StickSeal, AButtonOpeningTheLaunchersFolderSealsTheWholeStick)
{
    for (const char* pszPath : { ".", "驱动和软件\\.." }) {
        SCOPED_TRACE(pszPath);
        sc::StickFolder stick;
        ASSERT_FALSE(stick.PlaceMarker("tools\\a.exe").empty());
        ASSERT_TRUE(stick.WriteSetup(std::string("[Tools_1]\r\nPath=") + pszPath + "\r\n"));
        sc::CheckRun run = stick.Check("--seal --stick-only");
        ASSERT_TRUE(Sealed(run)) << run.out << run.err;
        EXPECT_EQ(run.err.find("以外"), std::string::npos) << run.err;
        StickSeal seal;
        ASSERT_EQ(seal.Parse(testfiles::ReadBytes(Seal(stick))), StickSeal::READ);
        EXPECT_NE(seal.Find(L"tools\\a.exe"), nullptr);
        EXPECT_NE(seal.Find(L"Velmora.exe"), nullptr);
        // Whatever is added anywhere on it, the button's click depends on it.
        ASSERT_TRUE(testfiles::WriteBytes(stick.Dir() + "\\tools\\new.dll", "MZ new"));
        sc::CheckRun report = stick.Check("--stick-only");
        EXPECT_TRUE(report.HasFinding({ "按钮 1", "tools\\new.dll", "是后来加上的" })) << report.out;
    }
}

TEST(StickSeal, WithoutItsLauncherTheStickIsNotSaidToWarnAtStart)
{
    sc::StickFolder stick;
    ASSERT_FALSE(stick.PlaceMarker("tools\\a.exe").empty());
    ASSERT_TRUE(stick.WriteSetup("[Tools_1]\r\nPath=tools\\a.exe\r\n"));
    ASSERT_TRUE(Sealed(stick.Check("--seal")));
    ASSERT_TRUE(::DeleteFileW(CWideText((stick.Dir() + "\\Velmora.exe").c_str())));
    sc::CheckRun report = stick.Check();
    EXPECT_TRUE(report.HasFinding({ "Velmora.exe", "在封存以后不见了", "放回" })) << report.out;
    EXPECT_FALSE(report.HasFinding({ "它启动时会告诉用户" })) << report.out;
}

// Holds a file open as another program does, from another thread: until the
// file named by strUntil has existed for nAfterMs (or the run is over).
struct Holder
{
    std::wstring file;
    DWORD nAccess = GENERIC_READ;
    DWORD nShare = FILE_SHARE_READ;
    std::wstring until;
    DWORD nAfterMs = 300;
    volatile LONG bOver = 0;
    volatile LONG bSawUntil = 0;
    HANDLE hFile = INVALID_HANDLE_VALUE;
    HANDLE hThread = nullptr;

    bool Start()
    {
        hFile = ::CreateFileW(file.c_str(), nAccess, nShare, nullptr, OPEN_EXISTING, 0, nullptr);
        if (hFile == INVALID_HANDLE_VALUE)
            return false;
        hThread = ::CreateThread(nullptr, 0, &Holder::Run, this, 0, nullptr);
        return hThread != nullptr;
    }
    void Stop()
    {
        ::InterlockedExchange(&bOver, 1);
        ::WaitForSingleObject(hThread, 30000);
        ::CloseHandle(hThread);
    }
    static DWORD WINAPI Run(LPVOID pParam)
    {
        Holder* p = static_cast<Holder*>(pParam);
        while (!p->bOver && ::GetFileAttributesW(p->until.c_str()) == INVALID_FILE_ATTRIBUTES)
            ::Sleep(1);
        if (!p->bOver) {
            ::InterlockedExchange(&p->bSawUntil, 1);
            ::Sleep(p->nAfterMs);
        }
        ::CloseHandle(p->hFile);
        return 0;
    }
};

TEST(StickSeal, ReplacesASealThatAnotherProgramIsReadingThen)
{
    sc::StickFolder stick;
    ASSERT_FALSE(stick.PlaceMarker("tools\\a.exe").empty());
    ASSERT_TRUE(stick.WriteSetup("[Tools_1]\r\nPath=tools\\a.exe\r\n"));
    ASSERT_TRUE(Sealed(stick.Check("--seal")));
    const std::string oldSeal = testfiles::ReadBytes(Seal(stick));
    ASSERT_TRUE(Append(stick.Dir() + "\\tools\\a.exe", "x"));
    // The old seal read as the launcher and the report read it (shared for
    // reading only), for a moment after the new one is written beside it.
    Holder reader;
    reader.file = CWideText(Seal(stick).c_str()).Text();
    reader.until = CWideText((Seal(stick) + ".new").c_str()).Text();
    ASSERT_TRUE(reader.Start());
    sc::CheckRun run = stick.Check("--seal");
    reader.Stop();
    EXPECT_TRUE(reader.bSawUntil) << "the new seal was never written beside the old one";
    ASSERT_TRUE(Sealed(run)) << run.out << run.err;
    const std::string now = testfiles::ReadBytes(Seal(stick));
    EXPECT_NE(now, oldSeal);
    StickSeal seal;
    EXPECT_EQ(seal.Parse(now), StickSeal::READ) << seal.Why();
    EXPECT_EQ(sc::Attributes(Seal(stick) + ".new"), INVALID_FILE_ATTRIBUTES);
}

TEST(StickSeal, ASecondRunNeverTakesTheNewSealOfOneAtWorkAndReplacesALeftOverOne)
{
    sc::StickFolder stick;
    ASSERT_FALSE(stick.PlaceMarker("tools\\a.exe").empty());
    ASSERT_TRUE(stick.WriteSetup("[Tools_1]\r\nPath=tools\\a.exe\r\n"));
    ASSERT_TRUE(Sealed(stick.Check("--seal")));
    const std::string oldSeal = testfiles::ReadBytes(Seal(stick));
    ASSERT_TRUE(Append(stick.Dir() + "\\tools\\a.exe", "x"));
    const std::string temp = Seal(stick) + ".new";
    const std::string half = "# Velmora stick seal: SHA-256 sums, checkable with sha256sum -c\n# sealed";
    {
        // A run at work holds its new seal from the moment it claims the
        // name until it is in place (shared only for that move).
        HANDLE hAtWork = ::CreateFileW(CWideText(temp.c_str()), GENERIC_WRITE, FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                       nullptr, CREATE_NEW, 0, nullptr);
        ASSERT_NE(hAtWork, INVALID_HANDLE_VALUE);
        DWORD nWritten = 0;
        ASSERT_TRUE(::WriteFile(hAtWork, half.data(), static_cast<DWORD>(half.size()), &nWritten, nullptr));
        sc::CheckRun second = stick.Check("--seal");
        sc::CheckRun meanwhile = stick.Check();
        ::CloseHandle(hAtWork);
        EXPECT_FALSE(meanwhile.HasNote({ "seal.sha256.new" })) << "a run at work taken for a stopped one";
        EXPECT_EQ(second.nExit, 2u) << second.out << second.err;
        EXPECT_NE(second.err.find("另一个 StickCheck --seal 正在封存这个盘"), std::string::npos) << second.err;
        EXPECT_EQ(testfiles::ReadBytes(temp), half) << "the other run's new seal was touched";
        EXPECT_EQ(testfiles::ReadBytes(Seal(stick)), oldSeal);
    }
    // The same file left by a run that was stopped: nobody holds it.
    sc::CheckRun left = stick.Check();
    EXPECT_TRUE(left.HasNote({ "seal.sha256.new", "没有做完的 StickCheck --seal", "删掉" })) << left.out;
    sc::CheckRun after = stick.Check("--seal");
    ASSERT_TRUE(Sealed(after)) << after.out << after.err;
    StickSeal seal;
    EXPECT_EQ(seal.Parse(testfiles::ReadBytes(Seal(stick))), StickSeal::READ) << seal.Why();
    EXPECT_NE(testfiles::ReadBytes(Seal(stick)), oldSeal);
    EXPECT_EQ(sc::Attributes(temp), INVALID_FILE_ATTRIBUTES);
}

// The stick in a host folder, so that the host's own tools can look at it.
std::string HostStick(const char* pszName)
{
    return testbed::ScratchDir() + "/" + pszName + "-" + std::to_string(::GetCurrentProcessId());
}

std::string RunHost(const std::string& script)
{
    const std::string done = testbed::ScratchDir() + "/seal-host-" + std::to_string(::GetCurrentProcessId()) + ".done";
    // The result is written beside and moved in whole: the waiter reads the
    // file as soon as its name exists.
    std::string out = e2e::RunUnix("/bin/sh", "-c \"(" + script + ") >'" + done + ".part' 2>&1; echo rc=$? >>'" + done +
                                   ".part'; mv '" + done + ".part' '" + done + "'\"", done, 60000);
    ::DeleteFileW(CWideText(e2e::NativePath(done.c_str()).c_str()));
    return out;
}

TEST(StickSeal, Sha256sumChecksTheSealAndNamesAChangedFile)
{
    TESTBED_NEEDS_LINUX_SIDE("the host's sha256sum reads the seal");
    const std::string host = HostStick("seal-sum");
    sc::StickFolder stick(e2e::NativePath(host.c_str()));
    ASSERT_FALSE(stick.PlaceMarker("工具乗\\a.exe").empty());
    ASSERT_TRUE(stick.WriteSetup("[Tools_1]\r\nPath=工具乗\\a.exe\r\n"));
    ASSERT_TRUE(Sealed(stick.Check("--seal")));
    // The folder's name is left to the shell's pattern: the command line
    // reaches the host in another code page than the names.
    const std::string ok = BytesFromWide(L"工具乗/a.exe: OK", CP_UTF8);
    const std::string failed = BytesFromWide(L"工具乗/a.exe: FAILED", CP_UTF8);
    std::string out = RunHost("cd '" + host + "' && LC_ALL=C sha256sum --strict -c */seal.sha256");
    EXPECT_NE(out.find("rc=0"), std::string::npos) << out;
    EXPECT_NE(out.find(ok), std::string::npos) << out;
    ASSERT_TRUE(Append(stick.Dir() + "\\工具乗\\a.exe", "x"));
    out = RunHost("cd '" + host + "' && LC_ALL=C sha256sum -c */seal.sha256");
    EXPECT_NE(out.find(failed), std::string::npos) << out;
    EXPECT_EQ(out.find("rc=0"), std::string::npos) << out;
}

// A medium of the host's memory, mounted for the test: read-only or full.
// Without the right to mount, said and skipped.
class Medium
{
public:
    Medium()
    {
        std::string out = RunHost("m=$(mktemp -d '" + testbed::ScratchDir() + "/stickseal-medium.XXXXXX') && mount -t tmpfs -o size=8m tmpfs $m "
                                  "&& echo ok $m");
        if (out.compare(0, 3, "ok ") == 0)
            m_mount = out.substr(3, out.find_first_of("\r\n") - 3);
    }
    ~Medium()
    {
        if (!m_mount.empty())
            RunHost("umount '" + m_mount + "'; rmdir '" + m_mount + "'");
    }
    bool Mounted() const { return !m_mount.empty(); }
    std::string Host() const { return m_mount; }
    bool ReadOnly() const { return RunHost("mount -o remount,ro '" + m_mount + "'").find("rc=0") != std::string::npos; }

private:
    std::string m_mount;
};

TEST(StickSeal, OnAReadOnlyOrFullMediumIsRefusedAndLeavesTheOldSeal)
{
    TESTBED_NEEDS_LINUX_SIDE("the host mounts the small media");
    for (bool bFull : { false, true }) {
        SCOPED_TRACE(bFull ? "full" : "read-only");
        Medium medium;
        if (!medium.Mounted()) {
            std::cout << "[ SKIPPED  ] this host cannot mount a small medium\n";
            return;
        }
        std::string oldSeal;
        {
            sc::StickFolder stick(e2e::NativePath((medium.Host() + "/stick").c_str()), false);
            ASSERT_FALSE(stick.PlaceMarker("tools\\a.exe").empty());
            ASSERT_TRUE(stick.WriteSetup("[Tools_1]\r\nPath=tools\\a.exe\r\n"));
            ASSERT_TRUE(Sealed(stick.Check("--seal")));
            oldSeal = testfiles::ReadBytes(Seal(stick));
            ASSERT_FALSE(oldSeal.empty());
            ASSERT_TRUE(Append(stick.Dir() + "\\tools\\a.exe", "x"));  // something to seal anew
            if (bFull) {
                HANDLE hFill = ::CreateFileW(CWideText((stick.Dir() + "\\fill").c_str()), GENERIC_WRITE, 0, nullptr,
                                             CREATE_ALWAYS, 0, nullptr);
                ASSERT_NE(hFill, INVALID_HANDLE_VALUE);
                const std::string block(4096, 'f');
                DWORD nWritten = 0;
                while (::WriteFile(hFill, block.data(), 4096, &nWritten, nullptr) && nWritten)
                    ;
                ::CloseHandle(hFill);
            } else {
                ASSERT_TRUE(medium.ReadOnly());
            }
            // The check alone: no folder is emptied on a read-only medium.
            sc::CheckRun run = sc::RunCheck(sc::CheckExe(), "--seal \"" + stick.Dir() + "\"");
            EXPECT_EQ(run.nExit, 2u) << run.out << run.err;
            EXPECT_NE(run.err.find("没有封存"), std::string::npos) << run.err;
            // Windows says "write-protected" of a read-only medium, Wine "access denied": both name it.
            EXPECT_TRUE(run.err.find(bFull ? "盘已经满了" : "写保护") != std::string::npos ||
                        (!bFull && run.err.find("只读") != std::string::npos)) << run.err;
            EXPECT_NE(run.err.find("原有的封存没有改动"), std::string::npos) << run.err;
            EXPECT_EQ(testfiles::ReadBytes(Seal(stick)), oldSeal);
            EXPECT_EQ(sc::Attributes(Seal(stick) + ".new"), INVALID_FILE_ATTRIBUTES) << "a half-written seal was left";
            if (!bFull)
                RunHost("mount -o remount,rw '" + medium.Host() + "'");
        }
    }
}

TEST(StickSeal, KilledPartWayLeavesTheOldSealOrTheWholeNewOne)
{
    sc::StickFolder stick;
    ASSERT_FALSE(stick.PlaceMarker("tools\\a.exe").empty());
    ASSERT_TRUE(stick.WriteSetup("[Tools_1]\r\nPath=tools\\a.exe\r\n"));
    ASSERT_TRUE(Sealed(stick.Check("--seal")));
    const std::string oldSeal = testfiles::ReadBytes(Seal(stick));
    // Enough to sum that a kill falls inside the work.
    ASSERT_TRUE(testfiles::WriteBytes(stick.Dir() + "\\tools\\big.dll", std::string(48 << 20, 'b')));
    int nOld = 0, nNew = 0;
    for (DWORD nWait : { 0u, 50u, 150u, 300u, 600u, 1200u, 5000u }) {
        SCOPED_TRACE(nWait);
        ASSERT_TRUE(testfiles::WriteBytes(Seal(stick), oldSeal));
        std::wstring cmd = L"\"" + CWideText(sc::CheckExe().c_str()).Text() + L"\" --seal \"" +
                           CWideText(stick.Dir().c_str()).Text() + L"\"";
        // No console: a console host of a process killed before it attached
        // would stay, holding this test's output open. Its output goes nowhere.
        SECURITY_ATTRIBUTES sa = { sizeof(sa), nullptr, TRUE };
        HANDLE hNul = ::CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &sa,
                                    OPEN_EXISTING, 0, nullptr);
        STARTUPINFOW si = {};
        si.cb = sizeof(si);
        si.dwFlags = STARTF_USESTDHANDLES;
        si.hStdInput = si.hStdOutput = si.hStdError = hNul;
        PROCESS_INFORMATION pi = {};
        ASSERT_TRUE(::CreateProcessW(nullptr, &cmd[0], nullptr, nullptr, TRUE, DETACHED_PROCESS, nullptr, nullptr,
                                     &si, &pi));
        ::CloseHandle(hNul);
        if (::WaitForSingleObject(pi.hProcess, nWait) == WAIT_TIMEOUT)
            ::TerminateProcess(pi.hProcess, 9);
        ::WaitForSingleObject(pi.hProcess, 10000);
        ::CloseHandle(pi.hThread);
        ::CloseHandle(pi.hProcess);
        const std::string now = testfiles::ReadBytes(Seal(stick));
        StickSeal seal;
        if (now == oldSeal) {
            ++nOld;
        } else {
            ASSERT_EQ(seal.Parse(now), StickSeal::READ) << "a broken seal: " << seal.Why();
            EXPECT_NE(seal.Find(L"tools\\big.dll"), nullptr);
            ++nNew;
        }
        ::DeleteFileW(CWideText((Seal(stick) + ".new").c_str()));
    }
    EXPECT_GT(nOld, 0) << "no kill fell inside the work";
    EXPECT_GT(nNew, 0) << "the seal was never written whole";
}

} // namespace
