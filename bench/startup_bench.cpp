// Start-up: Velmora.exe as a whole process, from its start to its window fully
// painted, against a minimal dialog program started and watched the same way.
//
// "Fully painted" is seen from outside, as a user would see it: the window is
// found by its title and every probe point of its client area shows on the
// screen the colour the program paints there (for Velmora: the background
// image and each of the eight buttons' faces).
#include "bench/fixtures.h"
#include "bench/harness.h"
#include "bench/min_dialog/min_dialog.h"
#include "res/resource.h"

#include <stdio.h>

namespace {

const char LAUNCHER_TITLE[] = "Kestrin 移动存储安全程序";
const double START_TIMEOUT_US = 30e6;

struct Probe
{
    POINT ptClient;
    std::vector<COLORREF> accepted;  // any of these counts as painted
};

struct Program
{
    std::string strPath;
    const char* pszTitle;
    std::vector<Probe> probes;
};

// Pixels of a bitmap resource of this program (the same resources as Velmora's).
class ResourceBitmap
{
public:
    explicit ResourceBitmap(UINT nId)
        : m_hBitmap(LoadBitmapA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(nId))),
          m_hDC(CreateCompatibleDC(nullptr)),
          m_hOld(m_hBitmap ? SelectObject(m_hDC, m_hBitmap) : nullptr)
    {
    }
    ~ResourceBitmap()
    {
        if (m_hOld)
            SelectObject(m_hDC, m_hOld);
        DeleteDC(m_hDC);
        DeleteObject(m_hBitmap);
    }
    bool IsLoaded() const { return m_hBitmap != nullptr; }
    COLORREF Pixel(int x, int y) const { return GetPixel(m_hDC, x, y); }

private:
    HBITMAP m_hBitmap;
    HDC m_hDC;
    HGDIOBJ m_hOld;
};

std::vector<Probe> LauncherProbes()
{
    std::vector<Probe> probes;
    ResourceBitmap background(IDB_BACKGROUND);
    if (!background.IsLoaded())
        return probes;
    // The header band, the panel below the buttons and the footer strip: colours
    // that neither an unpainted window nor the dialog's grey would show.
    const POINT points[] = {{400, 40}, {780, 10}, {60, 450}, {700, 555}, {300, 555}};
    for (const POINT& pt : points)
        probes.push_back(Probe{pt, {background.Pixel(pt.x, pt.y)}});
    // Each button's face: frame 0, or frame 3 for the one with the focus, or
    // frame 1 should the pointer be over it.
    for (int n = 0; n < 8; ++n) {
        ResourceBitmap strip(IDB_TOOL1 - n);
        if (!strip.IsLoaded())
            continue;
        const POINT pt = {8, 6};
        probes.push_back(Probe{{pt.x, 91 + 30 * n + pt.y},
                               {strip.Pixel(pt.x, pt.y), strip.Pixel(153 + pt.x, pt.y), strip.Pixel(459 + pt.x, pt.y)}});
    }
    return probes;
}

std::vector<Probe> MinDialogProbes()
{
    std::vector<Probe> probes;
    const POINT points[] = {{10, 10}, {400, 300}, {780, 550}};
    for (const POINT& pt : points)
        probes.push_back(Probe{pt, {MIN_DIALOG_COLOR}});
    return probes;
}

bool IsPainted(HWND hWnd, HDC hScreen, const std::vector<Probe>& probes)
{
    if (!IsWindowVisible(hWnd))
        return false;
    POINT origin = {0, 0};
    ClientToScreen(hWnd, &origin);
    for (const Probe& probe : probes) {
        const COLORREF cr = GetPixel(hScreen, origin.x + probe.ptClient.x, origin.y + probe.ptClient.y);
        bool bMatch = false;
        for (COLORREF crAccepted : probe.accepted)
            bMatch = bMatch || cr == crAccepted;
        if (!bMatch)
            return false;
    }
    return true;
}

// Microseconds from CreateProcess to the painted window, or a negative value
// when it did not come within the time-out. The process is ended afterwards.
double StartOnce(const Program& program)
{
    std::string strDir = program.strPath;
    const size_t nSlash = strDir.find_last_of("\\/");
    strDir = nSlash == std::string::npos ? std::string(".") : strDir.substr(0, nSlash);
    std::string strCommand = "\"" + program.strPath + "\"";

    HDC hScreen = GetDC(nullptr);
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi = {};
    double dUs = -1;
    Stopwatch sw;
    if (CreateProcessA(program.strPath.c_str(), &strCommand[0], nullptr, nullptr, FALSE, 0, nullptr,
                       strDir.c_str(), &si, &pi)) {
        while (sw.ElapsedUs() < START_TIMEOUT_US) {
            HWND hWnd = FindWindowA(nullptr, program.pszTitle);
            if (hWnd && IsPainted(hWnd, hScreen, program.probes)) {
                dUs = sw.ElapsedUs();
                break;
            }
            Sleep(1);
        }
        TerminateProcess(pi.hProcess, 0);
        WaitForSingleObject(pi.hProcess, 10000);
        CloseHandle(pi.hThread);
        CloseHandle(pi.hProcess);
    } else {
        fprintf(stderr, "bench: cannot start %s (error %lu)\n", program.strPath.c_str(), GetLastError());
    }
    ReleaseDC(nullptr, hScreen);
    // The next start must not find this one's window.
    for (int i = 0; i < 200 && FindWindowA(nullptr, program.pszTitle); ++i)
        Sleep(10);
    return dUs;
}

std::vector<BenchRow> RunStartup(const BenchOptions& options)
{
    if (options.strVelmora.empty() || options.strMinDialog.empty()) {
        fprintf(stderr, "bench: start-up needs --velmora and --min-dialog\n");
        return {};
    }
    const Program launcher = {options.strVelmora, LAUNCHER_TITLE, LauncherProbes()};
    const Program baseline = {options.strMinDialog, MIN_DIALOG_TITLE, MinDialogProbes()};
    if (launcher.probes.empty()) {
        fprintf(stderr, "bench: no artwork in this program to check Velmora's window against\n");
        return {};
    }

    // One start of each first, not counted: the first start of a program in
    // the prefix loads what later starts find in the cache.
    StartOnce(launcher);
    StartOnce(baseline);
    const int nStarts = options.bQuick ? 3 : options.nStarts;
    std::vector<double> launcherUs, baselineUs;
    int nFailed = 0;
    for (int i = 0; i < nStarts; ++i) {
        for (int k = 0; k < 2; ++k) {
            const bool bLauncher = (k == 0) == (i % 2 == 0);
            const double dUs = StartOnce(bLauncher ? launcher : baseline);
            if (dUs < 0)
                ++nFailed;
            else
                (bLauncher ? launcherUs : baselineUs).push_back(dUs);
        }
    }
    char szSize[96];
    snprintf(szSize, sizeof szSize, "%d starts each%s", nStarts, nFailed ? ", some never painted" : "");
    BenchRow row = RatioRow("start to window painted (process)", szSize, Median(launcherUs), Median(baselineUs), 1.3);
    if (nFailed)
        row.verdict = VERDICT_MISSED;
    return {row};
}

const BenchGroupRegistrar registrar(40, "startup", RunStartup);

}  // namespace
