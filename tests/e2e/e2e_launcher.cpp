// The world of the end-to-end tests (see e2e_launcher.h).
#include "tests/e2e/e2e_launcher.h"

#include <stdlib.h>
#include <string.h>

namespace e2e {

const char kTitle[] = "Kestrin 移动存储安全程序";
const char kToolFolder[] = "驱动和软件";
const char kAskQuit[] = "是否退出Kestrin移动存储安全程序？";
const char kAskQuitCaption[] = "提示";
const char kNotFound[] = "没有找到配置的可执行程序!";
const char kNotFoundCaption[] = "错误";

POINT Elsewhere() { return { 5, 5 }; }

bool MakeDirs(const std::string& path)
{
    // Walk by characters: a GBK trail byte may be 0x5C.
    const char* base = path.c_str();
    for (const char* p = base; *p; p = ::CharNextExA(936, p, 0)) {
        if (*p == '\\' && p > base && p[-1] != ':')
            ::CreateDirectoryA(std::string(base, p - base).c_str(), nullptr);
    }
    ::CreateDirectoryA(base, nullptr);
    DWORD attrs = ::GetFileAttributesA(base);
    return attrs != INVALID_FILE_ATTRIBUTES && (attrs & FILE_ATTRIBUTE_DIRECTORY);
}

void RemoveTree(const std::string& path)
{
    DWORD attrs = ::GetFileAttributesA(path.c_str());
    if (attrs == INVALID_FILE_ATTRIBUTES)
        return;
    if (attrs & FILE_ATTRIBUTE_DIRECTORY) {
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
    } else {
        ::SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
        ::DeleteFileA(path.c_str());
    }
}

namespace {

bool WriteBytes(const std::string& path, const std::string& bytes)
{
    HANDLE h = ::CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    DWORD n = 0;
    BOOL ok = ::WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &n, nullptr);
    ::CloseHandle(h);
    return ok && n == bytes.size();
}

std::string ReadBytes(const std::string& path)
{
    std::string text;
    HANDLE h = ::CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                             OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return text;
    char buf[4096];
    DWORD n = 0;
    while (::ReadFile(h, buf, sizeof(buf), &n, nullptr) && n > 0)
        text.append(buf, n);
    ::CloseHandle(h);
    return text;
}

struct TopOfProcess
{
    DWORD pid;
    HWND hWnd;
};

BOOL CALLBACK FindLauncherWindow(HWND hWnd, LPARAM lParam)
{
    TopOfProcess* ctx = reinterpret_cast<TopOfProcess*>(lParam);
    DWORD pid = 0;
    ::GetWindowThreadProcessId(hWnd, &pid);
    if (pid == ctx->pid && ::IsWindowVisible(hWnd) && WindowText(hWnd) == kTitle) {
        ctx->hWnd = hWnd;
        return FALSE;
    }
    return TRUE;
}

} // namespace

Stick::Stick()
{
    static int s_nStick = 0;
    char szTemp[MAX_PATH] = {};
    ::GetTempPathA(MAX_PATH, szTemp);
    char szName[64];
    wsprintfA(szName, "velmora-e2e-%lu-%d", ::GetCurrentProcessId(), ++s_nStick);
    m_strDir = std::string(szTemp) + szName;
    RemoveTree(m_strDir);
    MakeDirs(m_strDir);
    ::CopyFileA(NativePath(E2E_VELMORA_EXE).c_str(), Exe().c_str(), FALSE);
}

Stick::~Stick() { RemoveTree(m_strDir); }

bool Stick::WriteSetup(const std::string& ini) const
{
    std::string folder = m_strDir + "\\" + kToolFolder;
    return MakeDirs(folder) && WriteBytes(folder + "\\setup.ini", ini);
}

std::string Stick::PlaceTool(const std::string& relPath, const char* hostExe) const
{
    std::string path = m_strDir + "\\" + relPath;
    const char* base = path.c_str();
    const char* pLast = nullptr;
    for (const char* p = base; *p; p = ::CharNextExA(936, p, 0))
        if (*p == '\\')
            pLast = p;
    MakeDirs(std::string(base, pLast - base));
    ::DeleteFileA((path + ".log").c_str());
    if (!::CopyFileA(NativePath(hostExe).c_str(), path.c_str(), FALSE))
        return std::string();
    return path;
}

std::string ToolRun::Arguments() const
{
    // The program is the first token: quoted, or up to the first space.
    size_t pos = 0;
    if (!cmdLine.empty() && cmdLine[0] == '"') {
        size_t close = cmdLine.find('"', 1);
        pos = close == std::string::npos ? cmdLine.size() : close + 1;
    } else {
        pos = cmdLine.find(' ');
        if (pos == std::string::npos)
            pos = cmdLine.size();
    }
    std::string args = cmdLine.substr(pos);
    size_t first = args.find_first_not_of(" \t");
    if (first == std::string::npos)
        return std::string();
    size_t last = args.find_last_not_of(" \t");
    return args.substr(first, last - first + 1);
}

std::vector<ToolRun> ToolRuns(const std::string& toolPath)
{
    std::vector<ToolRun> runs;
    std::string text = ReadBytes(toolPath + ".log");
    size_t pos = 0;
    for (;;) {
        size_t end = text.find("\r\n", pos);
        if (end == std::string::npos)
            break;  // a line still being written is not complete yet
        std::string line = text.substr(pos, end - pos);
        pos = end + 2;
        size_t t1 = line.find('\t');
        size_t t2 = t1 == std::string::npos ? t1 : line.find('\t', t1 + 1);
        if (t2 == std::string::npos)
            continue;
        ToolRun run;
        run.pid = strtoul(line.substr(0, t1).c_str(), nullptr, 10);
        run.dir = line.substr(t1 + 1, t2 - t1 - 1);
        run.cmdLine = line.substr(t2 + 1);
        runs.push_back(run);
    }
    return runs;
}

std::vector<ToolRun> WaitForToolRuns(const std::string& toolPath, size_t n, DWORD timeoutMs)
{
    std::vector<ToolRun> runs;
    WaitFor([&] { return (runs = ToolRuns(toolPath)).size() >= n; }, timeoutMs);
    return runs;
}

Launcher::Launcher(const std::string& exe)
{
    STARTUPINFOA si = {};
    si.cb = sizeof(si);
    std::string cmd = "\"" + exe + "\"";
    // Started from another folder than its own: the program must find its
    // files from where it lies, not from where it was started.
    char szWindows[MAX_PATH] = {};
    ::GetWindowsDirectoryA(szWindows, MAX_PATH);
    if (!::CreateProcessA(exe.c_str(), &cmd[0], nullptr, nullptr, FALSE, 0, nullptr, szWindows, &si,
                          &m_pi))
        return;
    TopOfProcess ctx = { m_pi.dwProcessId, nullptr };
    WaitFor([&] {
        ::EnumWindows(FindLauncherWindow, reinterpret_cast<LPARAM>(&ctx));
        return ctx.hWnd != nullptr || !Running();
    }, 20000);
    m_hWnd = ctx.hWnd;
    // The window is complete once its buttons have their place and it is
    // idle; first paints follow at once.
    if (m_hWnd) {
        ::WaitForInputIdle(m_pi.hProcess, 5000);
        WaitFor([&] {
            RECT rc = ItemRect(kFirstButton + kButtonCount - 1);
            return rc.right - rc.left == kButtonWidth;
        }, 5000);
    }
}

Launcher::~Launcher()
{
    if (!m_pi.hProcess)
        return;
    if (Running()) {
        ::TerminateProcess(m_pi.hProcess, 1);
        ::WaitForSingleObject(m_pi.hProcess, 5000);
    }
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
    return WaitFor([&] { return ::GetForegroundWindow() == m_hWnd; }, 2000);
}

HWND Launcher::Focus() const
{
    GUITHREADINFO info = {};
    info.cbSize = sizeof(info);
    if (!::GetGUIThreadInfo(::GetWindowThreadProcessId(m_hWnd, nullptr), &info))
        return nullptr;
    return info.hwndFocus;
}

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
    WaitFor([&] { return (shown = art.ShownFrame(launcher.CaptureClient(), k)) == f; }, timeoutMs);
    return shown;
}

} // namespace e2e
