// The launcher window's system menu, which another process cannot read: the
// window runs modally in this process's main thread while a second thread
// reads the menu and chooses its items with the pointer, as a user would.
#include "app/launcher_app.h"
#include "tests/support/program_text.h"
#include "launcher/launcher_dialog.h"
#include "tests/support/e2e_user.h"
#include "tests/support/test_bed.h"
#include "tests/support/thread.h"

#include <gtest/gtest.h>

#include <stdio.h>
#include <string.h>

#include <functional>

namespace {

const char kTitle[] = "Kestrin 移动存储安全程序";
const char kAboutTitle[] = "关于 Kestrin移动存储安全程序";
const char kAboutEntry[] = "关于 Kestrin移动存储安全程序(&A)...";
const UINT kAboutCommand = 0x0010;
const UINT kWineAbout = 0xF141;  // Wine's own entry in every system menu

int PositionOf(HMENU hMenu, UINT nID)
{
    for (int i = 0, n = ::GetMenuItemCount(hMenu); i < n; ++i)
        if (::GetMenuItemID(hMenu, i) == nID)
            return i;
    return -1;
}

bool IsSeparator(HMENU hMenu, int nPos)
{
    MENUITEMINFOA info = {};
    info.cbSize = sizeof(info);
    info.fMask = MIIM_FTYPE;
    return ::GetMenuItemInfoA(hMenu, nPos, TRUE, &info) && (info.fType & MFT_SEPARATOR);
}

std::string ItemText(HMENU hMenu, int nPos)
{
    WCHAR sz[256] = {};
    ::GetMenuStringW(hMenu, nPos, sz, 256, MF_BYPOSITION);
    return Gbk(sz);
}

// Every visible dialog-class window of this process but hWnd.
std::vector<HWND> OtherDialogs(HWND hWnd)
{
    std::vector<HWND> dialogs;
    for (HWND h : e2e::VisibleTopWindows()) {
        DWORD pid = 0;
        ::GetWindowThreadProcessId(h, &pid);
        char szClass[16] = {};
        ::GetClassNameA(h, szClass, sizeof(szClass));
        if (h != hWnd && pid == ::GetCurrentProcessId() && strcmp(szClass, "#32770") == 0)
            dialogs.push_back(h);
    }
    return dialogs;
}

// Whether a popup menu of this process is on the screen.
bool MenuShown()
{
    for (HWND h : e2e::VisibleTopWindows()) {
        DWORD pid = 0;
        ::GetWindowThreadProcessId(h, &pid);
        char szClass[16] = {};
        ::GetClassNameA(h, szClass, sizeof(szClass));
        if (pid == ::GetCurrentProcessId() && strcmp(szClass, "#32768") == 0)
            return true;
    }
    return false;
}

// Ends the launcher window and whatever it has open, so that its modal
// loop returns whatever state a failed step left behind.
bool CloseEverything(HWND hWnd)
{
    for (int attempt = 0; attempt < 5 && ::IsWindow(hWnd); ++attempt) {
        for (HWND hBox : OtherDialogs(hWnd)) {
            if (e2e::WindowText(hBox) == "提示")
                e2e::AnswerDialog(e2e::DescribeDialog(hBox), IDYES, 2000);
            else
                ::PostMessageA(hBox, WM_CLOSE, 0, 0);
        }
        e2e::WaitFor([&] { return OtherDialogs(hWnd).empty() && ::IsWindowEnabled(hWnd); }, 1000);
        if (OtherDialogs(hWnd).empty() && ::IsWindowEnabled(hWnd)) {
            ::PostMessageA(hWnd, WM_CANCELMODE, 0, 0);
            ::PostMessageA(hWnd, WM_COMMAND, IDCANCEL, 0);
            e2e::DialogSeen box = e2e::WaitForDialog(::GetCurrentProcessId(), "提示", 2000);
            if (box.hWnd)
                e2e::AnswerDialog(box, IDYES, 2000);
        }
        e2e::WaitFor([&] { return !::IsWindow(hWnd); }, 1000);
    }
    return !::IsWindow(hWnd);
}

class LauncherSystemMenu : public ::testing::Test
{
protected:
    // Runs the launcher window here until it ends, with user() acting on it
    // from a second thread. Whatever user() leaves open is closed after it.
    INT_PTR RunWithUser(const std::function<void(HWND)>& user)
    {
        LauncherDialog dlg;
        theApp.m_pMainWnd = &dlg;
        TestThread thread([&] {
            HWND hWnd = e2e::WaitForTopWindow(::GetCurrentProcessId(), kTitle, 10000);
            if (!hWnd)
                return;
            user(hWnd);
            if (!CloseEverything(hWnd)) {
                // The modal loop would never return: fail loudly instead of hanging.
                fprintf(stderr, "the launcher window could not be closed\n");
                fflush(stderr);
                ::TerminateProcess(::GetCurrentProcess(), 3);
            }
        });
        INT_PTR nResult = dlg.DoModal();
        thread.Join();
        theApp.m_pMainWnd = nullptr;
        return nResult;
    }

    // Opens the system menu with a click on the window's icon in the
    // caption, and clicks item nPos.
    static bool ChooseFromSystemMenu(HWND hWnd, int nPos)
    {
        RECT rcWindow = e2e::WindowRect(hWnd);
        POINT icon = {};
        bool bFound = false;
        for (int y = rcWindow.top + 3; y < rcWindow.top + 30 && !bFound; y += 2)
            for (int x = rcWindow.left + 3; x < rcWindow.left + 40 && !bFound; x += 2)
                if (::SendMessageA(hWnd, WM_NCHITTEST, 0, MAKELPARAM(x, y)) == HTSYSMENU) {
                    icon = { x + 2, y + 2 };
                    bFound = true;
                }
        if (!bFound)
            return false;
        e2e::Click(icon);
        HMENU hMenu = ::GetSystemMenu(hWnd, FALSE);
        RECT rc = {};
        auto laidOut = [&] { return ::GetMenuItemRect(hWnd, hMenu, nPos, &rc) && rc.right > rc.left; };
        // The rectangle is known once the menu is laid out; the click is for
        // the menu on the screen.
        if (!e2e::WaitFor(laidOut, 3000) || !e2e::WaitFor(MenuShown, 3000))
            return false;
        e2e::Click(e2e::Centre(rc));
        return true;
    }
};

TEST_F(LauncherSystemMenu, EndsWithASeparatorAndTheAboutEntryThatOpensTheAboutBoxEachTime)
{
    INT_PTR nResult = RunWithUser([](HWND hWnd) {
        HMENU hMenu = ::GetSystemMenu(hWnd, FALSE);
        ASSERT_NE(hMenu, nullptr);
        int nAbout = PositionOf(hMenu, kAboutCommand);
        ASSERT_GE(nAbout, 1) << "no item with command 16";
        EXPECT_EQ(ItemText(hMenu, nAbout), kAboutEntry);
        EXPECT_TRUE(IsSeparator(hMenu, nAbout - 1)) << "a separator before the About entry";
        EXPECT_GE(PositionOf(hMenu, SC_CLOSE), 0) << "the standard items stay";
        // Only Wine's own entry may follow ours.
        for (int i = nAbout + 1; i < ::GetMenuItemCount(hMenu); ++i)
            EXPECT_TRUE(::GetMenuItemID(hMenu, i) == kWineAbout || IsSeparator(hMenu, i))
                << "item " << i << " \"" << ItemText(hMenu, i) << "\" after the About entry";
        int nCount = ::GetMenuItemCount(hMenu);

        std::vector<std::string> firstTexts;
        for (int opening = 0; opening < 2; ++opening) {
            SCOPED_TRACE(opening);
            ASSERT_TRUE(ChooseFromSystemMenu(hWnd, nAbout));
            e2e::DialogSeen about = e2e::WaitForDialog(::GetCurrentProcessId(), kAboutTitle, 5000);
            ASSERT_NE(about.hWnd, nullptr) << "no About box";
            EXPECT_EQ(about.hOwner, hWnd);
            EXPECT_FALSE(::IsWindowEnabled(hWnd));
            EXPECT_EQ(about.statics.size(), 4u);
            if (opening == 0)
                firstTexts = about.statics;
            EXPECT_EQ(about.statics, firstTexts);
            ASSERT_TRUE(e2e::AnswerDialog(about, IDOK));
            EXPECT_TRUE(e2e::WaitFor([&] { return ::IsWindowEnabled(hWnd) != FALSE; }, 2000));
            EXPECT_TRUE(::IsWindowVisible(hWnd));
        }
        EXPECT_EQ(::GetMenuItemCount(hMenu), nCount) << "opening the box changed the menu";
        EXPECT_EQ(PositionOf(hMenu, kAboutCommand), nAbout);
    });
    EXPECT_EQ(nResult, IDCANCEL);
}

TEST_F(LauncherSystemMenu, CloseInTheMenuAsksFirstAndNoKeepsTheWindow)
{
    bool bClosedByMenu = false;
    INT_PTR nResult = RunWithUser([&](HWND hWnd) {
        HMENU hMenu = ::GetSystemMenu(hWnd, FALSE);
        int nClose = PositionOf(hMenu, SC_CLOSE);
        ASSERT_GE(nClose, 0);
        for (int nAnswer : { IDNO, IDYES }) {
            SCOPED_TRACE(nAnswer);
            ASSERT_TRUE(ChooseFromSystemMenu(hWnd, nClose));
            e2e::DialogSeen box = e2e::WaitForDialog(::GetCurrentProcessId(), "提示", 5000);
            ASSERT_NE(box.hWnd, nullptr) << "closing did not ask";
            EXPECT_EQ(box.text, "是否退出Kestrin移动存储安全程序？");
            EXPECT_EQ(box.hOwner, hWnd);
            ASSERT_TRUE(e2e::AnswerDialog(box, nAnswer));
            if (nAnswer == IDNO) {
                // The box has gone and given the window back; once the
                // window's thread is back in its loop, No has had its effect.
                EXPECT_TRUE(e2e::WaitFor([&] { return ::IsWindowEnabled(hWnd) != FALSE; }, 2000));
                e2e::RoundTrip(hWnd);
                EXPECT_TRUE(::IsWindow(hWnd) && ::IsWindowVisible(hWnd)) << "No closed the window";
            }
        }
        bClosedByMenu = e2e::WaitFor([&] { return !::IsWindow(hWnd); }, 5000);
    });
    EXPECT_TRUE(bClosedByMenu) << "Yes did not end the window";
    EXPECT_EQ(nResult, IDCANCEL);
}


// What one static control of a dialog needs for its text with the font it
// was given, against what it has. The text is laid out as the control
// draws it (wrapped at its width unless it is a single line).
struct TextFit
{
    std::string text;
    std::string face;
    int nFontHeight = 0;
    SIZE needs = {};
    SIZE has = {};
    bool Fits() const { return needs.cx <= has.cx && needs.cy <= has.cy; }
};

TextFit MeasureStatic(HWND hStatic)
{
    TextFit fit;
    WCHAR szText[1024] = {};
    int n = ::GetWindowTextW(hStatic, szText, 1024);
    fit.text = Gbk(szText);
    RECT rc = {};
    ::GetClientRect(hStatic, &rc);
    fit.has = SIZE{ rc.right, rc.bottom };
    HDC hdc = ::GetDC(hStatic);
    HFONT hFont = reinterpret_cast<HFONT>(::SendMessageW(hStatic, WM_GETFONT, 0, 0));
    HGDIOBJ hOld = ::SelectObject(hdc, hFont ? static_cast<HGDIOBJ>(hFont) : ::GetStockObject(SYSTEM_FONT));
    WCHAR szFace[LF_FACESIZE] = {};
    ::GetTextFaceW(hdc, LF_FACESIZE, szFace);
    fit.face = Gbk(szFace);
    TEXTMETRICW tm = {};
    ::GetTextMetricsW(hdc, &tm);
    fit.nFontHeight = tm.tmHeight;
    const LONG style = ::GetWindowLongW(hStatic, GWL_STYLE);
    UINT format = DT_CALCRECT | DT_EXPANDTABS | ((style & SS_NOPREFIX) ? DT_NOPREFIX : 0);
    format |= (style & SS_TYPEMASK) == SS_LEFTNOWORDWRAP || (style & SS_TYPEMASK) == SS_SIMPLE ? DT_SINGLELINE
                                                                                               : DT_WORDBREAK;
    RECT need = { 0, 0, rc.right, 0 };
    ::DrawTextW(hdc, szText, n, &need, format);
    fit.needs = SIZE{ need.right, need.bottom };
    ::SelectObject(hdc, hOld);
    ::ReleaseDC(hStatic, hdc);
    return fit;
}

// The About box's texts fit their controls with the fonts this machine
// gives them: on a Chinese Windows the real SimSun, on another what its font
// mapper takes, in width and height. Under Wine 宋体 is another face, 16
// pixels tall where SimSun is 12 (and the controls, sized from the system
// font's units, are 14 tall off code page 936): there only the width is
// checked. Each text's measure, and what was checked, goes into the kit's
// report.
TEST_F(LauncherSystemMenu, AboutBoxTextsFitTheirControlsWithThisMachinesFonts)
{
    INT_PTR nResult = RunWithUser([](HWND hWnd) {
        HMENU hMenu = ::GetSystemMenu(hWnd, FALSE);
        ASSERT_NE(hMenu, nullptr);
        ASSERT_TRUE(ChooseFromSystemMenu(hWnd, PositionOf(hMenu, kAboutCommand)));
        e2e::DialogSeen about = e2e::WaitForDialog(::GetCurrentProcessId(), kAboutTitle, 5000);
        ASSERT_NE(about.hWnd, nullptr) << "no About box";
        int nTexts = 0;
        for (HWND hChild = ::GetWindow(about.hWnd, GW_CHILD); hChild; hChild = ::GetWindow(hChild, GW_HWNDNEXT)) {
            char szClass[16] = {};
            ::GetClassNameA(hChild, szClass, sizeof(szClass));
            const LONG type = ::GetWindowLongW(hChild, GWL_STYLE) & SS_TYPEMASK;
            if (_stricmp(szClass, "Static") != 0 || type == SS_ICON || type == SS_BITMAP ||
                ::GetWindowTextLengthW(hChild) == 0)
                continue;
            ++nTexts;
            const TextFit fit = MeasureStatic(hChild);
            const bool bWine = testbed::OnWine();
            printf("[   SEEN   ] About box: \"%s\" in %s, %d pixels tall: needs %ldx%ld, has %ldx%ld (%s checked)\n",
                   fit.text.c_str(), fit.face.c_str(), fit.nFontHeight, fit.needs.cx, fit.needs.cy, fit.has.cx,
                   fit.has.cy, bWine ? "the width, under Wine's substitute face," : "width and height");
            if (bWine)
                EXPECT_LE(fit.needs.cx, fit.has.cx) << "\"" << fit.text << "\" in " << fit.face << " needs "
                                                    << fit.needs.cx << " pixels, its control is " << fit.has.cx;
            else
                EXPECT_TRUE(fit.Fits()) << "\"" << fit.text << "\" in " << fit.face << " needs " << fit.needs.cx
                                        << "x" << fit.needs.cy << ", its control is " << fit.has.cx << "x"
                                        << fit.has.cy;
        }
        EXPECT_EQ(nTexts, 4) << "the About box's four texts";
        ASSERT_TRUE(e2e::AnswerDialog(about, IDOK));
    });
    EXPECT_EQ(nResult, IDCANCEL);
}

} // namespace
