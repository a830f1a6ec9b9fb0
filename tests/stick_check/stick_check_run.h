// The world of the stick-check tests: a fresh stick folder with its
// 驱动和软件\setup.ini and marker tools, StickCheck.exe run on it as a
// process with its output redirected to files, and the report read back.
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

// One run of StickCheck.exe: its exit status and what it wrote.
struct CheckRun
{
    DWORD nExit = 0xFFFFFFFF;
    std::string out;  // standard output, bytes as written
    std::string err;  // standard error
    // The report row of button n (1 to 8), or "".
    std::string Row(int n) const;
    // The findings, one sentence each.
    std::vector<std::string> Findings() const;
    // Whether some finding holds every one of the parts.
    bool HasFinding(const std::vector<const char*>& parts) const;
};
// Runs exe with the arguments (already quoted as needed), in cwd if given.
CheckRun RunCheck(const std::string& exe, const std::string& args, const std::string& cwd = "");

// What a report row says a click does.
struct RowTarget
{
    bool bBox = false;        // shows the error box
    std::string file;         // or opens this
    std::string dir;          // in this working directory
};
RowTarget TargetOfRow(const std::string& row);

// A fresh folder under the temp folder (or the given one, emptied first),
// removed with everything in it when the object goes.
class StickFolder
{
public:
    explicit StickFolder(const std::string& dir = "");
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

// Velmora.exe started from a stick, ended when the object goes.
class LauncherRun
{
public:
    explicit LauncherRun(const std::string& exe);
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
    PROCESS_INFORMATION m_pi = {};
    HWND m_hWnd = nullptr;
};

} // namespace sc
