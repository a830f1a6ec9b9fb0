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

// One run of StickCheck --fix-encoding on a stick, started and left to run
// (or ended) from the test; what it wrote goes to files of its own. Without
// a console: under Wine the console host of a run ended while it attached
// may outlive it, holding the test's output open.
class FixRun
{
public:
    // Suspended, it waits for Resume(): two runs then start as close together as can be.
    explicit FixRun(const sc::StickFolder& stick, bool bSuspended = false)
    {
        static LONG s_nRun = 0;
        WCHAR wszTemp[MAX_PATH] = {};
        ::GetTempPathW(MAX_PATH, wszTemp);
        m_strBase = std::string(TextFromWide(wszTemp)) + "fixrun-" + std::to_string(::GetCurrentProcessId()) + "-" +
                    std::to_string(::InterlockedIncrement(&s_nRun));
        HANDLE hOut = sc::InheritableFile(m_strBase + ".out");
        STARTUPINFOW si = {};
        si.cb = sizeof(si);
        si.dwFlags = STARTF_USESTDHANDLES;
        si.hStdInput = ::GetStdHandle(STD_INPUT_HANDLE);
        si.hStdOutput = hOut;
        si.hStdError = hOut;
        const std::wstring exe = CWideText(sc::CheckExe().c_str()).Text();
        std::wstring cmd = L"\"" + exe + L"\" --fix-encoding \"" + CWideText(stick.Dir().c_str()).Text() + L"\"";
        m_bStarted = ::CreateProcessW(exe.c_str(), &cmd[0], nullptr, nullptr, TRUE,
                                      DETACHED_PROCESS | (bSuspended ? CREATE_SUSPENDED : 0), nullptr, nullptr, &si,
                                      &m_pi) != FALSE;
        ::CloseHandle(hOut);
    }
    ~FixRun()
    {
        if (m_bStarted) {
            Kill();
            ::CloseHandle(m_pi.hThread);
            ::CloseHandle(m_pi.hProcess);
        }
        ::DeleteFileW(CWideText((m_strBase + ".out").c_str()));
    }
    FixRun(const FixRun&) = delete;
    FixRun& operator=(const FixRun&) = delete;

    bool Started() const { return m_bStarted; }
    void Resume() const { ::ResumeThread(m_pi.hThread); }
    bool Ended() const { return ::WaitForSingleObject(m_pi.hProcess, 0) == WAIT_OBJECT_0; }
    // Waits for the end; what it said, as program text.
    std::string Said()
    {
        if (::WaitForSingleObject(m_pi.hProcess, 60000) != WAIT_OBJECT_0)
            Kill();
        std::string raw = testfiles::ReadBytes(m_strBase + ".out");
        if (raw.compare(0, 3, "\xEF\xBB\xBF") == 0)
            return sc::GbkFromUtf8(raw.substr(3));
        return MachineUsesProgramCodePage() ? raw : sc::GbkFromUtf8(raw);
    }
    void Kill()
    {
        ::TerminateProcess(m_pi.hProcess, 0xDEAD);
        ::WaitForSingleObject(m_pi.hProcess, 10000);
    }

private:
    std::string m_strBase;
    PROCESS_INFORMATION m_pi = {};
    bool m_bStarted = false;
};

// The files in the folder of setup.ini other than the tools' folder, with their bytes.
std::vector<std::pair<std::string, std::string>> LeftFiles(const sc::StickFolder& stick)
{
    std::vector<std::pair<std::string, std::string>> files;
    for (const std::string& name : FolderNames(stick))
        if (name != "工具")
            files.emplace_back(name, testfiles::ReadBytes(stick.Dir() + "\\" + sc::kToolFolder + "\\" + name));
    return files;
}

bool StartsWith(const std::string& whole, const std::string& part) { return whole.compare(0, part.size(), part) == 0; }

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
        { "no GBK form", "\xEF\xBB\xBF" + utf8 + u8"; 备份\r\n" + u8"Description=笑\U0001F600\r\n", AsIs, 2,
          "第 4 行的字符 U+1F600" },
        { "no GBK form, old line ends", "\xEF\xBB\xBF" + std::string(u8"[Tools_1]\rPath=tools\\a.exe\r\r\nDescription=笑\U0001F600\r"),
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
    std::string mounted = e2e::RunUnix("/bin/sh", "-c \"m=$(mktemp -d '" + testbed::ScratchDir() + "/stickcheck-full.XXXXXX'); "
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

// Two runs at once on one stick: one puts the new text in place and keeps
// the original; the other is refused, or finds the file mended already.
// Never do both say so, and the original is always kept.
TEST(FixEncoding, TwoRunsAtOnceNeverBothSaveAndTheOriginalIsKept)
{
    const std::string utf8 = sc::Utf8FromGbk(kGbkSetup);
    sc::StickFolder stick;
    ASSERT_FALSE(stick.PlaceMarker("驱动和软件\\工具\\乗.exe").empty());
    const int kRounds = 60;
    const DWORD kApart[] = { 0, 1, 2, 3, 5, 8, 13, 20 };  // ms
    int nRefused = 0;
    for (int nRound = 0; nRound < kRounds; ++nRound) {
        SCOPED_TRACE(nRound);
        ::DeleteFileW(CWideText((stick.Setup() + ".bak").c_str()));
        ASSERT_TRUE(stick.WriteSetup(utf8));
        FixRun first(stick, true);
        FixRun second(stick, true);
        ASSERT_TRUE(first.Started() && second.Started());
        first.Resume();
        ::Sleep(kApart[nRound % 8]);
        second.Resume();
        const std::string said[2] = { first.Said(), second.Said() };
        int nSaved = 0;
        for (const std::string& s : said)
            nSaved += s.find("原来的文件保存为") != std::string::npos ? 1 : 0;
        EXPECT_EQ(nSaved, 1) << said[0] << "\n----\n" << said[1];
        EXPECT_EQ(testfiles::ReadBytes(stick.Setup()), kGbkSetup);
        EXPECT_EQ(testfiles::ReadBytes(stick.Setup() + ".bak"), utf8) << "the original is lost";
        EXPECT_EQ(FolderNames(stick), std::vector<std::string>({ "setup.ini", "setup.ini.bak", "工具" }));
        // The other one names what happened, and never tells to delete the original.
        for (const std::string& s : said) {
            if (s.find("原来的文件保存为") != std::string::npos)
                continue;
            const bool bRefused = s.find("正在改写") != std::string::npos || s.find("刚刚被改动了") != std::string::npos;
            nRefused += bRefused ? 1 : 0;
            EXPECT_TRUE(bRefused || s.find("不用改写") != std::string::npos) << s;
            EXPECT_EQ(s.find("请删掉"), std::string::npos) << s;
        }
    }
    std::cout << "[          ] " << nRefused << " of " << kRounds << " second runs met the first at work\n";
}

// Ended at random moments: setup.ini is always there, its old bytes or its
// new ones whole; the original is whole in it or in setup.ini.bak; and what
// is left is what the check names.
TEST(FixEncoding, EndedAtAnyMomentSetupIniIsAlwaysThereOldOrNew)
{
    const std::string utf8 = sc::Utf8FromGbk(kGbkSetup);
    sc::StickFolder stick;
    ASSERT_FALSE(stick.PlaceMarker("驱动和软件\\工具\\乗.exe").empty());
    const std::string backup = stick.Setup() + ".bak";
    const int kRounds = 60;
    int nLeftovers = 0;
    unsigned nSeed = 12345;
    auto next = [&nSeed]() { return (nSeed = nSeed * 1103515245u + 12345u) >> 16; };
    for (int nRound = 0; nRound < kRounds; ++nRound) {
        SCOPED_TRACE(nRound);
        for (const auto& file : LeftFiles(stick))
            ::DeleteFileW(CWideText((stick.Dir() + "\\" + sc::kToolFolder + "\\" + file.first).c_str()));
        ASSERT_TRUE(stick.WriteSetup(utf8));
        {
            FixRun run(stick);
            ASSERT_TRUE(run.Started());
            if (nRound % 2 == 0) {
                // Anywhere in the run's first second.
                ::Sleep(next() % 1000);
            } else {
                // Within the mend itself: soon after the backup's name is claimed.
                const DWORD nStart = ::GetTickCount();
                while (sc::Attributes(backup) == INVALID_FILE_ATTRIBUTES && !run.Ended() &&
                       ::GetTickCount() - nStart < 20000)
                    ;
                for (volatile unsigned n = next() % 20000; n > 0; --n)
                    ;
            }
            run.Kill();
        }
        const std::string setup = testfiles::ReadBytes(stick.Setup());
        ASSERT_TRUE(setup == utf8 || setup == kGbkSetup) << setup;
        bool bLeftover = false;
        for (const auto& file : LeftFiles(stick)) {
            if (file.first == "setup.ini")
                continue;
            if (file.first == "setup.ini.bak") {
                // Whole once the new text is in place; before, at least what setup.ini still holds.
                EXPECT_TRUE(setup == kGbkSetup ? file.second == utf8 : StartsWith(utf8, file.second)) << file.second;
                bLeftover = bLeftover || setup == utf8;
            } else {
                EXPECT_EQ(file.first.compare(0, 3, "stk"), 0) << file.first;
                EXPECT_TRUE(StartsWith(kGbkSetup, file.second)) << file.first;
                bLeftover = true;
            }
        }
        nLeftovers += bLeftover ? 1 : 0;
        if (!bLeftover)
            continue;
        // What is left is named, with what to delete.
        const sc::CheckRun check = stick.Check();
        for (const auto& file : LeftFiles(stick)) {
            if (file.first != "setup.ini") {
                EXPECT_NE(check.out.find(file.first), std::string::npos) << check.out;
            }
        }
        EXPECT_NE(check.out.find("删掉"), std::string::npos) << check.out;
    }
    std::cout << "[          ] " << nLeftovers << " of " << kRounds << " ends left a copy or a temporary file\n";
}

// A setup.ini whose values were saved in two encodings: each file found in
// its own reading. No rewrite of the whole mends it, and none is made; it
// never says the launcher reads it right.
TEST(FixEncoding, AFileWhoseValuesDisagreeIsNeverRewritten)
{
    // 小写 in GBK (D0 A1 D0 B4) is valid UTF-8; 备份 in GBK is not.
    const std::string gbkPath = "[Tools_1]\r\nPath=小写\\c.exe\r\n";
    const std::string utf8Path = u8"[Tools_2]\r\nPath=工具\\b.exe\r\n";
    struct Case { std::string original; const char* says; };
    const Case cases[] = {
        { gbkPath + utf8Path, "第 4 行的路径是按 UTF-8 保存的（按 UTF-8 读才找得到文件），而第 2 行的路径按 GBK 读才找得到文件" },
        { "[Tools_1]\r\nPath=tools\\a.exe\r\nDescription=备份\r\n" + utf8Path,
          "第 5 行的路径是按 UTF-8 保存的（按 UTF-8 读才找得到文件），而别处的文字是 GBK" },
    };
    for (const Case& c : cases) {
        const std::string& original = c.original;
        SCOPED_TRACE(original);
        sc::StickFolder stick;
        ASSERT_FALSE(stick.PlaceMarker("小写\\c.exe").empty());
        ASSERT_FALSE(stick.PlaceMarker("工具\\b.exe").empty());
        ASSERT_FALSE(stick.PlaceMarker("tools\\a.exe").empty());
        ASSERT_TRUE(stick.WriteSetup(original));
        sc::CheckRun fix = stick.Check("--fix-encoding");
        EXPECT_EQ(fix.nExit, 2u) << fix.out << fix.err;
        EXPECT_NE(fix.err.find("编码不一致"), std::string::npos) << fix.err;
        EXPECT_NE(fix.err.find(c.says), std::string::npos) << fix.err;
        EXPECT_EQ((fix.out + fix.err).find("读得对"), std::string::npos) << fix.out << fix.err;
        EXPECT_EQ(testfiles::ReadBytes(stick.Setup()), original);
        EXPECT_EQ(FolderNames(stick), std::vector<std::string>({ "setup.ini" }));
    }
}

// A comment is never read: what GBK lacks there is dropped, and said; a
// value that is GBK shown in another code page and saved so is named with
// the text it was meant to be, and nothing is written.
TEST(FixEncoding, ACommentLosesWhatGbkLacksAValueIsNeverGuessed)
{
    struct Case { const char* name; std::u16string text; DWORD nExit; std::vector<const char*> says; const char* gbk; };
    const Case cases[] = {
        { "a comment with characters GBK lacks",
          u"; Velmora 工具表 — ×Ô¶¯ \U0001F600\r\n[Tools_1]\r\nPath=tools\\a.exe\r\nDescription=备份工具\r\n", 1,
          { "第 1 行的注释", "已把这些字符去掉", "setup.ini.bak" },
          "; Velmora 工具表 — × \r\n[Tools_1]\r\nPath=tools\\a.exe\r\nDescription=备份工具\r\n" },
        { "a description shown in 1252",
          u"[Tools_1]\r\nPath=tools\\a.exe\r\nDescription=×Ô¶¯±¸·Ý\r\n", 2,
          { "第 3 行", "看来原本是“自动备份”", "代码页 1252" }, nullptr },
        { "a description shown in 437",
          u"[Tools_1]\r\nPath=tools\\a.exe\r\nDescription=╫╘╢»▒╕╖▌\r\n", 2,
          { "第 3 行", "看来原本是“自动备份”", "代码页 437" }, nullptr },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sc::StickFolder stick;
        ASSERT_FALSE(stick.PlaceMarker("tools\\a.exe").empty());
        const std::string original = sc::Utf16Bytes(c.text, false);
        ASSERT_TRUE(stick.WriteSetup(original));
        sc::CheckRun fix = stick.Check("--fix-encoding");
        EXPECT_EQ(fix.nExit, c.nExit) << fix.out << fix.err;
        for (const char* part : c.says)
            EXPECT_NE((fix.out + fix.err).find(part), std::string::npos) << part << " not in " << fix.out << fix.err;
        EXPECT_EQ(testfiles::ReadBytes(stick.Setup()), c.gbk ? std::string(c.gbk) : original);
        if (c.gbk) {
            EXPECT_EQ(testfiles::ReadBytes(stick.Setup() + ".bak"), original);
        }
    }
}

// What a stopped mend can leave, laid on the stick as it would be: the
// check names each file and says what to rename or delete, and the next
// --fix-encoding says the same.
TEST(FixEncoding, WhatAStoppedMendLeavesIsNamedWithWhatToDo)
{
    const std::string utf8 = sc::Utf8FromGbk(kGbkSetup);
    struct Case
    {
        const char* name;
        const char* setup;        // nullptr: none
        std::string backup;       // "-": none
        const char* temp;         // its bytes, or nullptr
        std::vector<const char*> finding;  // parts of one finding, or none
        std::vector<const char*> note;     // parts of one note, or none
        const char* fixSays;      // what --fix-encoding then says
    };
    const Case cases[] = {
        { "only the backup", nullptr, utf8, nullptr, { "没有 setup.ini，只有", "setup.ini.bak", "ren \"", "改名为 setup.ini" }, {},
          "读不了" },
        { "the backup and the new text", nullptr, utf8, kGbkSetup,
          { "没有 setup.ini，只有", "setup.ini.bak", "stk1a.tmp 是没有放进去的新文本，可以删掉" }, {}, "读不了" },
        { "only the new text", nullptr, "-", kGbkSetup, { "没有 setup.ini，只有", "stk1a.tmp", "ren \"" }, {}, "读不了" },
        { "a copy begun", "", utf8.substr(0, 20), nullptr, {}, { "setup.ini.bak", "没有做完", "请删掉" }, "请删掉" },
        { "a copy and new text begun", "", utf8, "[Tools", {}, { "stk1a.tmp", "没有做完", "请删掉它" }, "请删掉" },
        { "a mend done", kGbkSetup, utf8, nullptr, {}, {}, "不用改写" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sc::StickFolder stick;
        ASSERT_FALSE(stick.PlaceMarker("驱动和软件\\工具\\乗.exe").empty());
        const std::string folder = stick.Dir() + "\\" + sc::kToolFolder;
        if (c.setup) {
            ASSERT_TRUE(stick.WriteSetup(*c.setup ? std::string(c.setup) : utf8));
        }
        if (c.backup != "-") {
            ASSERT_TRUE(testfiles::WriteBytes(stick.Setup() + ".bak", c.backup));
        }
        if (c.temp) {
            ASSERT_TRUE(testfiles::WriteBytes(folder + "\\stk1a.tmp", c.temp));
        }
        const sc::CheckRun check = stick.Check();
        if (!c.finding.empty()) {
            EXPECT_TRUE(check.HasFinding(c.finding)) << check.out;
        }
        if (!c.note.empty()) {
            EXPECT_TRUE(check.HasNote(c.note)) << check.out;
        }
        if (c.finding.empty() && c.note.empty()) {
            EXPECT_EQ(check.out.find("没有做完"), std::string::npos) << check.out;
        }
        EXPECT_EQ(check.out.find("文件夹“驱动和软件”里没有 setup.ini：每个按钮"), std::string::npos) << check.out;
        const sc::CheckRun fix = stick.Check("--fix-encoding");
        EXPECT_NE((fix.out + fix.err).find(c.fixSays), std::string::npos) << fix.out << fix.err;
        // Nothing it found is lost.
        if (c.backup != "-") {
            EXPECT_EQ(testfiles::ReadBytes(stick.Setup() + ".bak"), c.backup);
        }
    }
}

// The outcomes Wine cannot provoke, as the fix's own steps decide them;
// and what a setup.ini.bak that is already there is.
TEST(FixEncoding, EachOutcomeOfTheMoveAndTheBackupHasItsTrueSentence)
{
    struct Case
    {
        const char* name;
        MoveFailure failure;
        std::vector<const char*> says;
        std::vector<const char*> never;
    };
    auto failure = [](DWORD nError, BOOL bSetup, BOOL bBackupLeft, BOOL bTempLeft) {
        MoveFailure f;
        f.nMoveError = nError;
        f.bSetupThere = bSetup;
        f.bBackupLeft = bBackupLeft;
        f.bTempLeft = bTempLeft;
        return f;
    };
    const Case cases[] = {
        { "held open by another program", failure(ERROR_SHARING_VIOLATION, TRUE, FALSE, FALSE),
          { "还是原来的样子", "请关掉" }, { "setup.ini.bak", "stk1.tmp" } },
        { "any other failure", failure(ERROR_GEN_FAILURE, TRUE, FALSE, FALSE), { "还是原来的样子", "请再试一次" },
          { "请关掉" } },
        { "copies that could not be removed", failure(ERROR_GEN_FAILURE, TRUE, TRUE, TRUE),
          { "还是原来的样子", "setup.ini.bak 是它的副本，可以删掉", "stk1.tmp 是没有放进去的新文本，可以删掉" }, {} },
        // Only a stick pulled out leaves this: the original is the backup.
        { "setup.ini gone", failure(ERROR_NOT_READY, FALSE, FALSE, TRUE),
          { "不见了", "原件保存在", "ren \"E:\\驱动和软件\\setup.ini.bak\" setup.ini" }, { "还是原来的样子", "可以删掉。E" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string said = MoveFailureMessage(c.failure, "E:\\驱动和软件\\setup.ini",
                                                    "E:\\驱动和软件\\setup.ini.bak", "E:\\驱动和软件\\stk1.tmp");
        for (const char* part : c.says)
            EXPECT_NE(said.find(part), std::string::npos) << part << " not in " << said;
        for (const char* part : c.never)
            EXPECT_EQ(said.find(part), std::string::npos) << part << " in " << said;
    }
    EXPECT_NE(WriteFailureReason(ERROR_DISK_FULL).find("盘已经满了"), std::string::npos);
    EXPECT_NE(WriteFailureReason(ERROR_FILENAME_EXCED_RANGE).find("路径太长"), std::string::npos);
    // The system's words go into a sentence of ours, which ends itself: no
    // full stop of theirs before it (a Chinese system's is 。).
    for (DWORD nError : { ERROR_SHARING_VIOLATION, ERROR_ACCESS_DENIED, ERROR_GEN_FAILURE, ERROR_DISK_FULL }) {
        SCOPED_TRACE(nError);
        const std::string said = WriteFailureReason(nError);
        EXPECT_EQ(said.find("。"), std::string::npos) << said;
        EXPECT_NE(said.back(), '.') << said;
        const std::string moved = MoveFailureMessage(failure(nError, TRUE, FALSE, FALSE), "E:\\驱动和软件\\setup.ini",
                                                     "E:\\驱动和软件\\setup.ini.bak", "E:\\驱动和软件\\stk1.tmp");
        EXPECT_EQ(moved.find("。）"), std::string::npos) << moved;
    }

    // A backup found there, by its bytes next to setup.ini's.
    const std::string original = "\xEF\xBB\xBF[Tools_1]\r\nPath=a.exe\r\n";
    struct Found { const char* name; std::string backup; bool bHeld; BackupFound nFound; const char* says; };
    const Found found[] = {
        { "a whole copy", original, false, BackupFound::COPY_OF_SETUP, "没有做完" },
        { "its beginning", original.substr(0, 7), false, BackupFound::COPY_OF_SETUP, "没有做完" },
        { "nothing yet", "", false, BackupFound::COPY_OF_SETUP, "没有做完" },
        { "an older original", "[Tools_1]\r\nPath=b.exe\r\n", false, BackupFound::OTHER, "更早的原件" },
        { "longer than setup.ini", original + "x", false, BackupFound::OTHER, "更早的原件" },
        { "held by a run at work", original.substr(0, 7), true, BackupFound::IN_USE, "正在改写" },
        { "setup.ini changed since it was read", original, false, BackupFound::SETUP_CHANGED, "刚刚被改动了" },
    };
    sc::StickFolder stick;
    for (const Found& f : found) {
        SCOPED_TRACE(f.name);
        const std::string backup = stick.Setup() + ".bak";
        ASSERT_TRUE(stick.WriteSetup(f.nFound == BackupFound::SETUP_CHANGED ? "[Tools_1]\r\nPath=a.exe\r\n" : original));
        ASSERT_TRUE(testfiles::WriteBytes(backup, f.backup));
        HANDLE hHeld = f.bHeld ? ::CreateFileW(CWideText(backup.c_str()), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0,
                                               nullptr)
                               : INVALID_HANDLE_VALUE;
        const BackupFound nFound = WhatBackupIs(backup.c_str(), stick.Setup().c_str(), original);
        if (hHeld != INVALID_HANDLE_VALUE)
            ::CloseHandle(hHeld);
        EXPECT_EQ(nFound, f.nFound);
        const std::string said = BackupTakenMessage(nFound, stick.Setup().c_str(), backup.c_str());
        EXPECT_NE(said.find(f.says), std::string::npos) << said;
        ::DeleteFileW(CWideText(backup.c_str()));
    }
}

} // namespace
