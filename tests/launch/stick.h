// Test bed for the tool table and the launch: folders and files made with
// Win32 calls and the marker tool's log (tests/support/test_files.h), and a
// watcher that reads and answers the message boxes the code under test shows.
#pragma once

#include "framework/win32.h"
#include "app/launcher_app.h"
#include "launcher/program_folders.h"
#include "tests/support/test_files.h"
#include "tests/support/thread.h"

#include <atomic>
#include <string>
#include <vector>

namespace stick {

// GBK name of the folder that holds setup.ini.
extern const char kToolFolder[];  // "驱动和软件"

// Folder of the running test executable (no trailing backslash).
std::string TestDir();
// The built marker tool and launcher.
std::string MarkerExe();
std::string LauncherExe();

using testfiles::Exists;
using testfiles::MakeDirs;
using testfiles::RemoveTree;
using testfiles::WriteBytes;
using testfiles::ToolRun;
using testfiles::ToolRuns;
using testfiles::WaitForToolRuns;

// For its lifetime theApp sees the program on a stick in the root of drive
// E: and the system on drive C:; the folders it had come back afterwards.
class ProgramOnDriveE
{
public:
    ProgramOnDriveE()
        : m_savedProgramDir(theApp.m_strProgramDir), m_savedSystemDrive(theApp.m_strSystemDrive)
    {
        theApp.m_strProgramDir = "E:";
        theApp.m_strSystemDrive = "C:";
    }
    ~ProgramOnDriveE()
    {
        theApp.m_strProgramDir = m_savedProgramDir;
        theApp.m_strSystemDrive = m_savedSystemDrive;
    }
    ProgramOnDriveE(const ProgramOnDriveE&) = delete;
    ProgramOnDriveE& operator=(const ProgramOnDriveE&) = delete;

private:
    CString m_savedProgramDir;
    CString m_savedSystemDrive;
};

// The folders a launcher window on a stick in the root of drive E: gets,
// with the system on drive C:.
inline ProgramFolders OnDriveE(const char* pszProgramDir = "E:")
{
    return ProgramFolders{ pszProgramDir, "C:", CString() };
}

// Copies the marker tool to path (folders made as needed) and removes its old log.
bool PlaceMarker(const std::string& path);

// A message box seen by the watcher.
struct SeenBox
{
    HWND hWnd = nullptr;
    DWORD pid = 0;
    std::string caption;
    std::string text;            // control 0xFFFF
    HWND hOwner = nullptr;
    HICON hIcon = nullptr;       // the icon its static shows, if any
    int nVisibleButtons = 0;
    int nFirstButtonId = 0;
};

// Watches for dialog-class windows (#32770) of process pid (0: this one)
// that appear after it starts, records each and answers it with its first
// visible button. Stop() ends the watch; Boxes() then lists what was seen.
class BoxWatcher
{
public:
    explicit BoxWatcher(DWORD pid = 0);
    ~BoxWatcher();
    void Stop();
    const std::vector<SeenBox>& Boxes() const { return m_boxes; }
    // Waits until at least one box was seen, at most timeoutMs.
    bool WaitForBox(DWORD timeoutMs);

private:
    void Run();

    DWORD m_pid;
    std::vector<HWND> m_before;
    std::vector<SeenBox> m_boxes;
    std::atomic<bool> m_bStop{false};
    std::atomic<int> m_nSeen{0};
    TestThread m_thread;
};

} // namespace stick
