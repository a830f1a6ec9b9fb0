// Test bed for the tool table and the launch: folders and files made with
// Win32 calls, the marker tool's log, and a watcher that reads and answers
// the message boxes the code under test shows.
#pragma once

#include "framework/win32.h"

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace stick {

// GBK name of the folder that holds setup.ini.
extern const char kToolFolder[];  // "驱动和软件"

// Folder of the running test executable (no trailing backslash).
std::string TestDir();
// The built marker tool and launcher.
std::string MarkerExe();
std::string LauncherExe();

bool MakeDirs(const std::string& path);       // every missing level
void RemoveTree(const std::string& path);     // files and folders below, then itself
bool WriteBytes(const std::string& path, const std::string& bytes);  // makes the folder too
bool Exists(const std::string& path);
// Copies the marker tool to path (folders made as needed) and removes its old log.
bool PlaceMarker(const std::string& path);

// One start of the marker tool, from its log.
struct MarkerRun
{
    DWORD pid = 0;
    std::string dir;      // working directory
    std::string cmdLine;  // full command line
};
std::vector<MarkerRun> MarkerRuns(const std::string& markerPath);
// Waits until the marker's log holds at least n runs, at most timeoutMs;
// gives the runs seen.
std::vector<MarkerRun> WaitForMarkerRuns(const std::string& markerPath, size_t n,
                                         DWORD timeoutMs = 15000);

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
    std::thread m_thread;
};

} // namespace stick
