// UiDriver, the user stand-in of the end-to-end tests, run as a separate
// process against a window of this test: what it reports and what it does
// must be what the window sees.
#include "framework/win32.h"
#include "tests/support/waiting.h"

#include <gtest/gtest.h>

#include <stdio.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

const char* const kTitle = "驱动测试窗口";
const int kButtonId = 42;
// The three channels differ, so a reader or writer that swapped red and blue would give 30 200 10
// and fail the pixel checks.
const COLORREF kGround = RGB(10, 200, 30);

// What the window received.
struct Seen {
    int clicks = 0;
    int closes = 0;
    std::vector<WPARAM> keysDown;
    std::vector<WPARAM> keysUp;
};
// Shared by TargetProc, which fills it, and the tests, which read it after Run returns. Messages
// are dispatched on the thread that pumps them, the test's own, so no lock is needed.
Seen g_seen;

LRESULT CALLBACK TargetProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_COMMAND:
        // The low word of wParam is the control id and the high word the notification code, so
        // other notifications of the button do not count.
        if (LOWORD(wParam) == kButtonId && HIWORD(wParam) == BN_CLICKED)
            ++g_seen.clicks;
        return 0;
    case WM_KEYDOWN:
        g_seen.keysDown.push_back(wParam);
        return 0;
    case WM_KEYUP:
        g_seen.keysUp.push_back(wParam);
        return 0;
    case WM_CLOSE:
        ++g_seen.closes;  // counted, not obeyed: the fixture owns the window
        return 0;
    // Fills the whole client area with kGround, which the capture test looks for on the screen;
    // returning 1 tells Windows that the background needs no further erasing.
    case WM_ERASEBKGND: {
        RECT rc;
        ::GetClientRect(hwnd, &rc);
        HBRUSH hBrush = ::CreateSolidBrush(kGround);
        ::FillRect(reinterpret_cast<HDC>(wParam), &rc, hBrush);
        ::DeleteObject(hBrush);
        return 1;
    }
    }
    return ::DefWindowProcA(hwnd, msg, wParam, lParam);
}

// Eight upper-case digits with leading zeros, such as 0x000A01F4. The find test compares whole
// lines, so this must stay the form in which the driver prints handles. Window handles have only
// 32 significant bits, so the cast loses nothing on 64-bit Windows.
std::string Hex(HWND hwnd)
{
    char text[16];
    snprintf(text, sizeof(text), "0x%08lX", static_cast<unsigned long>(reinterpret_cast<ULONG_PTR>(hwnd)));
    return text;
}

// The driver is built beside the tests: BUILD/tests/programs/ui_driver/UiDriver.exe.
std::string DriverPath()
{
    char path[MAX_PATH] = {};
    ::GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string dir(path);
    // Keeps the directory with its trailing backslash: C:\b\t.exe becomes C:\b\. Without any
    // backslash, npos + 1 wraps to 0 and the whole string goes, leaving a relative path.
    dir.erase(dir.find_last_of('\\') + 1);
    return dir + "tests\\programs\\ui_driver\\UiDriver.exe";
}

// Keeps an argument with spaces in one piece. Quotes inside it are not escaped, so the argument
// must contain none.
std::string Quote(const std::string& arg)
{
    return "\"" + arg + "\"";
}

class UiDriverTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_seen = Seen();
        WNDCLASSA wc = {};
        wc.lpfnWndProc = TargetProc;
        wc.hInstance = ::GetModuleHandleA(nullptr);
        wc.hCursor = ::LoadCursorA(nullptr, MAKEINTRESOURCEA(32512));
        wc.lpszClassName = "UiDriverTarget";
        ::RegisterClassA(&wc);
        m_hWnd = ::CreateWindowExA(0, "UiDriverTarget", kTitle, WS_POPUP | WS_VISIBLE,
                                   100, 120, 300, 200, nullptr, nullptr, wc.hInstance, nullptr);
        ASSERT_NE(nullptr, m_hWnd);
        m_hButton = ::CreateWindowExA(0, "Button", "确定", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON,
                                      20, 20, 100, 30, m_hWnd,
                                      reinterpret_cast<HMENU>(static_cast<INT_PTR>(kButtonId)),
                                      wc.hInstance, nullptr);
        ASSERT_NE(nullptr, m_hButton);
        ::SetForegroundWindow(m_hWnd);
        ::SetFocus(m_hWnd);
        ::UpdateWindow(m_hWnd);
        FwPump(100);
    }

    void TearDown() override
    {
        if (m_hWnd)
            ::DestroyWindow(m_hWnd);
        FwPump(50);
    }

    // Runs UiDriver with the arguments, serving this thread's windows until
    // it ends; returns its exit code and its standard output, line by line.
    static DWORD Run(const std::string& args, std::vector<std::string>& lines)
    {
        char outName[MAX_PATH] = {}, tempDir[MAX_PATH] = {};
        ::GetTempPathA(MAX_PATH, tempDir);
        ::GetTempFileNameA(tempDir, "uid", 0, outName);
        SECURITY_ATTRIBUTES sa = {sizeof(sa), nullptr, TRUE};
        HANDLE hOut = ::CreateFileA(outName, GENERIC_WRITE, FILE_SHARE_READ, &sa, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
        EXPECT_NE(INVALID_HANDLE_VALUE, hOut);
        STARTUPINFOA si = {};
        si.cb = sizeof(si);
        si.dwFlags = STARTF_USESTDHANDLES;
        si.hStdOutput = hOut;
        si.hStdError = hOut;
        si.hStdInput = nullptr;
        std::string command = Quote(DriverPath()) + " " + args;
        std::vector<char> buffer(command.begin(), command.end());
        buffer.push_back('\0');
        PROCESS_INFORMATION pi = {};
        BOOL started = ::CreateProcessA(nullptr, buffer.data(), nullptr, nullptr, TRUE,
                                        CREATE_NO_WINDOW, nullptr, nullptr, &si, &pi);
        ::CloseHandle(hOut);
        EXPECT_TRUE(started) << command;
        DWORD code = 0xFFFFFFFF;
        if (started) {
            DWORD start = ::GetTickCount();
            while (::MsgWaitForMultipleObjects(1, &pi.hProcess, FALSE, 50, QS_ALLINPUT) != WAIT_OBJECT_0) {
                FwPump(0);
                if (::GetTickCount() - start > 60000) {
                    ::TerminateProcess(pi.hProcess, 99);
                    break;
                }
            }
            ::GetExitCodeProcess(pi.hProcess, &code);
            ::CloseHandle(pi.hThread);
            ::CloseHandle(pi.hProcess);
        }
        FwPump(100);  // posted clicks and closes arrive after the driver is gone
        lines.clear();
        FILE* in = fopen(outName, "rb");
        if (in) {
            char line[1024];
            while (fgets(line, sizeof(line), in)) {
                std::string s(line);
                while (!s.empty() && (s.back() == '\n' || s.back() == '\r'))
                    s.pop_back();
                lines.push_back(s);
            }
            fclose(in);
        }
        ::DeleteFileA(outName);
        return code;
    }

    POINT ButtonCentre() const
    {
        RECT rc;
        ::GetWindowRect(m_hButton, &rc);
        // Screen coordinates, as the driver's move and click take them: the button spans 120..220
        // by 140..170, giving (170, 155).
        return POINT{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
    }

    HWND m_hWnd = nullptr;
    HWND m_hButton = nullptr;
};

}  // namespace

TEST_F(UiDriverTest, FindsWindowsByTitleAndReadsTheirTexts)
{
    std::vector<std::string> out;
    RECT rc;
    ::GetWindowRect(m_hWnd, &rc);
    std::ostringstream window;
    window << "window " << Hex(m_hWnd) << " " << rc.left << " " << rc.top << " " << rc.right << " "
           << rc.bottom;

    // One run carries four commands, each answering with one line in order. Id 42 makes text read
    // the button, while title reads the window itself.
    ASSERT_EQ(0u, Run("find " + Quote(kTitle) + " wait-window " + Quote(kTitle) + " 2000 text " +
                      Hex(m_hWnd) + " 42 title " + Hex(m_hWnd), out));
    ASSERT_EQ(4u, out.size());
    EXPECT_EQ(window.str(), out[0]);
    EXPECT_EQ(window.str(), out[1]);
    EXPECT_EQ(std::string("text 确定"), out[2]);
    EXPECT_EQ(std::string("text ") + kTitle, out[3]);

    // A window that is not there fails the run, also after waiting.
    EXPECT_EQ(1u, Run("find " + Quote("没有这个窗口"), out));
    EXPECT_EQ(std::vector<std::string>{"none"}, out);
    EXPECT_EQ(1u, Run("wait-window " + Quote("没有这个窗口") + " 200", out));
    EXPECT_EQ(1u, Run("text " + Hex(m_hWnd) + " 4711", out));
}

TEST_F(UiDriverTest, PointerClicksReachTheButtonUnderIt)
{
    POINT pt = ButtonCentre();
    std::vector<std::string> out;
    std::ostringstream args, pos;
    args << "move " << pt.x << " " << pt.y << " click " << pt.x << " " << pt.y;
    pos << "pos " << pt.x << " " << pt.y;
    ASSERT_EQ(0u, Run(args.str(), out));
    EXPECT_EQ((std::vector<std::string>{pos.str(), pos.str()}), out);
    EXPECT_EQ(1, g_seen.clicks);
    POINT now;
    ::GetCursorPos(&now);
    EXPECT_EQ(pt.x, now.x);
    EXPECT_EQ(pt.y, now.y);

    // Pressing holds the button down until the release, which clicks it.
    std::ostringstream press;
    press << "move " << pt.x << " " << pt.y << " down";
    ASSERT_EQ(0u, Run(press.str(), out));
    // The button lives in this process, so its pressed state outlasts the driver run that caused
    // it and can be queried between the runs.
    EXPECT_TRUE(::SendMessageA(m_hButton, BM_GETSTATE, 0, 0) & BST_PUSHED);
    EXPECT_EQ(1, g_seen.clicks);
    ASSERT_EQ(0u, Run("up", out));
    EXPECT_FALSE(::SendMessageA(m_hButton, BM_GETSTATE, 0, 0) & BST_PUSHED);
    EXPECT_EQ(2, g_seen.clicks);

    // A release away from the button clicks nothing.
    ASSERT_EQ(0u, Run(press.str() + " move 600 700 up", out));
    // (600, 700) lies beyond the window, which ends at (400, 320), so the count stays at 2.
    EXPECT_EQ(2, g_seen.clicks);
}

TEST_F(UiDriverTest, PressAndCloseArePostedToTheWindow)
{
    std::vector<std::string> out;
    ASSERT_EQ(0u, Run("press " + Hex(m_hWnd) + " 42 close " + Hex(m_hWnd), out));
    EXPECT_EQ((std::vector<std::string>{"pressed", "closed"}), out);
    EXPECT_EQ(1, g_seen.clicks);
    EXPECT_EQ(1, g_seen.closes);

    // TargetProc only counted the WM_CLOSE, so the window still exists and the wait must run out.
    EXPECT_EQ(1u, Run("wait-gone " + Hex(m_hWnd) + " 200", out));
    EXPECT_EQ(std::vector<std::string>{"present"}, out);
}

TEST_F(UiDriverTest, KeysReachTheFocusedWindowInOrder)
{
    std::vector<std::string> out;
    ASSERT_EQ(0u, Run("key esc key shift+a", out));
    EXPECT_EQ((std::vector<std::string>{"key esc", "key shift+a"}), out);
    // Key messages carry virtual key codes, so shift+a arrives as VK_SHIFT and 'A'. They reach
    // TargetProc because SetUp put the focus on the window, not on the button.
    EXPECT_EQ((std::vector<WPARAM>{VK_ESCAPE, VK_SHIFT, 'A'}), g_seen.keysDown);
    // Released in reverse order of pressing.
    EXPECT_EQ((std::vector<WPARAM>{VK_ESCAPE, 'A', VK_SHIFT}), g_seen.keysUp);

    // Exit code 2 marks a command line that cannot be carried out: an unknown key, an unknown
    // command, a missing argument. A valid query that finds nothing gives 1.
    EXPECT_EQ(2u, Run("key nosuchkey", out));
    EXPECT_EQ(2u, Run("frobnicate", out));
    EXPECT_EQ(2u, Run("move 10", out));
}

TEST_F(UiDriverTest, CaptureHoldsTheTruePixelsOfTheScreen)
{
    char tempDir[MAX_PATH] = {};
    ::GetTempPathA(MAX_PATH, tempDir);
    std::string file = std::string(tempDir) + "uidriver-capture.bmp";
    RECT rc;
    ::GetWindowRect(m_hWnd, &rc);
    // (300, 270), clear of the button, which ends at (220, 170).
    const int x = rc.left + 200, y = rc.top + 150;  // the window's own ground

    std::vector<std::string> out;
    std::ostringstream args;
    args << "capture " << Quote(file) << " pixel " << x << " " << y;
    ASSERT_EQ(0u, Run(args.str(), out));
    const int cx = ::GetSystemMetrics(SM_CXSCREEN), cy = ::GetSystemMetrics(SM_CYSCREEN);
    std::ostringstream captured;
    captured << "captured " << cx << " " << cy << " " << file;
    ASSERT_EQ(2u, out.size());
    EXPECT_EQ(captured.str(), out[0]);
    EXPECT_EQ("pixel 10 200 30", out[1]);

    FILE* in = fopen(file.c_str(), "rb");
    ASSERT_NE(nullptr, in);
    std::vector<unsigned char> data;
    unsigned char chunk[65536];
    size_t n;
    while ((n = fread(chunk, 1, sizeof(chunk), in)) > 0)
        data.insert(data.end(), chunk, chunk + n);
    fclose(in);
    ::DeleteFileA(file.c_str());

    // 54 bytes are the file header (14) and the info header (40), which the copies below read.
    ASSERT_GE(data.size(), 54u);
    BITMAPFILEHEADER fh;
    BITMAPINFOHEADER ih;
    memcpy(&fh, data.data(), sizeof(fh));
    memcpy(&ih, data.data() + sizeof(fh), sizeof(ih));
    EXPECT_EQ(0x4D42, fh.bfType);
    EXPECT_EQ(cx, ih.biWidth);
    // A positive height means rows stored from the bottom up, which the pixel lambda relies on.
    EXPECT_EQ(cy, ih.biHeight);
    EXPECT_EQ(24, ih.biBitCount);
    // Rows are padded to a multiple of four bytes: a width of 1366 needs 4098 bytes and takes
    // 4100.
    const size_t stride = (static_cast<size_t>(cx) * 3 + 3) / 4 * 4;
    ASSERT_EQ(fh.bfOffBits + stride * cy, data.size());
    // Turns a screen position into a file offset: screen row 0 is the last row stored, hence cy -
    // 1 - py. The bytes of a pixel lie in the order blue, green, red, so they are swapped for RGB.
    auto pixel = [&](int px, int py) {
        const unsigned char* p = data.data() + fh.bfOffBits + stride * (cy - 1 - py) + px * 3;
        return RGB(p[2], p[1], p[0]);
    };
    EXPECT_EQ(kGround, pixel(x, y));
    // Just inside the bottom left corner, so a capture shifted by a few pixels or upside down
    // shows up here.
    EXPECT_EQ(kGround, pixel(rc.left + 1, rc.bottom - 2));
    EXPECT_NE(kGround, pixel(rc.left - 2, rc.top + 50)) << "outside the window";
}
