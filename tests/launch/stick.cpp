// Test bed helpers (see stick.h).
#include "stick.h"
#include "tests/support/program_text.h"

#include <algorithm>
#include <string.h>

namespace stick {

// Puts the marker tool in place for a test, and reads and answers message boxes from a second
// thread while the code under test waits in them. BoxWatcher notes the dialogs already open, then
// its thread polls about every 20 ms, records each new visible one and posts it a button press.
// The atomic counter may be read during the watch, but the list of boxes has no lock, so read it
// after Stop() has joined the thread.
const char kToolFolder[] = "驱动和软件";

std::string TestDir()
{
    // The extra zeroed byte keeps the string terminated even when the path fills all MAX_PATH
    // bytes.
    char sz[MAX_PATH + 1] = {};
    ::GetModuleFileNameA(nullptr, sz, MAX_PATH);
    std::string s(sz);
    return s.substr(0, s.rfind('\\'));
}

std::string MarkerExe() { return TestDir() + "\\tests\\programs\\marker\\Marker.exe"; }
std::string LauncherExe() { return TestDir() + "\\Velmora.exe"; }

bool PlaceMarker(const std::string& path)
{
    std::string folder = testfiles::ParentDir(path);
    if (!folder.empty())
        MakeDirs(folder);
    ::DeleteFileW(Wide(path + ".log").c_str());
    return ::CopyFileW(Wide(MarkerExe()).c_str(), Wide(path).c_str(), FALSE) != 0;
}

namespace {

struct EnumContext
{
    DWORD pid;
    std::vector<HWND>* pWindows;
};

BOOL CALLBACK CollectDialogs(HWND hWnd, LPARAM lParam)
{
    EnumContext* ctx = reinterpret_cast<EnumContext*>(lParam);
    char cls[64] = {};
    ::GetClassNameA(hWnd, cls, sizeof(cls));
    DWORD pid = 0;
    ::GetWindowThreadProcessId(hWnd, &pid);
    if (pid == ctx->pid && strcmp(cls, "#32770") == 0)
        ctx->pWindows->push_back(hWnd);
    return TRUE;
}

std::vector<HWND> DialogsOf(DWORD pid)
{
    std::vector<HWND> windows;
    EnumContext ctx = { pid, &windows };
    ::EnumWindows(CollectDialogs, reinterpret_cast<LPARAM>(&ctx));
    return windows;
}

struct ChildScan
{
    HICON hIcon = nullptr;
    int nVisibleButtons = 0;
    int nFirstButtonId = 0;
};

BOOL CALLBACK ScanChild(HWND hWnd, LPARAM lParam)
{
    ChildScan* scan = reinterpret_cast<ChildScan*>(lParam);
    char cls[64] = {};
    ::GetClassNameA(hWnd, cls, sizeof(cls));
    LONG style = ::GetWindowLongA(hWnd, GWL_STYLE);
    // The static's type is a number, not a set of flags: SS_ICON is 3, so a bit test would also
    // match SS_CENTER (1).
    if (_stricmp(cls, "Static") == 0 && (style & SS_TYPEMASK) == SS_ICON)
        scan->hIcon = reinterpret_cast<HICON>(::SendMessageA(hWnd, STM_GETICON, 0, 0));
    if (_stricmp(cls, "Button") == 0 && (style & WS_VISIBLE)) {
        if (scan->nVisibleButtons++ == 0)
            scan->nFirstButtonId = ::GetDlgCtrlID(hWnd);
    }
    return TRUE;
}

} // namespace

BoxWatcher::BoxWatcher(DWORD pid) : m_pid(pid ? pid : ::GetCurrentProcessId())
{
    // Taken before the thread starts, because Run() copies this list as the boxes to leave alone.
    m_before = DialogsOf(m_pid);
    m_thread.Start([this] { Run(); });
}

BoxWatcher::~BoxWatcher() { Stop(); }

void BoxWatcher::Stop()
{
    m_bStop = true;
    m_thread.Join();
}

bool BoxWatcher::WaitForBox(DWORD timeoutMs)
{
    DWORD start = ::GetTickCount();
    // Unsigned subtraction stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10 is 32
    // ms.
    while (m_nSeen == 0 && ::GetTickCount() - start < timeoutMs)
        ::Sleep(20);
    return m_nSeen > 0;
}

void BoxWatcher::Run()
{
    std::vector<HWND> handled = m_before;
    while (!m_bStop) {
        for (HWND hWnd : DialogsOf(m_pid)) {
            if (std::find(handled.begin(), handled.end(), hWnd) != handled.end())
                continue;
            // Not marked as handled, so a later pass picks the box up once it is shown.
            if (!::IsWindowVisible(hWnd))
                continue;
            // Marked before it is answered, since a box still closing would otherwise be recorded
            // again on the next pass.
            handled.push_back(hWnd);

            SeenBox box;
            box.hWnd = hWnd;
            box.pid = m_pid;
            // Read wide and kept as program text, on a machine of any code page.
            WCHAR sz[1024] = {};
            ::GetWindowTextW(hWnd, sz, 1024);
            box.caption = Gbk(sz);
            memset(sz, 0, sizeof(sz));
            ::GetDlgItemTextW(hWnd, 0xFFFF, sz, 1024);
            box.text = Gbk(sz);
            box.hOwner = ::GetWindow(hWnd, GW_OWNER);
            ChildScan scan;
            ::EnumChildWindows(hWnd, ScanChild, reinterpret_cast<LPARAM>(&scan));
            box.hIcon = scan.hIcon;
            box.nVisibleButtons = scan.nVisibleButtons;
            box.nFirstButtonId = scan.nFirstButtonId;
            m_boxes.push_back(box);
            // Counted after the box is stored but before it is answered, so WaitForBox() can
            // return while the box is still open.
            ++m_nSeen;

            // Answer it as a user would, with its (first) button.
            ::PostMessageA(hWnd, WM_COMMAND, MAKEWPARAM(scan.nFirstButtonId ? scan.nFirstButtonId : IDOK, BN_CLICKED), 0);
        }
        ::Sleep(20);
    }
}

} // namespace stick
