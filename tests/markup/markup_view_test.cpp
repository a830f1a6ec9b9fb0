// MarkupView end to end: the real program started on a markup file, its
// window read back from the display, and a click with the real pointer on
// an APP:close link.
#include "tests/markup/markup_test_util.h"

#include <string.h>

namespace {

struct Viewer
{
    PROCESS_INFORMATION pi = {};
    HWND hWnd = nullptr;
    POINT client = {};   // client origin on the screen
    RECT rcClient = {};

    ~Viewer()
    {
        if (pi.hProcess) {
            if (WaitForSingleObject(pi.hProcess, 0) == WAIT_TIMEOUT)
                TerminateProcess(pi.hProcess, 1);
            CloseHandle(pi.hProcess);
            CloseHandle(pi.hThread);
        }
    }

    // Starts the viewer on the file and waits for its window to show the
    // colour crExpect somewhere in its client area.
    bool Start(const std::string& strFile, const char* pszTitle, COLORREF crExpect)
    {
#ifdef MARKUP_VIEW_EXE
        std::string strExe = NativePath(MARKUP_VIEW_EXE);
#else
        std::string strExe;
#endif
        if (strExe.empty())
            return false;
        std::string strCommand = "\"" + strExe + "\" \"" + strFile + "\"";
        STARTUPINFOA si = {};
        si.cb = sizeof(si);
        if (!CreateProcessA(strExe.c_str(), &strCommand[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
            return false;
        DWORD dwStart = GetTickCount();
        while (GetTickCount() - dwStart < 15000) {
            if (!hWnd)
                hWnd = FindWindowA(nullptr, pszTitle);
            if (hWnd) {
                GetClientRect(hWnd, &rcClient);
                client = POINT{ 0, 0 };
                ClientToScreen(hWnd, &client);
                if (Capture().Count(crExpect) > 0)
                    return true;
            }
            FwPump(100);
        }
        return false;
    }

    Image Capture() const { return CaptureScreen(client.x, client.y, rcClient.right, rcClient.bottom); }
};

} // namespace

TEST(MarkupViewEndToEnd, ShowsTheFileAndAnAppCloseLinkClosesIt)
{
    std::string strFolder = MakeTempFolder("view");
    std::string strFile = strFolder + "\\页面.txt";
    ASSERT_TRUE(testfiles::WriteBytes(strFile, "<FONT COLOR=\"red\">RED TEXT</FONT><BR><A HREF=\"APP:close\">close</A> here"));
    Viewer viewer;
    ASSERT_TRUE(viewer.Start(strFile, "MarkupView - 页面.txt", RGB(255, 0, 0)));

    LOGFONTA lf = TestFont();
    SIZE red = MeasureText(lf, "RED TEXT");
    int h = red.cy;
    COLORREF crBack = GetSysColor(COLOR_WINDOW);
    Image image = viewer.Capture();
    // Red only in the cell of the first run; the link line drawn in the text colour.
    EXPECT_GT(image.Count(RGB(255, 0, 0), 0, 0, red.cx, h), 20);
    EXPECT_EQ(image.Count(RGB(255, 0, 0)), image.Count(RGB(255, 0, 0), 0, 0, red.cx, h));
    EXPECT_GT(image.Count(GetSysColor(COLOR_WINDOWTEXT), 0, h, MeasureText(lf, "close here").cx, 2 * h), 20);
    // Below the text the label's background fills the whole client area.
    EXPECT_EQ(0, image.CountOther(crBack, 0, 2 * h, image.nWidth, image.nHeight));

    // A click next to the link does nothing; on it, the window closes.
    SetForegroundWindow(viewer.hWnd);
    int xClose = MeasureText(lf, "close").cx;
    MovePointer(viewer.client.x + xClose + MeasureText(lf, " he").cx, viewer.client.y + h + h / 2);
    ClickPointer();
    EXPECT_EQ(static_cast<DWORD>(WAIT_TIMEOUT), WaitForSingleObject(viewer.pi.hProcess, 500));
    MovePointer(viewer.client.x + xClose / 2, viewer.client.y + h + h / 2);
    ClickPointer();
    ASSERT_EQ(static_cast<DWORD>(WAIT_OBJECT_0), WaitForSingleObject(viewer.pi.hProcess, 10000));
    DWORD dwExit = 1;
    GetExitCodeProcess(viewer.pi.hProcess, &dwExit);
    EXPECT_EQ(0u, dwExit);
}

TEST(MarkupViewEndToEnd, TheSampleFileShowsItsColours)
{
    Viewer viewer;
    ASSERT_TRUE(viewer.Start(NativePath(MARKUP_SAMPLE_FILE), "MarkupView - sample.txt", RGB(255, 255, 0)));
    Image image = viewer.Capture();
    EXPECT_GT(image.Count(RGB(255, 0, 0)), 20);          // COLOR="red"
    EXPECT_GT(image.Count(RGB(0x1E, 0x90, 0xFF)), 20);   // COLOR="#1E90FF"
    EXPECT_GT(image.Count(RGB(0, 0, 255)), 20);          // the two links
    PostMessageA(viewer.hWnd, WM_CLOSE, 0, 0);
    EXPECT_EQ(static_cast<DWORD>(WAIT_OBJECT_0), WaitForSingleObject(viewer.pi.hProcess, 10000));
}

TEST(MarkupViewEndToEnd, AFileThatCannotBeReadIsReportedAndNothingElseOpens)
{
#ifdef MARKUP_VIEW_EXE
    std::string strExe = NativePath(MARKUP_VIEW_EXE);
#else
    std::string strExe;
#endif
    ASSERT_FALSE(strExe.empty());
    std::string strCommand = "\"" + strExe + "\" \"Z:\\no_such_folder_markup\\missing.txt\"";
    STARTUPINFOA si = {};
    si.cb = sizeof(si);
    PROCESS_INFORMATION pi = {};
    ASSERT_TRUE(CreateProcessA(strExe.c_str(), &strCommand[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
    HWND hBox = nullptr;
    for (DWORD dwStart = GetTickCount(); !hBox && GetTickCount() - dwStart < 15000; FwPump(100))
        hBox = FindWindowA("#32770", "MarkupView");
    ASSERT_NE(nullptr, hBox);
    char szText[512] = {};
    GetWindowTextA(GetDlgItem(hBox, 0xFFFF), szText, sizeof(szText));
    EXPECT_STREQ("Cannot read Z:\\no_such_folder_markup\\missing.txt", szText);
    PostMessageA(hBox, WM_COMMAND, IDOK, 0);
    EXPECT_EQ(static_cast<DWORD>(WAIT_OBJECT_0), WaitForSingleObject(pi.hProcess, 10000));
    DWORD dwExit = 0;
    GetExitCodeProcess(pi.hProcess, &dwExit);
    EXPECT_EQ(1u, dwExit);
    if (WaitForSingleObject(pi.hProcess, 0) == WAIT_TIMEOUT)
        TerminateProcess(pi.hProcess, 1);
    CloseHandle(pi.hProcess);
    CloseHandle(pi.hThread);
}
