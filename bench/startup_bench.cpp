// Start-up: Velmora.exe as a whole process, from its start to its window fully
// painted, against its floor (bench/startup_floor: the same platform work done
// by plain Win32, with the same resources) and against a minimal dialog, all
// three started and watched the same way, in turn.
//
// "Fully painted" is seen from outside, as a user would see it: the window is
// found by its title and every probe point of its client area shows on the
// screen the colour the program paints there (for Velmora and its floor: the
// background image and each of the eight buttons' faces).
//
// The same watch times the steps of each start: when the window exists (the
// dialog is made before it initialises), when it is shown (its initialisation
// sizes and shows it), when the background is on the screen and when the
// buttons are. Seen from outside, so neither program is touched for it.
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
    std::vector<Probe> background;
    std::vector<Probe> faces;  // seen after the background, or none
};

// Microseconds from CreateProcess to each step; negative: not seen.
struct Timeline
{
    double dMade = -1;
    double dShown = -1;
    double dBackground = -1;
    double dPainted = -1;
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

// The header band, the panel below the buttons and the footer strip: colours
// that neither an unpainted window nor the dialog's grey would show.
std::vector<Probe> BackgroundProbes()
{
    std::vector<Probe> probes;
    ResourceBitmap background(IDB_BACKGROUND);
    if (!background.IsLoaded())
        return probes;
    const POINT points[] = {{400, 40}, {780, 10}, {60, 450}, {700, 555}, {300, 555}};
    for (const POINT& pt : points)
        probes.push_back(Probe{pt, {background.Pixel(pt.x, pt.y)}});
    return probes;
}

// Each button's face: frame 0, or frame 3 for the one with the focus, or
// frame 1 should the pointer be over it.
std::vector<Probe> FaceProbes()
{
    std::vector<Probe> probes;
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

bool Shows(HDC hScreen, POINT origin, const std::vector<Probe>& probes)
{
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

// The steps of one start, until the window is painted or the time-out. The
// process is ended afterwards.
Timeline StartOnce(const Program& program)
{
    std::string strDir = program.strPath;
    const size_t nSlash = strDir.find_last_of("\\/");
    strDir = nSlash == std::string::npos ? std::string(".") : strDir.substr(0, nSlash);
    std::string strCommand = "\"" + program.strPath + "\"";

    HDC hScreen = GetDC(nullptr);
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi = {};
    Timeline t;
    Stopwatch sw;
    if (CreateProcessA(program.strPath.c_str(), &strCommand[0], nullptr, nullptr, FALSE, 0, nullptr,
                       strDir.c_str(), &si, &pi)) {
        while (sw.ElapsedUs() < START_TIMEOUT_US) {
            HWND hWnd = FindWindowA(nullptr, program.pszTitle);
            const double dNow = sw.ElapsedUs();
            if (hWnd && t.dMade < 0)
                t.dMade = dNow;
            if (hWnd && IsWindowVisible(hWnd)) {
                if (t.dShown < 0)
                    t.dShown = dNow;
                POINT origin = {0, 0};
                ClientToScreen(hWnd, &origin);
                if (Shows(hScreen, origin, program.background)) {
                    if (t.dBackground < 0)
                        t.dBackground = dNow;
                    if (Shows(hScreen, origin, program.faces)) {
                        t.dPainted = dNow;
                        break;
                    }
                }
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
    return t;
}

// The medians of the starts of one program: the whole start and its steps.
struct StartTimes
{
    std::vector<double> painted, made, shown, background, faces;
    int nFailed = 0;

    void Add(const Timeline& t)
    {
        if (t.dPainted < 0) {
            ++nFailed;
            return;
        }
        painted.push_back(t.dPainted);
        made.push_back(t.dMade);
        shown.push_back(t.dShown - t.dMade);
        background.push_back(t.dBackground - t.dShown);
        faces.push_back(t.dPainted - t.dBackground);
    }
};

std::vector<BenchRow> RunStartup(const BenchOptions& options)
{
    if (options.strVelmora.empty() || options.strFloor.empty() || options.strMinDialog.empty()) {
        fprintf(stderr, "bench: start-up needs --velmora, --floor and --min-dialog\n");
        return {};
    }
    const Program programs[3] = {
        {options.strVelmora, LAUNCHER_TITLE, BackgroundProbes(), FaceProbes()},
        {options.strFloor, LAUNCHER_TITLE, BackgroundProbes(), FaceProbes()},
        {options.strMinDialog, MIN_DIALOG_TITLE, MinDialogProbes(), {}},
    };
    if (programs[0].background.empty() || programs[0].faces.size() != 8) {
        fprintf(stderr, "bench: no artwork in this program to check Velmora's window against\n");
        return {};
    }

    // One start of each first, not counted: the first start of a program in
    // the prefix loads what later starts find in the cache.
    for (const Program& program : programs)
        StartOnce(program);
    const int nStarts = options.bQuick ? 3 : options.nStarts;
    StartTimes times[3];
    for (int i = 0; i < nStarts; ++i) {
        // Each round in another order, so that none always follows the same one.
        for (int k = 0; k < 3; ++k) {
            const int n = (k + i) % 3;
            times[n].Add(StartOnce(programs[n]));
        }
    }
    const StartTimes& launcher = times[0];
    const StartTimes& floor = times[1];
    const StartTimes& dialog = times[2];

    std::vector<BenchRow> rows;
    char szSize[96];
    snprintf(szSize, sizeof szSize, "%d starts each%s", nStarts,
             launcher.nFailed + floor.nFailed + dialog.nFailed ? ", some never painted" : "");
    rows.push_back(RatioRow("start to window painted, Velmora / floor", szSize, Median(launcher.painted),
                            Median(floor.painted), 1.10));
    if (launcher.nFailed || floor.nFailed)
        rows.back().verdict = VERDICT_MISSED;
    rows.push_back(CompareRow("start to window painted, floor / minimal dialog", szSize,
                              Median(floor.painted), Median(dialog.painted)));
    rows.push_back(CompareRow("start to window painted, Velmora / minimal dialog", szSize,
                              Median(launcher.painted), Median(dialog.painted)));
    // The steps, Velmora against its floor.
    const struct { const char* pszName; std::vector<double> StartTimes::*pTimes; } steps[] = {
        {"  step: start to window made, Velmora / floor", &StartTimes::made},
        {"  step: made to shown, Velmora / floor", &StartTimes::shown},
        {"  step: shown to background seen, Velmora / floor", &StartTimes::background},
        {"  step: background to buttons seen, Velmora / floor", &StartTimes::faces},
    };
    for (const auto& step : steps)
        rows.push_back(CompareRow(step.pszName, szSize, Median(launcher.*step.pTimes), Median(floor.*step.pTimes)));
    // And the floor's against the minimal dialog's, which has no buttons: what
    // each step costs the platform.
    for (const auto& step : steps) {
        if (step.pTimes == &StartTimes::faces)
            continue;
        std::string strName = step.pszName;
        strName.replace(strName.find("Velmora / floor"), 15, "floor / minimal dialog");
        rows.push_back(CompareRow(strName, szSize, Median(floor.*step.pTimes), Median(dialog.*step.pTimes)));
    }
    return rows;
}

const BenchGroupRegistrar registrar(40, "startup", RunStartup);

}  // namespace
