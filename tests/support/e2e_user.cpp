// A user at the virtual display (see e2e_user.h).
#include "tests/support/e2e_user.h"
#include "tests/support/program_text.h"
#include "tests/support/test_bed.h"
#include "tests/support/user_input.h"
#include "tests/support/top_down_dib.h"

#include <tlhelp32.h>

#include <stdio.h>
#include <string.h>

namespace e2e {

namespace {

// Time given to the windows to take in each input event before the next.
const DWORD kInputPause = 40;

// Reads the bits of a bitmap as 32-bit top-down 0x00RRGGBB pixels.
Image ReadBitmap(HDC hDC, HBITMAP hBitmap, int w, int h)
{
    Image img;
    std::vector<DWORD> px = TopDown32Pixels(hBitmap, w, h, hDC);
    // No pixels means the bits could not be read: the caller gets a 0 x 0 image, which Empty()
    // reports.
    if (px.empty())
        return img;
    img.w = w;
    img.h = h;
    img.px.swap(px);
    return img;
}

void SendMouse(DWORD dwFlags, LONG dx = 0, LONG dy = 0)
{
    // dx and dy matter only to a move. A button event leaves them at 0 and acts wherever the
    // pointer already is.
    INPUT input = MouseInput(dwFlags, dx, dy);
    ::SendInput(1, &input, sizeof(input));
    ::Sleep(kInputPause);
}

void SendKey(WORD vk, bool bRelease)
{
    INPUT input = KeyInput(vk, bRelease);
    ::SendInput(1, &input, sizeof(input));
    ::Sleep(kInputPause);
}

// Passed through EnumWindows by address: the first three fields are the search, hFound is the
// answer and stays null without a match. A pid of 0 or a null pszClass switches that test off.
// pTitle points at the caller's string, which outlives the call because EnumWindows is
// synchronous.
struct FindContext
{
    DWORD pid;
    const std::string* pTitle;
    const char* pszClass;
    HWND hFound;
};

// Returning TRUE goes on to the next window and FALSE ends the enumeration, so the first window to
// pass all the tests wins.
BOOL CALLBACK FindTop(HWND hWnd, LPARAM lParam)
{
    FindContext* ctx = reinterpret_cast<FindContext*>(lParam);
    if (!::IsWindowVisible(hWnd))
        return TRUE;
    DWORD pid = 0;
    ::GetWindowThreadProcessId(hWnd, &pid);
    if (ctx->pid && pid != ctx->pid)
        return TRUE;
    // Both sides must be in the encoding WindowText gives, so a title is passed as GBK bytes. The
    // match is exact, not by prefix.
    if (WindowText(hWnd) != *ctx->pTitle)
        return TRUE;
    if (ctx->pszClass) {
        char szClass[64] = {};
        ::GetClassNameA(hWnd, szClass, sizeof(szClass));
        if (strcmp(szClass, ctx->pszClass) != 0)
            return TRUE;
    }
    ctx->hFound = hWnd;
    return FALSE;
}

BOOL CALLBACK CollectVisible(HWND hWnd, LPARAM lParam)
{
    if (::IsWindowVisible(hWnd))
        reinterpret_cast<std::vector<HWND>*>(lParam)->push_back(hWnd);
    return TRUE;
}

BOOL CALLBACK DescribeChild(HWND hWnd, LPARAM lParam)
{
    DialogSeen* pSeen = reinterpret_cast<DialogSeen*>(lParam);
    // EnumChildWindows also visits grandchildren. Comparing the parent keeps the controls inside
    // nested child windows out of the description.
    if (::GetParent(hWnd) != pSeen->hWnd || !::IsWindowVisible(hWnd))
        return TRUE;
    char szClass[64] = {};
    ::GetClassNameA(hWnd, szClass, sizeof(szClass));
    if (_stricmp(szClass, "Button") == 0)
        pSeen->visibleButtons.push_back(::GetDlgCtrlID(hWnd));
    else if (_stricmp(szClass, "Static") == 0) {
        // The type is a number in the masked bits, not a flag: SS_ICON is 3, SS_CENTER 1 and
        // SS_RIGHT 2. Testing single bits would take a centred text for an icon.
        if ((::GetWindowLongA(hWnd, GWL_STYLE) & SS_TYPEMASK) == SS_ICON) {
            DWORD_PTR hIcon = 0;
            // The dialog may belong to another process, so a hung owner costs at most about 2
            // seconds here. An icon static that holds no icon is counted nowhere.
            if (::SendMessageTimeoutA(hWnd, STM_GETICON, 0, 0, SMTO_ABORTIFHUNG, 2000, &hIcon) && hIcon)
                ++pSeen->nIcons;
        } else {
            pSeen->statics.push_back(WindowText(hWnd));
        }
    }
    return TRUE;
}

} // namespace

// The right and bottom edges are exclusive: { 10, 20, 110, 70 } gives 100 x 50 pixels. An empty or
// inverted rectangle gives an empty image.
Image CaptureScreen(const RECT& rc)
{
    int w = rc.right - rc.left, h = rc.bottom - rc.top;
    Image img;
    if (w <= 0 || h <= 0)
        return img;
    HDC hScreen = ::GetDC(nullptr);
    HDC hMem = ::CreateCompatibleDC(hScreen);
    HBITMAP hBitmap = ::CreateCompatibleBitmap(hScreen, w, h);
    HGDIOBJ hOld = ::SelectObject(hMem, hBitmap);
    ::BitBlt(hMem, 0, 0, w, h, hScreen, rc.left, rc.top, SRCCOPY);
    ::SelectObject(hMem, hOld);
    // hBitmap was deselected just before this, as GetDIBits requires of a bitmap whose bits it
    // reads. hMem has to live until the read is done.
    img = ReadBitmap(hMem, hBitmap, w, h);
    ::DeleteObject(hBitmap);
    ::DeleteDC(hMem);
    ::ReleaseDC(nullptr, hScreen);
    return img;
}

Image LoadBitmapImage(UINT nID)
{
    Image img;
    // The sizes 0, 0 without LR_DEFAULTSIZE keep the resource's own size, and LR_CREATEDIBSECTION
    // keeps its colours from being converted to the display's format.
    HBITMAP hBitmap = static_cast<HBITMAP>(::LoadImageA(::GetModuleHandleA(nullptr),
                                                        MAKEINTRESOURCEA(nID), IMAGE_BITMAP, 0, 0,
                                                        LR_CREATEDIBSECTION));
    if (!hBitmap)
        return img;
    BITMAP bm = {};
    ::GetObjectA(hBitmap, sizeof(bm), &bm);
    HDC hScreen = ::GetDC(nullptr);
    img = ReadBitmap(hScreen, hBitmap, bm.bmWidth, bm.bmHeight);
    ::ReleaseDC(nullptr, hScreen);
    ::DeleteObject(hBitmap);
    return img;
}

bool SaveBmp(const Image& img, const std::string& path)
{
    if (img.Empty())
        return false;
    // BMP rows are padded to a multiple of 4 bytes: a width of 5 needs 15 bytes and gets (15 + 3)
    // / 4 * 4 = 16.
    DWORD stride = ((static_cast<DWORD>(img.w) * 3 + 3) / 4) * 4;
    BITMAPINFOHEADER info = {};
    info.biSize = sizeof(info);
    info.biWidth = img.w;
    info.biHeight = img.h;  // bottom-up, as BMP files usually are
    info.biPlanes = 1;
    info.biBitCount = 24;
    info.biCompression = BI_RGB;
    info.biSizeImage = stride * img.h;
    BITMAPFILEHEADER file = {};
    file.bfType = 0x4D42;
    // A 24-bit BMP has no palette, so the pixels follow the two headers directly, at 14 + 40 = 54.
    file.bfOffBits = sizeof(file) + sizeof(info);
    file.bfSize = file.bfOffBits + info.biSizeImage;
    std::vector<BYTE> bits(info.biSizeImage);
    for (int y = 0; y < img.h; ++y) {
        // Image rows run top-down and file rows bottom-up: with a height of 3, row 0 lands at 2 *
        // stride. The padding bytes keep the zeros the vector started with.
        BYTE* row = &bits[(img.h - 1 - y) * stride];
        for (int x = 0; x < img.w; ++x) {
            DWORD p = img.At(x, y);
            // The file wants blue, green, red, and blue is the low byte: 0x00112233 is stored as
            // 33 22 11.
            row[3 * x] = static_cast<BYTE>(p);
            row[3 * x + 1] = static_cast<BYTE>(p >> 8);
            row[3 * x + 2] = static_cast<BYTE>(p >> 16);
        }
    }
    FILE* out = fopen(path.c_str(), "wb");
    if (!out)
        return false;
    bool ok = fwrite(&file, sizeof(file), 1, out) == 1 && fwrite(&info, sizeof(info), 1, out) == 1 &&
              fwrite(bits.data(), 1, bits.size(), out) == bits.size();
    // fclose comes first so that the file is closed even after a failed write. Its result counts
    // too, since buffered data may only reach the disk here.
    return fclose(out) == 0 && ok;
}

int CountDifferences(const Image& a, int ax, int ay, const Image& b, int bx, int by, int w, int h,
                     POINT* pFirst)
{
    // Checked before any At(), which does no range check of its own. The result is never 0 here,
    // even for an empty area, so a misplaced comparison cannot pass for a match; *pFirst is left
    // untouched.
    if (ax < 0 || ay < 0 || bx < 0 || by < 0 || ax + w > a.w || ay + h > a.h || bx + w > b.w ||
        by + h > b.h)
        return w * h > 0 ? w * h : 1;  // an area outside either image matches nothing
    int n = 0;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            if (a.At(ax + x, ay + y) != b.At(bx + x, by + y)) {
                if (n++ == 0 && pFirst)
                    *pFirst = { ax + x, ay + y };
            }
        }
    }
    return n;
}

bool WaitFor(const std::function<bool()>& pred, DWORD timeoutMs)
{
    // The unsigned difference stays right when the tick count wraps: from 0xFFFFFFF0 to 0x00000010
    // gives 0x20, 32 ms.
    DWORD start = ::GetTickCount();
    for (;;) {
        if (pred())
            return true;
        // One last try, for a condition that came true during the final sleep. pred therefore runs
        // at least once even with a timeout of 0, and must bear being called repeatedly.
        if (::GetTickCount() - start >= timeoutMs)
            return pred();
        ::Sleep(30);
    }
}

void MoveTo(int x, int y)
{
    LONG nx = 0, ny = 0;
    if (AbsolutePoint(x, y, &nx, &ny))
        SendMouse(MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE, nx, ny);
    // Absolute mouse input uses a normalised scale rather than pixels, so rounding can miss the
    // target. SetCursorPos then puts the pointer exactly there, and also serves when AbsolutePoint
    // gave no position.
    POINT pt = {};
    if (::GetCursorPos(&pt) && (pt.x != x || pt.y != y))
        ::SetCursorPos(x, y);
}

void MoveTo(POINT pt) { MoveTo(pt.x, pt.y); }
void ButtonDown() { SendMouse(MOUSEEVENTF_LEFTDOWN); }
void ButtonUp() { SendMouse(MOUSEEVENTF_LEFTUP); }

void Click(POINT pt)
{
    MoveTo(pt);
    ButtonDown();
    ButtonUp();
}

void PressKeys(std::initializer_list<WORD> keys)
{
    for (WORD vk : keys)
        SendKey(vk, false);
    // end() lies past the last key, hence the decrement before the read. An empty list sends
    // nothing.
    for (auto it = keys.end(); it != keys.begin();)
        SendKey(*--it, true);
}

RECT WindowRect(HWND hWnd)
{
    // Stays all zero if the window is gone; Centre then gives (0, 0).
    RECT rc = {};
    ::GetWindowRect(hWnd, &rc);
    return rc;
}

POINT Centre(const RECT& rc) { return { (rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2 }; }

POINT ClientOrigin(HWND hWnd)
{
    POINT pt = { 0, 0 };
    ::ClientToScreen(hWnd, &pt);
    return pt;
}

std::string WindowText(HWND hWnd)
{
    // GetWindowTextW reads another process's text without a message, so a
    // busy window cannot stall the test. The text comes back as program text
    // (GBK), on a machine of any code page.
    WCHAR sz[1024] = {};
    ::GetWindowTextW(hWnd, sz, 1024);
    return Gbk(sz);
}

HWND FindTopWindow(DWORD pid, const std::string& title, const char* pszClass)
{
    FindContext ctx = { pid, &title, pszClass, nullptr };
    ::EnumWindows(FindTop, reinterpret_cast<LPARAM>(&ctx));
    return ctx.hFound;
}

HWND WaitForTopWindow(DWORD pid, const std::string& title, DWORD timeoutMs, const char* pszClass)
{
    HWND hWnd = nullptr;
    // The assignment inside the predicate keeps the latest lookup, so hWnd is the match, or null
    // after a timeout.
    WaitFor([&] { return (hWnd = FindTopWindow(pid, title, pszClass)) != nullptr; }, timeoutMs);
    return hWnd;
}

std::vector<HWND> VisibleTopWindows()
{
    std::vector<HWND> windows;
    ::EnumWindows(CollectVisible, reinterpret_cast<LPARAM>(&windows));
    return windows;
}

std::vector<DWORD> ChildProcesses(DWORD pid)
{
    std::vector<DWORD> children;
    HANDLE hSnapshot = ::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (hSnapshot == INVALID_HANDLE_VALUE)
        return children;
    PROCESSENTRY32 entry = {};
    // Process32First fails unless dwSize is set beforehand.
    entry.dwSize = sizeof(entry);
    // Only direct children are taken. The second test keeps a process listed as its own parent
    // from counting as its own child.
    for (BOOL bMore = ::Process32First(hSnapshot, &entry); bMore; bMore = ::Process32Next(hSnapshot, &entry))
        if (entry.th32ParentProcessID == pid && entry.th32ProcessID != pid)
            children.push_back(entry.th32ProcessID);
    ::CloseHandle(hSnapshot);
    return children;
}

bool RoundTrip(HWND hWnd, DWORD timeoutMs)
{
    DWORD_PTR nResult = 0;
    // WM_NULL asks nothing of the window, so an answer proves the thread responsive without
    // changing anything.
    return ::SendMessageTimeoutW(hWnd, WM_NULL, 0, 0, SMTO_NORMAL, timeoutMs, &nResult) != 0;
}

DialogSeen DescribeDialog(HWND hWnd)
{
    DialogSeen seen;
    if (!hWnd || !::IsWindow(hWnd))
        return seen;
    // Set only for an existing window: a null hWnd in the result means no dialog, which is how
    // AnswerDialog recognises a WaitForDialog that timed out.
    seen.hWnd = hWnd;
    seen.hOwner = ::GetWindow(hWnd, GW_OWNER);
    seen.caption = WindowText(hWnd);
    if (HWND hText = ::GetDlgItem(hWnd, 0xFFFF))
        seen.text = WindowText(hText);
    ::EnumChildWindows(hWnd, DescribeChild, reinterpret_cast<LPARAM>(&seen));
    return seen;
}

DialogSeen WaitForDialog(DWORD pid, const std::string& caption, DWORD timeoutMs)
{
    return DescribeDialog(WaitForTopWindow(pid, caption, timeoutMs, "#32770"));
}

bool AnswerDialog(const DialogSeen& box, int nID, DWORD timeoutMs)
{
    // The click goes to a place on the screen, so the button has to be uncovered there. A missing
    // dialog or control fails at once, without a click.
    HWND hButton = box.hWnd ? ::GetDlgItem(box.hWnd, nID) : nullptr;
    if (!hButton)
        return false;
    Click(Centre(WindowRect(hButton)));
    // A dialog that is only hidden counts as gone too.
    return WaitFor([&] { return !::IsWindow(box.hWnd) || !::IsWindowVisible(box.hWnd); }, timeoutMs);
}

bool EndProcess(const PROCESS_INFORMATION& pi, DWORD timeoutMs)
{
    if (::WaitForSingleObject(pi.hProcess, 0) == WAIT_OBJECT_0)
        return true;
    // Posting fails if the thread has no message queue; then there is nothing to wait for and the
    // process is terminated straight away. The handles in pi stay open for the caller.
    if (::PostThreadMessageA(pi.dwThreadId, WM_QUIT, 0, 0) &&
        ::WaitForSingleObject(pi.hProcess, timeoutMs) == WAIT_OBJECT_0)
        return true;
    ::TerminateProcess(pi.hProcess, 1);
    ::WaitForSingleObject(pi.hProcess, 5000);
    return false;
}

std::string NativePath(const char* pszHostPath)
{
    std::string path = testbed::ProgramOfBuild(pszHostPath);
    // Wine maps drive Z: to the root of the host's file system. A relative path only has its
    // slashes turned.
    if (!path.empty() && path[0] == '/')
        path = "Z:" + path;
    for (char& c : path)
        if (c == '/')
            c = '\\';
    return path;
}

bool StartUnix(const std::string& hostProgram, const std::string& args)
{
    // The quotes let the program's path contain spaces. args is appended as it stands, so its
    // quoting is up to the caller.
    std::string cmd = "\"" + NativePath(hostProgram.c_str()) + "\" " + args;
    STARTUPINFOA si = {};
    si.cb = sizeof(si);
    PROCESS_INFORMATION pi = {};
    // Wine starts a host program as a process of its own that it does not
    // track: the handles tell nothing.
    if (!::CreateProcessA(nullptr, &cmd[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
        return false;
    if (pi.hThread)
        ::CloseHandle(pi.hThread);
    if (pi.hProcess)
        ::CloseHandle(pi.hProcess);
    return true;
}

std::string RunUnix(const std::string& hostProgram, const std::string& args,
                    const std::string& resultHostPath, DWORD timeoutMs)
{
    // A result left by an earlier run has to go before the start, or the wait below would end at
    // once with the old content.
    std::string result = NativePath(resultHostPath.c_str());
    ::DeleteFileA(result.c_str());
    if (!StartUnix(hostProgram, args))
        return std::string();
    std::string content;
    // An existing file ends the wait even if it is empty, so an empty result can mean a failed
    // start, a timeout or an empty file.
    WaitFor([&] {
        FILE* in = fopen(result.c_str(), "rb");
        if (!in)
            return false;
        char buf[4096];
        size_t n;
        content.clear();
        while ((n = fread(buf, 1, sizeof(buf), in)) > 0)
            content.append(buf, n);
        fclose(in);
        return true;
    }, timeoutMs);
    return content;
}

} // namespace e2e
