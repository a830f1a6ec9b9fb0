// Test bed helpers (see stick.h).
#include "stick.h"

#include <algorithm>
#include <string.h>

namespace stick {

const char kToolFolder[] = "驱动和软件";

std::string TestDir()
{
    char sz[MAX_PATH + 1] = {};
    ::GetModuleFileNameA(nullptr, sz, MAX_PATH);
    std::string s(sz);
    return s.substr(0, s.rfind('\\'));
}

std::string MarkerExe() { return TestDir() + "\\tools\\marker\\Marker.exe"; }
std::string LauncherExe() { return TestDir() + "\\Velmora.exe"; }

bool Exists(const std::string& path)
{
    return ::GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool MakeDirs(const std::string& path)
{
    if (path.empty() || Exists(path))
        return true;
    // Walk by characters: a GBK trail byte may be 0x5C.
    const char* base = path.c_str();
    for (const char* p = base; *p; p = ::CharNextExA(936, p, 0)) {
        if (*p == '\\' && p > base && p[-1] != ':') {
            std::string part(base, p - base);
            if (!Exists(part))
                ::CreateDirectoryA(part.c_str(), nullptr);
        }
    }
    ::CreateDirectoryA(base, nullptr);
    return Exists(path);
}

void RemoveTree(const std::string& path)
{
    DWORD attrs = ::GetFileAttributesA(path.c_str());
    if (attrs == INVALID_FILE_ATTRIBUTES)
        return;
    if (!(attrs & FILE_ATTRIBUTE_DIRECTORY)) {
        ::SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
        ::DeleteFileA(path.c_str());
        return;
    }
    WIN32_FIND_DATAA fd;
    HANDLE h = ::FindFirstFileA((path + "\\*").c_str(), &fd);
    if (h != INVALID_HANDLE_VALUE) {
        do {
            if (strcmp(fd.cFileName, ".") != 0 && strcmp(fd.cFileName, "..") != 0)
                RemoveTree(path + "\\" + fd.cFileName);
        } while (::FindNextFileA(h, &fd));
        ::FindClose(h);
    }
    ::RemoveDirectoryA(path.c_str());
}

bool WriteBytes(const std::string& path, const std::string& bytes)
{
    size_t slash = path.rfind('\\');
    if (slash != std::string::npos)
        MakeDirs(path.substr(0, slash));
    HANDLE h = ::CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    DWORD n = 0;
    BOOL ok = ::WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &n, nullptr);
    ::CloseHandle(h);
    return ok && n == bytes.size();
}

bool PlaceMarker(const std::string& path)
{
    size_t slash = path.rfind('\\');
    if (slash != std::string::npos)
        MakeDirs(path.substr(0, slash));
    ::DeleteFileA((path + ".log").c_str());
    return ::CopyFileA(MarkerExe().c_str(), path.c_str(), FALSE) != 0;
}

std::vector<MarkerRun> MarkerRuns(const std::string& markerPath)
{
    std::vector<MarkerRun> runs;
    HANDLE h = ::CreateFileA((markerPath + ".log").c_str(), GENERIC_READ,
                             FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return runs;
    std::string text;
    char buf[4096];
    DWORD n = 0;
    while (::ReadFile(h, buf, sizeof(buf), &n, nullptr) && n > 0)
        text.append(buf, n);
    ::CloseHandle(h);

    size_t pos = 0;
    while (true) {
        size_t end = text.find("\r\n", pos);
        if (end == std::string::npos)
            break;  // a line still being written is not complete yet
        std::string line = text.substr(pos, end - pos);
        pos = end + 2;
        size_t t1 = line.find('\t');
        size_t t2 = t1 == std::string::npos ? t1 : line.find('\t', t1 + 1);
        if (t2 == std::string::npos)
            continue;
        MarkerRun run;
        run.pid = strtoul(line.substr(0, t1).c_str(), nullptr, 10);
        run.dir = line.substr(t1 + 1, t2 - t1 - 1);
        run.cmdLine = line.substr(t2 + 1);
        runs.push_back(run);
    }
    return runs;
}

std::vector<MarkerRun> WaitForMarkerRuns(const std::string& markerPath, size_t n, DWORD timeoutMs)
{
    DWORD start = ::GetTickCount();
    std::vector<MarkerRun> runs;
    while (true) {
        runs = MarkerRuns(markerPath);
        if (runs.size() >= n || ::GetTickCount() - start > timeoutMs)
            return runs;
        ::Sleep(50);
    }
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
    m_before = DialogsOf(m_pid);
    m_thread = std::thread([this] { Run(); });
}

BoxWatcher::~BoxWatcher() { Stop(); }

void BoxWatcher::Stop()
{
    m_bStop = true;
    if (m_thread.joinable())
        m_thread.join();
}

bool BoxWatcher::WaitForBox(DWORD timeoutMs)
{
    DWORD start = ::GetTickCount();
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
            if (!::IsWindowVisible(hWnd))
                continue;
            handled.push_back(hWnd);

            SeenBox box;
            box.hWnd = hWnd;
            box.pid = m_pid;
            char sz[1024] = {};
            ::GetWindowTextA(hWnd, sz, sizeof(sz));
            box.caption = sz;
            memset(sz, 0, sizeof(sz));
            ::GetDlgItemTextA(hWnd, 0xFFFF, sz, sizeof(sz));
            box.text = sz;
            box.hOwner = ::GetWindow(hWnd, GW_OWNER);
            ChildScan scan;
            ::EnumChildWindows(hWnd, ScanChild, reinterpret_cast<LPARAM>(&scan));
            box.hIcon = scan.hIcon;
            box.nVisibleButtons = scan.nVisibleButtons;
            box.nFirstButtonId = scan.nFirstButtonId;
            m_boxes.push_back(box);
            ++m_nSeen;

            // Answer it as a user would, with its (first) button.
            ::PostMessageA(hWnd, WM_COMMAND, MAKEWPARAM(scan.nFirstButtonId ? scan.nFirstButtonId : IDOK, BN_CLICKED), 0);
        }
        ::Sleep(20);
    }
}

} // namespace stick
