// The world of the end-to-end tests: a stick folder with the real
// Velmora.exe and a setup.ini, the launcher process started from it, the
// tools it starts (known by the log lines they write), and the pictures the
// window should show (the bitmaps of the test's own resources, which are
// the program's).
#pragma once

#include "tests/support/e2e_user.h"
#include "tests/support/test_files.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace e2e {

extern const char kTitle[];        // "Kestrin 移动存储安全程序"
extern const char kToolFolder[];   // "驱动和软件"
extern const char kAskQuit[];      // "是否退出Kestrin移动存储安全程序？"
extern const char kAskQuitCaption[];
extern const char kNotFound[];     // "没有找到配置的可执行程序!"
extern const char kNotFoundCaption[];

const int kButtonCount = 8;
const int kFirstButton = 1000;
const int kButtonWidth = 153;
const int kButtonHeight = 30;
inline int ButtonTop(int k) { return 91 + 30 * k; }
// Strip of button k (0 at the top): 137 down to 130.
inline UINT StripOf(int k) { return 137 - k; }

// A screen point off the launcher window, where the pointer hovers nothing.
POINT Elsewhere();

// A fresh stick folder under the temp folder holding Velmora.exe; removed
// with everything in it when the object goes.
class Stick
{
public:
    Stick();
    ~Stick();
    Stick(const Stick&) = delete;
    Stick& operator=(const Stick&) = delete;

    const std::string& Dir() const { return m_strDir; }
    std::string Exe() const { return m_strDir + "\\Velmora.exe"; }
    // Writes 驱动和软件\setup.ini.
    bool WriteSetup(const std::string& ini) const;
    // Copies the tool built at hostExe to Dir()\relPath, folders made as
    // needed, and removes its old log. Gives the tool's full path.
    std::string PlaceTool(const std::string& relPath, const char* hostExe) const;
    // Gives every button a marker of its own (tools\<N>\Marker.exe), so
    // that a click harms nothing, in a setup.ini of just that; tools[k] gets
    // the path of button k's. False when one could not be placed or written.
    bool PlaceMarkerOnEveryButton(std::string (&tools)[kButtonCount]) const;

private:
    std::string m_strDir;
};

using testfiles::MakeDirs;
using testfiles::RemoveTree;
using testfiles::ToolRun;
using testfiles::ToolRuns;
using testfiles::WaitForToolRuns;

// Velmora.exe started with CreateProcess, its window found by its title.
// The process is ended when the object goes, if it still runs.
class Launcher
{
public:
    explicit Launcher(const std::string& exe);
    ~Launcher();
    Launcher(const Launcher&) = delete;
    Launcher& operator=(const Launcher&) = delete;

    HWND Window() const { return m_hWnd; }
    DWORD Pid() const { return m_pi.dwProcessId; }
    bool Running() const;
    bool WaitForExit(DWORD timeoutMs) const;

    HWND Item(int nID) const { return ::GetDlgItem(m_hWnd, nID); }
    RECT ItemRect(int nID) const { return WindowRect(Item(nID)); }
    POINT ButtonCentre(int k) const { return Centre(ItemRect(kFirstButton + k)); }
    // Screen point of a client point.
    POINT ClientPoint(int x, int y) const;
    RECT ClientScreenRect() const;
    Image CaptureClient() const { return CaptureScreen(ClientScreenRect()); }
    // Makes the window the foreground window, so that keys reach it.
    bool Activate() const;
    // The control that has the keyboard focus in the launcher's thread, and
    // the window that holds the mouse there.
    HWND Focus() const;
    HWND Capture() const;

private:
    PROCESS_INFORMATION m_pi = {};
    HWND m_hWnd = nullptr;
};

// Starts the launcher of stick into launcher, the pointer first moved off
// where its window shows, so that no button starts under it. A fatal
// failure when no window titled kTitle shows.
void StartLauncher(const Stick& stick, std::unique_ptr<Launcher>& launcher);

// The pictures of the window: background 129 and the eight strips.
class Artwork
{
public:
    Artwork();
    const Image& Background() const { return m_background; }
    const Image& Strip(int k) const { return m_strips[k]; }
    bool Loaded() const;
    // Pixels of button k's face in shot (a capture of the client area)
    // that differ from frame f of its strip.
    int FaceDifferences(const Image& shot, int k, int f) const;
    // The first frame 0 to 2 that button k shows exactly in shot, or -1.
    // Frames 3 and 4 are the picture of frame 0 in these strips.
    int ShownFrame(const Image& shot, int k) const;

private:
    Image m_background;
    Image m_strips[kButtonCount];
};

// Waits until button k shows frame f; gives the frame it shows at the end.
int WaitForFrame(const Launcher& launcher, const Artwork& art, int k, int f, DWORD timeoutMs = 3000);

// Returns once the launcher has handled every key and click sent before,
// without waiting for a clock: input reaches its thread in the order it was
// sent, so once button k shows the hover frame of a pointer moved over it
// afterwards, all of it has been handled. The pointer then goes back, and
// the face with it. False when the face never changed.
bool InputHandled(const Launcher& launcher, const Artwork& art, int k = kButtonCount - 1);

// The launcher started on a stick whose every button starts a marker of its
// own (m_tools[k] is button k's), so that a click harms nothing, with the
// pointer away from its window; the artwork loaded to compare with.
class MarkedLauncherTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_art.Loaded());
        ASSERT_TRUE(m_stick.PlaceMarkerOnEveryButton(m_tools));
        StartLauncher(m_stick, m_launcher);
    }
    void TearDown() override { m_launcher.reset(); }

    Stick m_stick;
    Artwork m_art;
    std::string m_tools[kButtonCount];
    std::unique_ptr<Launcher> m_launcher;
};

} // namespace e2e
