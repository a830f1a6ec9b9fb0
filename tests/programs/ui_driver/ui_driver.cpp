// UiDriver: acts as a user on the display of the Wine prefix it runs in, so
// that end-to-end tests can drive the real launcher from outside.
//
//   UiDriver.exe COMMAND ARGS [COMMAND ARGS ...]
//
// Commands run in order; the first one that fails ends the run with exit
// code 1 (2 for a usage error). Each prints one line on stdout, in the ANSI
// code page (GBK), so titles and texts come back as the program shows them;
// lines end in a bare LF.
//
//   move X Y             pointer to screen point X, Y          -> "pos X Y"
//   click X Y            move, then left button down and up    -> "pos X Y"
//   down | up            left button down / up where it is     -> "down" / "up"
//   key KEY[+KEY...]     press the keys in order, release them in reverse,
//                        e.g. key esc, key alt+f4, key return, key 0x41
//                                                              -> "key KEYS"
//   capture FILE.bmp     the whole screen into a 24-bit BMP    -> "captured W H FILE"
//   pixel X Y            one screen pixel                      -> "pixel R G B"
//   find TITLE           top-level window by its exact title
//                        -> "window 0xHWND LEFT TOP RIGHT BOTTOM" or "none"
//   wait-window TITLE MS as find, polling until a visible one appears
//   wait-gone HWND MS    until the window no longer exists     -> "gone"
//   text HWND ID         window text of control ID of HWND     -> "text TEXT"
//   title HWND           window text of HWND itself            -> "text TEXT"
//   activate HWND        bring the window to the foreground    -> "active 0xHWND"
//   press HWND ID        click button ID of HWND (BM_CLICK)    -> "pressed"
//   close HWND           ask the window to close (WM_CLOSE)    -> "closed"
//   sleep MS             wait                                  -> "slept MS"
//
// Pointer and keys go through SendInput, so the target sees the same
// messages and button states as with a real user. Messages to another
// process's windows are posted, never sent: a click that opens a modal box
// must not block the driver until that box is closed.
#include "framework/win32.h"
#include "tests/support/user_input.h"

#include <ctype.h>
#include <fcntl.h>
#include <io.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

namespace {

// Time given to the target to take in each input event before the next.
const DWORD kInputPause = 40;

bool ParseInt(const char* text, long& value)
{
    char* end = nullptr;
    value = strtol(text, &end, 0);
    return end != text && *end == '\0';
}

bool ParseHwnd(const char* text, HWND& hwnd)
{
    char* end = nullptr;
    unsigned long value = strtoul(text, &end, 16);
    if (end == text || *end != '\0')
        return false;
    hwnd = reinterpret_cast<HWND>(static_cast<ULONG_PTR>(value));
    return true;
}

void Print(const char* format, ...) __attribute__((format(printf, 1, 2)));
void Print(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    vprintf(format, args);
    va_end(args);
    putchar('\n');
    fflush(stdout);
}

bool SendMouse(DWORD flags, LONG dx = 0, LONG dy = 0)
{
    INPUT input = MouseInput(flags, dx, dy);
    bool sent = ::SendInput(1, &input, sizeof(input)) == 1;
    ::Sleep(kInputPause);
    return sent;
}

bool MovePointer(long x, long y)
{
    LONG nx = 0, ny = 0;
    if (!AbsolutePoint(x, y, &nx, &ny))
        return false;
    if (!SendMouse(MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE, nx, ny))
        return false;
    POINT pt = {};
    if (::GetCursorPos(&pt) && (pt.x != x || pt.y != y))
        ::SetCursorPos(x, y);
    return true;
}

struct KeyName {
    const char* name;
    WORD vk;
};

const KeyName kKeyNames[] = {
    {"return", VK_RETURN}, {"enter", VK_RETURN}, {"esc", VK_ESCAPE}, {"escape", VK_ESCAPE},
    {"tab", VK_TAB}, {"space", VK_SPACE}, {"back", VK_BACK}, {"backspace", VK_BACK},
    {"alt", VK_MENU}, {"menu", VK_MENU}, {"ctrl", VK_CONTROL}, {"control", VK_CONTROL},
    {"shift", VK_SHIFT}, {"left", VK_LEFT}, {"right", VK_RIGHT}, {"up", VK_UP},
    {"down", VK_DOWN}, {"home", VK_HOME}, {"end", VK_END}, {"delete", VK_DELETE},
    {"f1", VK_F1}, {"f2", VK_F2}, {"f3", VK_F3}, {"f4", VK_F4}, {"f5", VK_F5},
    {"f6", VK_F6}, {"f7", VK_F7}, {"f8", VK_F8}, {"f9", VK_F9}, {"f10", VK_F10},
    {"f11", VK_F11}, {"f12", VK_F12},
};

bool ParseKey(std::string name, WORD& vk)
{
    if (name.size() > 3 && _strnicmp(name.c_str(), "vk_", 3) == 0)
        name.erase(0, 3);
    for (const KeyName& key : kKeyNames) {
        if (_stricmp(name.c_str(), key.name) == 0) {
            vk = key.vk;
            return true;
        }
    }
    if (name.size() == 1 && isalnum(static_cast<unsigned char>(name[0]))) {
        vk = static_cast<WORD>(toupper(static_cast<unsigned char>(name[0])));
        return true;
    }
    long value = 0;
    if (ParseInt(name.c_str(), value) && value > 0 && value < 256) {
        vk = static_cast<WORD>(value);
        return true;
    }
    return false;
}

bool SendKey(WORD vk, bool release)
{
    INPUT input = KeyInput(vk, release);
    bool sent = ::SendInput(1, &input, sizeof(input)) == 1;
    ::Sleep(kInputPause);
    return sent;
}

bool PressKeys(const char* chord)
{
    std::vector<WORD> keys;
    std::string all(chord);
    size_t start = 0;
    while (start <= all.size()) {
        size_t plus = all.find('+', start);
        if (plus == std::string::npos)
            plus = all.size();
        WORD vk = 0;
        if (!ParseKey(all.substr(start, plus - start), vk))
            return false;
        keys.push_back(vk);
        start = plus + 1;
    }
    bool ok = true;
    for (WORD vk : keys)
        ok = SendKey(vk, false) && ok;
    for (size_t i = keys.size(); i-- > 0;)
        ok = SendKey(keys[i], true) && ok;
    return ok;
}

bool CaptureScreen(const char* path, int& width, int& height)
{
    width = ::GetSystemMetrics(SM_CXSCREEN);
    height = ::GetSystemMetrics(SM_CYSCREEN);
    if (width <= 0 || height <= 0)
        return false;
    HDC hScreen = ::GetDC(nullptr);
    if (!hScreen)
        return false;
    HDC hMem = ::CreateCompatibleDC(hScreen);
    HBITMAP hBitmap = ::CreateCompatibleBitmap(hScreen, width, height);
    bool ok = false;
    if (hMem && hBitmap) {
        HGDIOBJ hOld = ::SelectObject(hMem, hBitmap);
        ::BitBlt(hMem, 0, 0, width, height, hScreen, 0, 0, SRCCOPY);
        ::SelectObject(hMem, hOld);

        // A bottom-up 24-bit image, rows padded to four bytes: the file
        // layout itself, so the bits go to the file as they come.
        BITMAPINFOHEADER info = {};
        info.biSize = sizeof(info);
        info.biWidth = width;
        info.biHeight = height;
        info.biPlanes = 1;
        info.biBitCount = 24;
        info.biCompression = BI_RGB;
        DWORD stride = ((static_cast<DWORD>(width) * 3 + 3) / 4) * 4;
        info.biSizeImage = stride * static_cast<DWORD>(height);
        std::vector<BYTE> bits(info.biSizeImage);
        if (::GetDIBits(hMem, hBitmap, 0, height, bits.data(),
                        reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS) == height) {
            BITMAPFILEHEADER file = {};
            file.bfType = 0x4D42;  // "BM"
            file.bfOffBits = sizeof(file) + sizeof(info);
            file.bfSize = file.bfOffBits + info.biSizeImage;
            FILE* out = fopen(path, "wb");
            if (out) {
                ok = fwrite(&file, sizeof(file), 1, out) == 1 &&
                     fwrite(&info, sizeof(info), 1, out) == 1 &&
                     fwrite(bits.data(), 1, bits.size(), out) == bits.size();
                ok = fclose(out) == 0 && ok;
                if (!ok)
                    remove(path);
            }
        }
    }
    if (hBitmap)
        ::DeleteObject(hBitmap);
    if (hMem)
        ::DeleteDC(hMem);
    ::ReleaseDC(nullptr, hScreen);
    return ok;
}

void PrintWindowLine(HWND hwnd)
{
    RECT rc = {};
    ::GetWindowRect(hwnd, &rc);
    Print("window 0x%08lX %ld %ld %ld %ld",
          static_cast<unsigned long>(reinterpret_cast<ULONG_PTR>(hwnd)),
          rc.left, rc.top, rc.right, rc.bottom);
}

void PrintWindowText(HWND hwnd)
{
    // GetWindowTextA reads another process's text without a message, so a
    // busy target cannot stall the driver; asking the length first would.
    std::vector<char> text(8192, '\0');
    ::GetWindowTextA(hwnd, text.data(), static_cast<int>(text.size()));
    Print("text %s", text.data());
}

int Usage(const char* message)
{
    fprintf(stderr, "UiDriver: %s\n", message);
    return 2;
}

// Runs one command from args[i], advancing i past its arguments.
// Returns 0 on success, 1 on failure, 2 on a usage error.
int RunCommand(char** args, int count, int& i)
{
    const std::string cmd = args[i++];
    auto need = [&](int n) { return i + n <= count; };
    long a = 0, b = 0;
    HWND hwnd = nullptr;

    if (cmd == "move" || cmd == "click") {
        if (!need(2) || !ParseInt(args[i], a) || !ParseInt(args[i + 1], b))
            return Usage("move/click X Y");
        i += 2;
        if (!MovePointer(a, b))
            return 1;
        if (cmd == "click" &&
            !(SendMouse(MOUSEEVENTF_LEFTDOWN) && SendMouse(MOUSEEVENTF_LEFTUP)))
            return 1;
        POINT pt = {};
        ::GetCursorPos(&pt);
        Print("pos %ld %ld", pt.x, pt.y);
        return 0;
    }
    if (cmd == "down" || cmd == "up") {
        if (!SendMouse(cmd == "down" ? MOUSEEVENTF_LEFTDOWN : MOUSEEVENTF_LEFTUP))
            return 1;
        Print("%s", cmd.c_str());
        return 0;
    }
    if (cmd == "key") {
        if (!need(1))
            return Usage("key KEY[+KEY...]");
        const char* chord = args[i++];
        if (!PressKeys(chord))
            return Usage("key: unknown key name");
        Print("key %s", chord);
        return 0;
    }
    if (cmd == "capture") {
        if (!need(1))
            return Usage("capture FILE.bmp");
        const char* path = args[i++];
        int width = 0, height = 0;
        if (!CaptureScreen(path, width, height))
            return 1;
        Print("captured %d %d %s", width, height, path);
        return 0;
    }
    if (cmd == "pixel") {
        if (!need(2) || !ParseInt(args[i], a) || !ParseInt(args[i + 1], b))
            return Usage("pixel X Y");
        i += 2;
        HDC hScreen = ::GetDC(nullptr);
        COLORREF cr = ::GetPixel(hScreen, a, b);
        ::ReleaseDC(nullptr, hScreen);
        if (cr == CLR_INVALID)
            return 1;
        Print("pixel %d %d %d", GetRValue(cr), GetGValue(cr), GetBValue(cr));
        return 0;
    }
    if (cmd == "find" || cmd == "wait-window") {
        const bool wait = cmd == "wait-window";
        if (!need(wait ? 2 : 1) || (wait && !ParseInt(args[i + 1], a)))
            return Usage("find TITLE | wait-window TITLE MS");
        const char* title = args[i];
        i += wait ? 2 : 1;
        DWORD start = ::GetTickCount();
        for (;;) {
            hwnd = ::FindWindowA(nullptr, title);
            if (hwnd && (!wait || ::IsWindowVisible(hwnd))) {
                PrintWindowLine(hwnd);
                return 0;
            }
            if (!wait || ::GetTickCount() - start >= static_cast<DWORD>(a))
                break;
            ::Sleep(50);
        }
        Print("none");
        return 1;
    }
    if (cmd == "wait-gone") {
        if (!need(2) || !ParseHwnd(args[i], hwnd) || !ParseInt(args[i + 1], a))
            return Usage("wait-gone HWND MS");
        i += 2;
        DWORD start = ::GetTickCount();
        while (::IsWindow(hwnd)) {
            if (::GetTickCount() - start >= static_cast<DWORD>(a)) {
                Print("present");
                return 1;
            }
            ::Sleep(50);
        }
        Print("gone");
        return 0;
    }
    if (cmd == "text" || cmd == "press") {
        if (!need(2) || !ParseHwnd(args[i], hwnd) || !ParseInt(args[i + 1], a))
            return Usage("text/press HWND ID");
        i += 2;
        HWND hItem = ::GetDlgItem(hwnd, static_cast<int>(a));
        if (!hItem) {
            Print("none");
            return 1;
        }
        if (cmd == "text") {
            PrintWindowText(hItem);
        } else {
            if (!::PostMessageA(hItem, BM_CLICK, 0, 0))
                return 1;
            Print("pressed");
        }
        return 0;
    }
    if (cmd == "title" || cmd == "close" || cmd == "activate") {
        if (!need(1) || !ParseHwnd(args[i], hwnd))
            return Usage("title/close/activate HWND");
        i += 1;
        if (!::IsWindow(hwnd)) {
            Print("none");
            return 1;
        }
        if (cmd == "title") {
            PrintWindowText(hwnd);
        } else if (cmd == "close") {
            if (!::PostMessageA(hwnd, WM_CLOSE, 0, 0))
                return 1;
            Print("closed");
        } else {
            if (!::SetForegroundWindow(hwnd))
                return 1;
            Print("active 0x%08lX", static_cast<unsigned long>(reinterpret_cast<ULONG_PTR>(hwnd)));
        }
        return 0;
    }
    if (cmd == "sleep") {
        if (!need(1) || !ParseInt(args[i], a) || a < 0)
            return Usage("sleep MS");
        i += 1;
        ::Sleep(static_cast<DWORD>(a));
        Print("slept %ld", a);
        return 0;
    }
    return Usage(("unknown command: " + cmd).c_str());
}

}  // namespace

int main(int argc, char** argv)
{
    // Plain LF line ends, so that shell scripts can read the fields.
    _setmode(_fileno(stdout), _O_BINARY);
    if (argc < 2)
        return Usage("usage: UiDriver COMMAND ARGS [COMMAND ARGS ...]");
    int i = 1;
    while (i < argc) {
        int rc = RunCommand(argv, argc, i);
        if (rc != 0)
            return rc;
    }
    return 0;
}
