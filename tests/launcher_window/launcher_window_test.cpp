// The launcher window in-process: what only its own process can see. The
// background composition read back pixel by pixel from memory contexts,
// the icons, the tool table read at start, the minimised paint, the masked
// About command and the help route to the main window.
#include "app/launcher_app.h"
#include "launcher/launcher_dialog.h"
#include "res/resource.h"
#include "tests/support/program_text.h"
#include "tests/support/test_files.h"
#include "tests/support/fw_test_support.h"
#include "tests/support/top_down_dib.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

const char kAboutTitle[] = "关于 Kestrin移动存储安全程序";
const int kImageWidth = 796;
const int kImageHeight = 568;

// The launcher with its handlers in reach, and a record of what reaches
// WinHelp and WM_ICONERASEBKGND.
class ProbeLauncher : public LauncherDialog
{
public:
    ProbeLauncher() = default;
    explicit ProbeLauncher(const ProgramFolders& folders) : LauncherDialog(folders) {}
    using LauncherDialog::OnEraseBkgnd;

    void WinHelp(DWORD_PTR dwData, UINT nCmd) override
    {
        m_helpCalls.push_back(nCmd);
        LauncherDialog::WinHelp(dwData, nCmd);
    }

    std::vector<UINT> m_helpCalls;
    std::vector<HWND> m_iconErase;  // the window of each context given

protected:
    LRESULT OnIconEraseBkgnd(WPARAM wParam, LPARAM)
    {
        m_iconErase.push_back(::WindowFromDC(reinterpret_cast<HDC>(wParam)));
        return Default();
    }

    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(ProbeLauncher, LauncherDialog)
    ON_MESSAGE(WM_ICONERASEBKGND, OnIconEraseBkgnd)
END_MESSAGE_MAP()

// Runs body on the window's thread once its modal loop is running, then
// ends the dialog. The window is the main window meanwhile, as in the
// program, so dialogs it opens are owned by it.
std::function<void()> g_body;
ProbeLauncher* g_pDialog = nullptr;

void CALLBACK RunBody(HWND, UINT, UINT_PTR idEvent, DWORD)
{
    ::KillTimer(nullptr, idEvent);
    g_body();
    g_pDialog->EndDialog(IDCANCEL);
}

INT_PTR RunInside(ProbeLauncher& dlg, std::function<void()> body)
{
    CWnd* pSavedMain = theApp.m_pMainWnd;
    theApp.m_pMainWnd = &dlg;
    g_body = std::move(body);
    g_pDialog = &dlg;
    ::SetTimer(nullptr, 0, 10, &RunBody);
    INT_PTR nResult = dlg.DoModal();
    theApp.m_pMainWnd = pSavedMain;
    g_body = nullptr;
    g_pDialog = nullptr;
    return nResult;
}

// A memory context over a 32-bit top-down section, filled with one colour.
using Canvas = TopDownDib;

CRect ClientRectOf(HWND hWnd)
{
    CRect rc;
    ::GetClientRect(hWnd, &rc);
    return rc;
}

TEST(LauncherBackground, ComposesImageTopLeftCoversOnlyTheClientAreaAndLeaksNothing)
{
    HBITMAP hImage = ::LoadBitmapA(::GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDB_BACKGROUND));
    ASSERT_NE(hImage, nullptr);
    const std::vector<DWORD> image = TopDown32Pixels(hImage, kImageWidth, kImageHeight);
    ::DeleteObject(hImage);
    ASSERT_FALSE(image.empty());

    ProbeLauncher dlg;
    RunInside(dlg, [&] {
        // A client area larger than the image on both sides.
        dlg.SetWindowPos(nullptr, 0, 0, 1000, 760, SWP_NOMOVE | SWP_NOZORDER);
        const CRect rcClient = ClientRectOf(dlg);
        ASSERT_GT(rcClient.Width(), kImageWidth);
        ASSERT_GT(rcClient.Height(), kImageHeight);

        const DWORD kUntouched = 0x123456;
        Canvas canvas(rcClient.Width() + 40, rcClient.Height() + 30, kUntouched);
        ASSERT_TRUE(canvas.Ready());
        EXPECT_TRUE(dlg.OnEraseBkgnd(CDC::FromHandle(canvas.Dc())));

        int nWrongImage = 0, nWrongOutside = 0, nWrongUncovered = 0;
        for (int y = 0; y < canvas.Height(); ++y) {
            for (int x = 0; x < canvas.Width(); ++x) {
                const DWORD cr = canvas.Pixel(x, y);
                if (x < kImageWidth && y < kImageHeight)
                    nWrongImage += cr != (image[y * kImageWidth + x] & 0xFFFFFF);
                else if (x >= rcClient.Width() || y >= rcClient.Height())
                    nWrongOutside += cr != kUntouched;
                else  // the image's edge beside it: its last column, its last row, its corner
                    nWrongUncovered += cr != (image[(y < kImageHeight ? y : kImageHeight - 1) * kImageWidth +
                                                    (x < kImageWidth ? x : kImageWidth - 1)] & 0xFFFFFF);
            }
        }
        EXPECT_EQ(nWrongImage, 0) << "pixels of the image not copied unscaled at 0,0";
        EXPECT_EQ(nWrongOutside, 0) << "pixels beyond the client area touched";
        EXPECT_EQ(nWrongUncovered, 0) << "client area beyond the image not in the colour of the image's edge";

        // Every DC and bitmap of the composition goes with the call.
        Canvas small(200, 200, 0);
        dlg.OnEraseBkgnd(CDC::FromHandle(small.Dc()));
        const int nBefore = FwCountGdiObjects();
        for (int i = 0; i < 20; ++i)
            dlg.OnEraseBkgnd(CDC::FromHandle(small.Dc()));
        EXPECT_EQ(FwCountGdiObjects(), nBefore);
    });
}

TEST(LauncherBackground, WithoutTheImageReportsErasedAndDrawsNothing)
{
    ProbeLauncher dlg;
    RunInside(dlg, [&] {
        ASSERT_TRUE(dlg.m_bmpBackground.DeleteObject());
        Canvas canvas(300, 200, 0xABCDEF);
        ASSERT_TRUE(canvas.Ready());
        EXPECT_TRUE(dlg.OnEraseBkgnd(CDC::FromHandle(canvas.Dc())));
        int nTouched = 0;
        for (int y = 0; y < canvas.Height(); ++y)
            for (int x = 0; x < canvas.Width(); ++x)
                nTouched += canvas.Pixel(x, y) != 0xABCDEF;
        EXPECT_EQ(nTouched, 0);
    });
}

TEST(LauncherWindowSetUp, IconsAreTheAppIconAndTheLabelStaysHidden)
{
    ProbeLauncher dlg;
    ASSERT_NE(dlg.m_hAppIcon, nullptr);
    RunInside(dlg, [&] {
        EXPECT_EQ(dlg.SendMessage(WM_GETICON, ICON_BIG), reinterpret_cast<LRESULT>(dlg.m_hAppIcon));
        EXPECT_EQ(dlg.SendMessage(WM_GETICON, ICON_SMALL), reinterpret_cast<LRESULT>(dlg.m_hAppIcon));
        EXPECT_EQ(dlg.SendMessage(WM_QUERYDRAGICON), reinterpret_cast<LRESULT>(dlg.m_hAppIcon));

        // The markup label's control stays hidden.
        HWND hLabel = ::GetDlgItem(dlg, IDC_MARKUP);
        ASSERT_NE(hLabel, nullptr);
        EXPECT_FALSE(::IsWindowVisible(hLabel));
    });
}

// The tool table is read at the end of the initialisation, from the program
// directory the application derived.
TEST(LauncherWindowSetUp, ReadsTheToolTableFromTheProgramDirectory)
{
    WCHAR szTemp[MAX_PATH + 1] = {};
    ::GetTempPathW(MAX_PATH, szTemp);
    const std::string dir = Gbk(szTemp) + "lw_table";
    const std::string folder = dir + "\\驱动和软件";
    const std::string ini = folder + "\\setup.ini";
    // A stick's setup.ini, saved in GBK.
    ASSERT_TRUE(testfiles::WriteBytes(ini, "[Tools_1]\r\nPath=a\\one.exe\r\n"
                                           "[Tools_8]\r\nDefaultPath=eight.exe\r\nDescription=八\r\n"));

    ProbeLauncher dlg(ProgramFolders{ dir.c_str(), "C:", CString() });
    RunInside(dlg, [] {});
    testfiles::RemoveTree(dir);

    EXPECT_STREQ(dlg.m_strToolPath[0], "a\\one.exe");
    EXPECT_STREQ(dlg.m_strToolDefaultPath[7], "eight.exe");
    EXPECT_STREQ(dlg.m_strToolDescription[7], "八");
    for (int k = 1; k < TOOL_COUNT - 1; ++k) {
        EXPECT_TRUE(dlg.m_strToolPath[k].IsEmpty()) << k;
        EXPECT_TRUE(dlg.m_strToolDefaultPath[k].IsEmpty()) << k;
    }
}

// What the About box looked like while it was open, then closed with OK.
HWND g_hAbout = nullptr;
bool g_bLauncherDisabled = false;

void CALLBACK AnswerAbout(HWND, UINT, UINT_PTR idEvent, DWORD)
{
    ::KillTimer(nullptr, idEvent);
    g_hAbout = ::FindWindowW(L"#32770", Wide(kAboutTitle).c_str());
    g_bLauncherDisabled = !::IsWindowEnabled(*g_pDialog);
    if (g_hAbout)
        ::SendMessageA(g_hAbout, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                       reinterpret_cast<LPARAM>(::GetDlgItem(g_hAbout, IDOK)));
}

// Windows keeps the low four bits of a system command for itself: the
// About entry's command arrives with any of them set.
TEST(LauncherSystemCommand, AboutCommandWithLowBitsOpensTheModalAboutBoxEachTime)
{
    ProbeLauncher dlg;
    RunInside(dlg, [&] {
        for (WPARAM nCommand : { WPARAM(IDM_ABOUTBOX), WPARAM(IDM_ABOUTBOX | 0x3) }) {
            SCOPED_TRACE(nCommand);
            g_hAbout = nullptr;
            g_bLauncherDisabled = false;
            ::SetTimer(nullptr, 0, 20, &AnswerAbout);
            // Returns once the box is closed.
            dlg.SendMessage(WM_SYSCOMMAND, nCommand, 0);
            EXPECT_NE(g_hAbout, nullptr) << "no About box";
            EXPECT_TRUE(g_bLauncherDisabled) << "About box not modal to the launcher";
            EXPECT_FALSE(::IsWindow(g_hAbout));
            EXPECT_TRUE(::IsWindowEnabled(dlg));
            EXPECT_TRUE(::IsWindowVisible(dlg));
        }
    });
}

// The character set the font mapper gave each text of the About box, and the text.
std::vector<int> g_aboutCharsets;
std::vector<std::string> g_aboutTexts;

void CALLBACK InspectAboutFonts(HWND, UINT, UINT_PTR idEvent, DWORD)
{
    ::KillTimer(nullptr, idEvent);
    HWND hAbout = ::FindWindowW(L"#32770", Wide(kAboutTitle).c_str());
    if (!hAbout)
        return;
    HDC hDC = ::GetDC(hAbout);
    for (HWND hChild = ::GetWindow(hAbout, GW_CHILD); hChild; hChild = ::GetWindow(hChild, GW_HWNDNEXT)) {
        WCHAR wsz[64] = {};
        WCHAR wszClass[16] = {};
        ::GetClassNameW(hChild, wszClass, 16);
        if (::GetWindowTextW(hChild, wsz, 64) == 0 || (::GetWindowLongW(hChild, GWL_STYLE) & SS_TYPEMASK) == SS_ICON)
            if (lstrcmpiW(wszClass, L"Static") == 0)
                continue;  // the icon
        g_aboutTexts.push_back(Gbk(wsz));
        HGDIOBJ hOld = ::SelectObject(hDC, reinterpret_cast<HGDIOBJ>(::SendMessageW(hChild, WM_GETFONT, 0, 0)));
        g_aboutCharsets.push_back(::GetTextCharset(hDC));
        ::SelectObject(hDC, hOld);
    }
    ::ReleaseDC(hAbout, hDC);
    ::SendMessageA(hAbout, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                   reinterpret_cast<LPARAM>(::GetDlgItem(hAbout, IDOK)));
}

// The template's 宋体 with the default character set is a Latin font off
// 936, which draws the Chinese texts as boxes: each text gets a font of
// code page 936's set on every machine (on 936 the default already is it).
TEST(AboutBox, EveryTextIsDrawnByAFontOfTheChineseCharacterSet)
{
    ProbeLauncher dlg;
    g_aboutCharsets.clear();
    g_aboutTexts.clear();
    RunInside(dlg, [&] {
        ::SetTimer(nullptr, 0, 20, &InspectAboutFonts);
        dlg.SendMessage(WM_SYSCOMMAND, IDM_ABOUTBOX, 0);  // returns once the box is closed
    });
    ASSERT_GE(g_aboutCharsets.size(), 5u) << "the four lines and OK";
    for (size_t i = 0; i < g_aboutCharsets.size(); ++i)
        EXPECT_EQ(g_aboutCharsets[i], GB2312_CHARSET) << g_aboutTexts[i] << " on code page " << ::GetACP();
}

// The launcher's own font, which its controls and its label are given: on a
// 936 machine exactly the template's (宋体, 9 points, the default set);
// off 936 the same face with code page 936's set, so that its Chinese texts
// are not drawn as boxes.
TEST(LauncherWindowFont, IsTheTemplatesFontOn936AndItsFaceInTheChineseSetElsewhere)
{
    ProbeLauncher dlg;
    LOGFONTW lfOk = {};
    LOGFONTW lfLabel = {};
    int nLogPixels = 0;
    RunInside(dlg, [&] {
        ::GetObjectW(reinterpret_cast<HGDIOBJ>(::SendMessageW(::GetDlgItem(dlg, IDOK), WM_GETFONT, 0, 0)),
                     sizeof(lfOk), &lfOk);
        ::GetObjectW(reinterpret_cast<HGDIOBJ>(::SendMessageW(::GetDlgItem(dlg, IDC_MARKUP), WM_GETFONT, 0, 0)),
                     sizeof(lfLabel), &lfLabel);
        HDC hDC = ::GetDC(dlg);
        nLogPixels = ::GetDeviceCaps(hDC, LOGPIXELSY);
        ::ReleaseDC(dlg, hDC);
    });
    for (const LOGFONTW& lf : { lfOk, lfLabel }) {
        EXPECT_STREQ(L"宋体", lf.lfFaceName);
        EXPECT_EQ(-::MulDiv(9, nLogPixels, 72), lf.lfHeight);
        EXPECT_EQ(::GetACP() == 936 ? DEFAULT_CHARSET : GB2312_CHARSET, lf.lfCharSet)
            << "on code page " << ::GetACP();
    }
}

// F1 and the help command reach the main window's WinHelp through the
// application's command map (the launcher's own WinHelp then does nothing).
TEST(LauncherHelp, HelpCommandAndF1ReachTheMainWindowsWinHelp)
{
    ProbeLauncher dlg;
    RunInside(dlg, [&] {
        dlg.SendMessage(WM_COMMAND, ID_HELP, 0);
        ASSERT_EQ(dlg.m_helpCalls.size(), 1u);
        EXPECT_EQ(dlg.m_helpCalls[0], static_cast<UINT>(HELP_FINDER));

        HELPINFO info = {};
        info.cbSize = sizeof(info);
        info.iContextType = HELPINFO_WINDOW;
        info.hItemHandle = ::GetDlgItem(dlg, IDC_TOOL1);
        dlg.SendMessage(WM_HELP, 0, reinterpret_cast<LPARAM>(&info));
        EXPECT_EQ(dlg.m_helpCalls.size(), 2u);
        EXPECT_TRUE(::IsWindowVisible(dlg));
    });
}

// Minimised, the window draws its icon over the icon background it asks
// for with the paint context; shown normally, it asks for none.
TEST(LauncherPaint, MinimisedPaintErasesTheIconBackgroundWithThePaintContext)
{
    ProbeLauncher dlg;
    RunInside(dlg, [&] {
        dlg.SendMessage(WM_PAINT);
        EXPECT_TRUE(dlg.m_iconErase.empty());

        dlg.ShowWindow(SW_MINIMIZE);
        ASSERT_TRUE(dlg.IsIconic());
        dlg.m_iconErase.clear();
        dlg.SendMessage(WM_PAINT);
        ASSERT_EQ(dlg.m_iconErase.size(), 1u);
        EXPECT_EQ(dlg.m_iconErase[0], dlg.GetSafeHwnd());
        dlg.ShowWindow(SW_RESTORE);
    });
}

} // namespace
