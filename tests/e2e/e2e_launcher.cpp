// The world of the end-to-end tests (see e2e_launcher.h).
#include "tests/e2e/e2e_launcher.h"
#include "tests/support/program_text.h"

#include <gtest/gtest.h>

#include <stdio.h>

namespace e2e {

// Builds a private folder with the program and its setup, runs the program from there as a
// separate process, and judges its window by screen captures compared with the test's own bitmaps.
// A Stick has to exist and hold its setup before a Launcher is built on its Exe(), and it has to
// outlive that process because its destructor deletes the folder. Artwork turns a capture into a
// frame number per button, and the waiting helpers at the end poll that number to learn when input
// has taken effect.
const char kTitle[] = "Kestrin 移动存储安全程序";
const char kToolFolder[] = "驱动和软件";
const char kAskQuit[] = "是否退出Kestrin移动存储安全程序？";
const char kAskQuitCaption[] = "提示";
const char kNotFound[] = "没有找到配置的可执行程序!";
const char kNotFoundCaption[] = "错误";

POINT Elsewhere() { return { 5, 5 }; }

void StartLauncher(const Stick& stick, std::unique_ptr<Launcher>& launcher)
{
    MoveTo(Elsewhere());
    launcher.reset(new Launcher(stick.Exe()));
    // A fatal assertion leaves only this function. The launcher already belongs to the caller by
    // then, so resetting the pointer still ends a process that showed no window.
    ASSERT_NE(launcher->Window(), nullptr) << "no window titled " << kTitle;
}

Stick::Stick()
{
    static int s_nStick = 0;
    WCHAR szTemp[MAX_PATH] = {};
    ::GetTempPathW(MAX_PATH, szTemp);
    char szName[64];
    snprintf(szName, sizeof(szName), "velmora-e2e-%lu-%d", ::GetCurrentProcessId(), ++s_nStick);
    // GetTempPathW ends its result with a backslash, so the name follows directly. Process id and
    // counter keep sticks apart, and RemoveTree clears what an earlier process with the same id
    // may have left.
    m_strDir = Gbk(szTemp) + szName;
    RemoveTree(m_strDir);
    MakeDirs(m_strDir);
    ::CopyFileW(Wide(NativePath(E2E_VELMORA_EXE)).c_str(), Wide(Exe()).c_str(), FALSE);
}

Stick::~Stick() { RemoveTree(m_strDir); }

bool Stick::WriteSetup(const std::string& ini) const
{
    std::string folder = m_strDir + "\\" + kToolFolder;
    return MakeDirs(folder) && testfiles::WriteBytes(folder + "\\setup.ini", ini);
}

std::string Stick::PlaceTool(const std::string& relPath, const char* hostExe) const
{
    std::string path = m_strDir + "\\" + relPath;
    MakeDirs(testfiles::ParentDir(path));
    ::DeleteFileW(Wide(path + ".log").c_str());
    if (!::CopyFileW(Wide(NativePath(hostExe)).c_str(), Wide(path).c_str(), FALSE))
        return std::string();
    return path;
}

bool Stick::PlaceMarkerOnEveryButton(std::string (&tools)[kButtonCount]) const
{
    std::string ini;
    for (int k = 0; k < kButtonCount; ++k) {
        // Buttons count from 0 but sections and folders from 1: k = 0 gives [Tools_1] and
        // tools\1\Marker.exe, k = 7 gives [Tools_8].
        const std::string n = std::to_string(k + 1);
        tools[k] = PlaceTool("tools\\" + n + "\\Marker.exe", E2E_MARKER_EXE);
        if (tools[k].empty())
            return false;
        ini += "[Tools_" + n + "]\r\nPath=tools\\" + n + "\\Marker.exe\r\n";
    }
    return WriteSetup(ini);
}

Launcher::Launcher(const std::string& exe)
{
    STARTUPINFOW si = {};
    si.cb = sizeof(si);
    // The quotes keep a path with spaces in one argument. CreateProcessW may write to its command
    // line, hence the modifiable buffer.
    std::wstring cmd = L"\"" + Wide(exe) + L"\"";
    // Started from another folder than its own: the program must find its
    // files from where it lies, not from where it was started.
    WCHAR szWindows[MAX_PATH] = {};
    ::GetWindowsDirectoryW(szWindows, MAX_PATH);
    if (!::CreateProcessW(Wide(exe).c_str(), &cmd[0], nullptr, nullptr, FALSE, 0, nullptr, szWindows, &si,
                          &m_pi))
        return;
    // A process that exits early ends the wait at once instead of using up the 20 seconds.
    WaitFor([&] {
        m_hWnd = FindTopWindow(m_pi.dwProcessId, kTitle);
        return m_hWnd != nullptr || !Running();
    }, 20000);
    // The window is complete once its buttons have their place and it is
    // idle; first paints follow at once.
    if (m_hWnd) {
        ::WaitForInputIdle(m_pi.hProcess, 5000);
        WaitFor([&] {
            // The last button, id 1000 + 8 - 1 = 1007, stands for them all.
            RECT rc = ItemRect(kFirstButton + kButtonCount - 1);
            return rc.right - rc.left == kButtonWidth;
        }, 5000);
    }
}

Launcher::~Launcher()
{
    if (!m_pi.hProcess)
        return;
    // Whatever the test left open, the quit request ends the program.
    EXPECT_TRUE(EndProcess(m_pi)) << "the launcher did not end on its quit request";
    ::CloseHandle(m_pi.hThread);
    ::CloseHandle(m_pi.hProcess);
}

bool Launcher::Running() const
{
    return m_pi.hProcess && ::WaitForSingleObject(m_pi.hProcess, 0) == WAIT_TIMEOUT;
}

bool Launcher::WaitForExit(DWORD timeoutMs) const
{
    return m_pi.hProcess && ::WaitForSingleObject(m_pi.hProcess, timeoutMs) == WAIT_OBJECT_0;
}

POINT Launcher::ClientPoint(int x, int y) const
{
    POINT origin = ClientOrigin(m_hWnd);
    return { origin.x + x, origin.y + y };
}

RECT Launcher::ClientScreenRect() const
{
    RECT rc = {};
    ::GetClientRect(m_hWnd, &rc);
    POINT origin = ClientOrigin(m_hWnd);
    ::OffsetRect(&rc, origin.x, origin.y);
    return rc;
}

bool Launcher::Activate() const
{
    ::SetForegroundWindow(m_hWnd);
    // Windows may refuse the request, so the result comes from asking which window is in front.
    return WaitFor([&] { return ::GetForegroundWindow() == m_hWnd; }, 2000);
}

namespace {

GUITHREADINFO GuiThreadInfo(HWND hWnd)
{
    GUITHREADINFO info = {};
    info.cbSize = sizeof(info);
    if (!::GetGUIThreadInfo(::GetWindowThreadProcessId(hWnd, nullptr), &info))
        return GUITHREADINFO();
    return info;
}

} // namespace

HWND Launcher::Focus() const { return GuiThreadInfo(m_hWnd).hwndFocus; }
HWND Launcher::Capture() const { return GuiThreadInfo(m_hWnd).hwndCapture; }

Artwork::Artwork()
{
    m_background = LoadBitmapImage(129);
    for (int k = 0; k < kButtonCount; ++k)
        m_strips[k] = LoadBitmapImage(StripOf(k));
}

bool Artwork::Loaded() const
{
    if (m_background.w != 796 || m_background.h != 568)
        return false;
    for (const Image& strip : m_strips)
        if (strip.w != 5 * kButtonWidth || strip.h != kButtonHeight)
            return false;
    return true;
}

int Artwork::FaceDifferences(const Image& shot, int k, int f) const
{
    // For k = 2, f = 1 this compares the shot from (0, 151) with the strip from (153, 0), over 153
    // by 30 pixels.
    return CountDifferences(shot, 0, ButtonTop(k), m_strips[k], kButtonWidth * f, 0, kButtonWidth,
                            kButtonHeight);
}

int Artwork::ShownFrame(const Image& shot, int k) const
{
    for (int f = 0; f < 3; ++f)
        if (FaceDifferences(shot, k, f) == 0)
            return f;
    return -1;
}

int WaitForFrame(const Launcher& launcher, const Artwork& art, int k, int f, DWORD timeoutMs)
{
    int shown = -1;
    // The last frame read outlives the wait, so a timeout returns what was really shown, or -1 for
    // no match.
    WaitFor([&] { return (shown = art.ShownFrame(launcher.CaptureClient(), k)) == f; }, timeoutMs);
    return shown;
}

bool InputHandled(const Launcher& launcher, const Artwork& art, int k)
{
    POINT back = {};
    ::GetCursorPos(&back);
    MoveTo(launcher.ButtonCentre(k));
    // The outcome is kept rather than returned at once, so the pointer goes back even on failure.
    // It must have started off button k, as the last wait expects frame 0.
    bool bHandled = WaitForFrame(launcher, art, k, 1) == 1;
    MoveTo(back);
    return WaitForFrame(launcher, art, k, 0) == 0 && bHandled;
}

} // namespace e2e
