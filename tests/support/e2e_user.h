// A user at the virtual display, for tests that drive real windows from
// outside the code that owns them:
//   e2e::Image, CaptureScreen, LoadBitmapImage   pixels of the screen and of bitmaps
//   e2e::MoveTo, ButtonDown, ButtonUp, Click, PressKeys   pointer and keys (SendInput)
//   e2e::FindTopWindow, WaitFor, VisibleTopWindows        windows by title and process
//   e2e::ChildProcesses                                   what a process has started
//   e2e::RoundTrip                                        another thread back in its message loop
//   e2e::EndProcess                                       a program ended as if it had quit
//   e2e::MessageBoxSeen, WaitForDialog                    message boxes and their texts
//   e2e::StartUnix, RunUnix                               a host program, for what Win32 cannot see
// Pointer and keys go through SendInput, so the windows get the same
// messages and button states as with a real user.
#pragma once

#include "framework/win32.h"

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

namespace e2e {

// Pixels as 0x00RRGGBB, rows top-down.
struct Image
{
    int w = 0;
    int h = 0;
    std::vector<DWORD> px;
    DWORD At(int x, int y) const { return px[static_cast<size_t>(y) * w + x]; }
    bool Empty() const { return w == 0 || h == 0; }
};

// Part of the screen as the display shows it (a 1 x 1 black image outside).
Image CaptureScreen(const RECT& rc);
// Bitmap resource nID of this executable, or an empty image.
Image LoadBitmapImage(UINT nID);
// Saves an image as a 24-bit BMP file.
bool SaveBmp(const Image& img, const std::string& path);
// Number of pixels of the w x h area at (ax, ay) of a that differ from the
// area at (bx, by) of b; *pFirst gets the first differing point in a.
int CountDifferences(const Image& a, int ax, int ay, const Image& b, int bx, int by, int w, int h,
                     POINT* pFirst = nullptr);

// Polls pred every 30 ms until it holds or timeoutMs is up; gives its last value.
bool WaitFor(const std::function<bool()>& pred, DWORD timeoutMs);

void MoveTo(int x, int y);
void MoveTo(POINT pt);
void ButtonDown();
void ButtonUp();
void Click(POINT pt);
// Presses the keys in order and releases them in reverse (VK_MENU, VK_F4 is Alt+F4).
void PressKeys(std::initializer_list<WORD> keys);

RECT WindowRect(HWND hWnd);
POINT Centre(const RECT& rc);
// Screen position of the client area's top-left corner.
POINT ClientOrigin(HWND hWnd);

// A visible top-level window of process pid (0: any) with this exact title
// and, if given, this window class.
HWND FindTopWindow(DWORD pid, const std::string& title, const char* pszClass = nullptr);
HWND WaitForTopWindow(DWORD pid, const std::string& title, DWORD timeoutMs,
                      const char* pszClass = nullptr);
std::vector<HWND> VisibleTopWindows();
// Ids of the running processes whose parent is pid.
std::vector<DWORD> ChildProcesses(DWORD pid);
// Returns once the thread of hWnd has handled a message sent to it now, which
// it does only from a message loop: the handler it was in when called has
// returned, or has entered a loop of its own (a modal box). False when the
// window is gone or its thread does not answer within timeoutMs.
bool RoundTrip(HWND hWnd, DWORD timeoutMs = 5000);
// Ends a started program through its main thread's quit request, which ends
// its modal loops too, so that it exits normally (and a coverage build writes
// its counts); terminates it only when it has not ended within timeoutMs.
// Whether it ended without force.
bool EndProcess(const PROCESS_INFORMATION& pi, DWORD timeoutMs = 5000);
std::string WindowText(HWND hWnd);

// A dialog-class window as the user sees it.
struct DialogSeen
{
    HWND hWnd = nullptr;
    HWND hOwner = nullptr;
    std::string caption;
    std::string text;                  // the message of a message box: control 0xFFFF
    std::vector<int> visibleButtons;   // control ids of its visible buttons
    std::vector<std::string> statics;  // texts of its text statics, in z-order
    int nIcons = 0;                    // icon statics that show an icon
};
DialogSeen DescribeDialog(HWND hWnd);
// Waits for a #32770 window of process pid with this caption.
DialogSeen WaitForDialog(DWORD pid, const std::string& caption, DWORD timeoutMs);
// Clicks control nID of a dialog with the pointer and waits for the dialog to go.
bool AnswerDialog(const DialogSeen& box, int nID, DWORD timeoutMs = 5000);

// Native path of a host path given at build time (/a/b -> Z:\a\b); a file of
// the build is the one of the folder the test runs from (testbed::ProgramOfBuild).
std::string NativePath(const char* pszHostPath);

// Starts a host program with arguments through Wine's Unix process start,
// which gives no handle to wait on: the program says it has ended by a file
// it writes last. Whether it started.
bool StartUnix(const std::string& hostProgram, const std::string& args);
// StartUnix, then waits until resultHostPath exists; gives its content, or
// an empty string after timeoutMs.
std::string RunUnix(const std::string& hostProgram, const std::string& args,
                    const std::string& resultHostPath, DWORD timeoutMs);

} // namespace e2e
