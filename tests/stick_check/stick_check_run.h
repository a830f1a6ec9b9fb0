// The world of the stick-check tests: a fresh stick folder with Velmora.exe,
// its 驱动和软件\setup.ini and marker tools, StickCheck.exe run on it as a
// process with its output redirected to files (or on a console, or under
// another ANSI code page), and the report read back.
//
// Everything here reaches the system through the wide calls with code page
// 936, so the tests read the same on a machine of any code page.
#pragma once

#include "framework/win32.h"
#include "tests/support/test_files.h"

#include <string>
#include <vector>

namespace sc {

extern const char kToolFolder[];   // "驱动和软件"
extern const char kNotFound[];     // "没有找到配置的可执行程序!"

std::string CheckExe();
std::string LauncherExe();
std::string MarkerExe();
std::string DemoDir();

// The text as UTF-16 bytes with their byte-order mark.
std::string Utf16Bytes(const std::u16string& text, bool bBigEndian);
// Program text (GBK) as UTF-8, and back ("" when it is no valid UTF-8).
std::string Utf8FromGbk(const std::string& gbk);
std::string GbkFromUtf8(const std::string& utf8);

// Files through the wide calls, paths in program text.
bool CopyTo(const std::string& from, const std::string& to);
DWORD Attributes(const std::string& path);
// A new file for a child's output: inheritable, written by it, readable here.
HANDLE InheritableFile(const std::string& path);

// One run of StickCheck.exe: its exit status and what it wrote.
struct CheckRun
{
    DWORD nExit = 0xFFFFFFFF;
    std::string raw;  // standard output, bytes as written
    std::string out;  // the same as program text (GBK), whatever it was written in
    std::string err;  // standard error, as program text
    // The block of button n (1 to 8): its lines, "" when there is none.
    std::string Row(int n) const;
    // The findings (they make the exit status 1) and the notes, one sentence each.
    std::vector<std::string> Findings() const;
    std::vector<std::string> Notes() const;
    // Whether some finding (note) holds every one of the parts.
    bool HasFinding(const std::vector<const char*>& parts) const;
    bool HasNote(const std::vector<const char*>& parts) const;
};
// Runs exe with the arguments (already quoted as needed), in cwd if given.
CheckRun RunCheck(const std::string& exe, const std::string& args, const std::string& cwd = "");
// The same for a program, and arguments, named in UTF-16: a folder whose name
// has no GBK form can only be named so.
CheckRun RunCheckWide(const std::wstring& exe, const std::wstring& args);

// Runs StickCheck.exe as a process of a machine whose ANSI code page is that
// of the locale (zh_TW.UTF-8: 950, en_US.UTF-8: 1252, ja_JP.UTF-8: 932):
// Wine takes the code page from the locale of the process it starts. false
// (and nothing run) when the host has no such locale.
bool RunCheckOnCodePage(const char* pszLocale, const std::string& args, CheckRun& run);

// What a button's block says a click does.
struct RowTarget
{
    bool bBox = false;        // shows the error box
    std::string file;         // or opens this
    std::string dir;          // with this working directory
    std::string linkTarget;   // a shortcut: the program it starts
    bool bLauncherDir = false;  // a shortcut without a working directory: the launcher's own
};
RowTarget TargetOfRow(const std::string& row);

// A fresh folder under the temp folder (or the given one, emptied first),
// removed with everything in it when the object goes. Velmora.exe is in it,
// as on every stick, unless bLauncher is false.
class StickFolder
{
public:
    explicit StickFolder(const std::string& dir = "", bool bLauncher = true);
    ~StickFolder();
    StickFolder(const StickFolder&) = delete;
    StickFolder& operator=(const StickFolder&) = delete;

    const std::string& Dir() const { return m_strDir; }
    std::string Setup() const { return m_strDir + "\\" + kToolFolder + "\\setup.ini"; }
    bool WriteSetup(const std::string& bytes) const;
    // Copies the marker tool to Dir()\relPath; its full path, or "".
    std::string PlaceMarker(const std::string& relPath) const;
    // Copies StickCheck.exe and Velmora.exe into Dir().
    bool PlacePrograms() const;
    // Runs StickCheck.exe on this stick: given as an argument, or, with
    // bBeside, the copy placed beside the launcher with no folder given.
    CheckRun Check(const std::string& options = "", bool bBeside = false) const;

private:
    void Clear() const;

    std::string m_strDir;
    bool m_bOwnRoot = false;  // a drive's root: only its content goes
};

using testfiles::MakeShortcut;

// Velmora.exe started from a stick, ended when the object goes.
class LauncherRun
{
public:
    explicit LauncherRun(const std::string& exe, const std::string& cwd = "C:\\");
    // Started by its path in UTF-16, as Explorer starts it from any folder.
    explicit LauncherRun(const std::wstring& exe);
    ~LauncherRun();
    LauncherRun(const LauncherRun&) = delete;
    LauncherRun& operator=(const LauncherRun&) = delete;

    HWND Window() const { return m_hWnd; }
    // Clicks button n (1 to 8) as the button itself reports a click.
    void Click(int n) const;
    // Waits for the launcher's error box, closes it and gives its text
    // ("" when none came).
    std::string AnswerBox(DWORD timeoutMs) const;
    // Whether an error box is open now.
    bool BoxShown() const;

private:
    void Start(const std::wstring& exe, LPCWSTR pwszCwd);

    PROCESS_INFORMATION m_pi = {};
    HWND m_hWnd = nullptr;
};

// Whether this test process, and so the programs it starts, runs under
// WoW64 (a 32-bit program on 64-bit Windows).
bool UnderWow64();

} // namespace sc
