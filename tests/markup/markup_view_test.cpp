// MarkupView end to end: the real program started on a markup file, its
// window read back from the display, and a click with the real pointer on
// an APP:close link.
#include "tests/markup/markup_test_util.h"
#include "tests/support/e2e_user.h"
#include "tests/support/system_dpi.h"

#include <algorithm>

#include <stddef.h>
#include <string.h>
#include <wchar.h>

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
            // Ended as if it had quit, so that a coverage build writes its counts.
            e2e::EndProcess(pi);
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
        std::wstring strCommand = Wide("\"" + strExe + "\" \"" + strFile + "\"");
        STARTUPINFOW si = {};
        si.cb = sizeof(si);
        if (!CreateProcessW(Wide(strExe).c_str(), &strCommand[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                            &si, &pi))
            return false;
        DWORD dwStart = GetTickCount();
        while (GetTickCount() - dwStart < 15000) {
            if (!hWnd)
                hWnd = FindWindowW(nullptr, Wide(pszTitle).c_str());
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

    // Gives the window a new outer size and waits until its client area is
    // laid out at that size and shows a picture the same for 300 ms.
    Image Resize(int cx, int cy)
    {
        RECT rc = {};
        GetWindowRect(hWnd, &rc);
        SetWindowPos(hWnd, nullptr, 0, 0, cx, cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        Image last;
        DWORD dwSame = GetTickCount();
        for (DWORD dwStart = GetTickCount(); GetTickCount() - dwStart < 5000; FwPump(50)) {
            GetClientRect(hWnd, &rcClient);
            Image now = Capture();
            if (!(now == last)) {
                last = now;
                dwSame = GetTickCount();
            } else if (GetTickCount() - dwSame >= 300) {
                break;
            }
        }
        return last;
    }
};

// A link whose target a copy of the marker tool opens, whose log then tells
// how often a click on the viewer's text reached it. Under Wine the target
// is a page that is no file, which the label hands to the .htm fall-back:
// for the object's lifetime .htm files open with the marker (the prefix's
// association, the test command's own, put back after). On a tester's
// Windows the association is the machine's and the user's, which a test
// killed by the runner's time limit would leave changed, and the viewer is
// another process, which no stand-in for HKEY_CLASSES_ROOT of this one
// reaches: there the target is the marker itself, which the shell starts.
class HtmOpensMarker
{
public:
    explicit HtmOpensMarker(const std::string& strFolder) : m_strMarker(strFolder + "\\htm_opener.exe")
    {
        m_bReady = CopyFileA(NativePath(MARKUP_MARKER_EXE).c_str(), m_strMarker.c_str(), FALSE) != FALSE;
        if (!testbed::OnWine())
            return;
        char szOld[MAX_PATH + 1] = {};
        LONG nSize = MAX_PATH;
        m_bHadOld = RegQueryValueA(HKEY_CLASSES_ROOT, ".htm", szOld, &nSize) == ERROR_SUCCESS;
        m_strOld = szOld;
        m_bChanged = true;
        m_bReady = m_bReady && RegSetValueA(HKEY_CLASSES_ROOT, ".htm", REG_SZ, TYPE, 0) == ERROR_SUCCESS &&
                   RegSetValueA(HKEY_CLASSES_ROOT, (std::string(TYPE) + "\\shell\\open\\command").c_str(),
                                REG_SZ, ("\"" + m_strMarker + "\" \"%1\"").c_str(), 0) == ERROR_SUCCESS;
    }
    ~HtmOpensMarker()
    {
        if (!m_bChanged)
            return;
        if (m_bHadOld)
            RegSetValueA(HKEY_CLASSES_ROOT, ".htm", REG_SZ, m_strOld.c_str(), 0);
        else
            RegDeleteKeyA(HKEY_CLASSES_ROOT, ".htm");
        const std::string strType = TYPE;
        for (const char* pszTail : { "\\shell\\open\\command", "\\shell\\open", "\\shell", "" })
            RegDeleteKeyA(HKEY_CLASSES_ROOT, (strType + pszTail).c_str());
    }
    HtmOpensMarker(const HtmOpensMarker&) = delete;
    HtmOpensMarker& operator=(const HtmOpensMarker&) = delete;
    bool Ready() const { return m_bReady; }
    // The link's target, and what the marker's command line holds once a click reached it.
    std::string Target() const { return m_bChanged ? std::string("doc.htm") : m_strMarker; }
    std::string Reached() const { return m_bChanged ? std::string("\"doc.htm\"") : std::string("htm_opener.exe"); }
    std::string Log() const { return testfiles::ReadBytes(m_strMarker + ".log"); }

private:
    static constexpr const char* TYPE = "VelmoraMarkupViewTest.htm";
    std::string m_strMarker;
    std::string m_strOld;
    bool m_bHadOld = false;
    bool m_bChanged = false;
    bool m_bReady = false;
};

// The viewer's text: 12 points at the DPI of the screen, which the viewer
// started now has as this test has (16 pixels at 96 DPI).
LOGFONTA ViewerFont() { return TestFont(-MulDiv(12, static_cast<int>(testbed::DpiNow()), 72)); }

} // namespace

TEST(MarkupViewEndToEnd, ShowsTheFileAndAnAppCloseLinkClosesIt)
{
    std::string strFolder = MakeTempFolder("view");
    std::string strFile = strFolder + "\\页面.txt";
    ASSERT_TRUE(testfiles::WriteBytes(strFile, "<FONT COLOR=\"red\">RED TEXT</FONT><BR><A HREF=\"APP:close\">close</A> here"));
    Viewer viewer;
    ASSERT_TRUE(viewer.Start(strFile, "MarkupView - 页面.txt", RGB(255, 0, 0)));

    LOGFONTA lf = ViewerFont();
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

TEST(MarkupViewEndToEnd, AnAppAboutLinkSaysWhatTheViewerIsAndKeepsItOpen)
{
    std::string strFolder = MakeTempFolder("view");
    std::string strFile = strFolder + "\\about.txt";
    ASSERT_TRUE(testfiles::WriteBytes(strFile, "<FONT COLOR=\"red\">RED</FONT><BR><A HREF=\"APP:about\">about</A>"));
    Viewer viewer;
    ASSERT_TRUE(viewer.Start(strFile, "MarkupView - about.txt", RGB(255, 0, 0)));

    LOGFONTA lf = ViewerFont();
    int h = MeasureText(lf, "RED").cy;
    SetForegroundWindow(viewer.hWnd);
    MovePointer(viewer.client.x + MeasureText(lf, "about").cx / 2, viewer.client.y + h + h / 2);
    ClickPointer();
    HWND hBox = nullptr;
    for (DWORD dwStart = GetTickCount(); !hBox && GetTickCount() - dwStart < 10000; FwPump(100))
        hBox = FindWindowW(L"#32770", L"MarkupView");
    ASSERT_NE(nullptr, hBox);
    EXPECT_EQ("MarkupView 在一个富文本标签里显示文本文件的标记。", e2e::WindowText(GetDlgItem(hBox, 0xFFFF)));
    PostMessageA(hBox, WM_COMMAND, IDOK, 0);
    for (DWORD dwStart = GetTickCount(); IsWindow(hBox) && GetTickCount() - dwStart < 10000;)
        FwPump(50);
    EXPECT_FALSE(IsWindow(hBox));
    EXPECT_EQ(static_cast<DWORD>(WAIT_TIMEOUT), WaitForSingleObject(viewer.pi.hProcess, 300));
    EXPECT_TRUE(IsWindow(viewer.hWnd));
}

TEST(MarkupViewEndToEnd, ANewSizeLaysTheFileOutAsAFreshLabelWould)
{
    // Tags left open at the end of the file: laid out again, the file must
    // look as it did at first, not as if they were open from its start.
    const char* const files[] = {
        "plain <B>bold <CENTER>centred",
        "a<HR>b<HR SIZE=6>c",
    };
    std::string strFolder = MakeTempFolder("relayout");
    MovePointer(5, 5);
    for (const char* pszFile : files) {
        SCOPED_TRACE(pszFile);
        std::string strFile = strFolder + "\\open.txt";
        ASSERT_TRUE(testfiles::WriteBytes(strFile, pszFile));
        Viewer viewer;
        ASSERT_TRUE(viewer.Start(strFile, "MarkupView - open.txt", GetSysColor(COLOR_WINDOWTEXT)));
        RECT rc = {};
        GetWindowRect(viewer.hWnd, &rc);
        Image first = viewer.Resize(rc.right - rc.left, rc.bottom - rc.top);
        viewer.Resize(rc.right - rc.left + 120, rc.bottom - rc.top + 40);
        Image again = viewer.Resize(rc.right - rc.left, rc.bottom - rc.top);
        EXPECT_GT(first.Count(GetSysColor(COLOR_WINDOWTEXT)), 20);
        EXPECT_TRUE(again == first);
        PostMessageA(viewer.hWnd, WM_CLOSE, 0, 0);
        EXPECT_EQ(static_cast<DWORD>(WAIT_OBJECT_0), WaitForSingleObject(viewer.pi.hProcess, 10000));
    }
}

TEST(MarkupViewEndToEnd, ALinkLeftOpenCoversNoEarlierTextAfterANewSize)
{
    std::string strFolder = MakeTempFolder("openlink");
    HtmOpensMarker opener(strFolder);
    ASSERT_TRUE(opener.Ready());
    std::string strFile = strFolder + "\\link.txt";
    ASSERT_TRUE(testfiles::WriteBytes(strFile, "plain words <A HREF=\"" + opener.Target() + "\">link"));
    Viewer viewer;
    ASSERT_TRUE(viewer.Start(strFile, "MarkupView - link.txt", GetSysColor(COLOR_WINDOWTEXT)));
    RECT rc = {};
    GetWindowRect(viewer.hWnd, &rc);
    viewer.Resize(rc.right - rc.left + 120, rc.bottom - rc.top);
    viewer.Resize(rc.right - rc.left, rc.bottom - rc.top);

    LOGFONTA lf = ViewerFont();
    const int h = MeasureText(lf, "x").cy;
    SetForegroundWindow(viewer.hWnd);
    // "plain words" is no link: a click there hands nothing to the fall-back.
    MovePointer(viewer.client.x + MeasureText(lf, "plain").cx / 2, viewer.client.y + h / 2);
    ClickPointer();
    // The link itself is one (under Wine doc.htm is no file, so the fall-back opens it).
    MovePointer(viewer.client.x + MeasureText(lf, "plain words li").cx, viewer.client.y + h / 2);
    ClickPointer();
    std::string strLog;
    for (DWORD dwStart = GetTickCount();
         strLog.find(opener.Reached()) == std::string::npos && GetTickCount() - dwStart < 8000; FwPump(100))
        strLog = opener.Log();
    ::Sleep(500);
    strLog = opener.Log();
    EXPECT_NE(std::string::npos, strLog.find(opener.Reached()))
        << strLog << (testbed::OnWine() ? "" : "\n(the link names the marker, which the shell starts: on Windows "
                                             "the .htm association is left alone)");
    EXPECT_EQ(1u, static_cast<size_t>(std::count(strLog.begin(), strLog.end(), '\n'))) << strLog;
    PostMessageA(viewer.hWnd, WM_CLOSE, 0, 0);
    EXPECT_EQ(static_cast<DWORD>(WAIT_OBJECT_0), WaitForSingleObject(viewer.pi.hProcess, 10000));
}

TEST(MarkupViewEndToEnd, LargeFilesOpenWithTheirWholeText)
{
    // From 32 KB on a window name is refused or cut at creation: the label
    // must hold every byte of the file all the same.
    std::string strFolder = MakeTempFolder("large");
    for (size_t nSize : { size_t(40) * 1024, size_t(70000), size_t(1024) * 1024 }) {
        SCOPED_TRACE(nSize);
        std::string strText = "<FONT COLOR=\"red\">RED TEXT</FONT> ";
        for (size_t n = 0; strText.size() < nSize; ++n)
            strText += (n % 12 == 11) ? "line<BR>" : "words ";
        strText.resize(nSize - 4);
        strText += " end";
        std::string strFile = strFolder + "\\large.txt";
        ASSERT_TRUE(testfiles::WriteBytes(strFile, strText));

        Viewer viewer;
        ASSERT_TRUE(viewer.Start(strFile, "MarkupView - large.txt", RGB(255, 0, 0)));
        HWND hLabel = FindWindowExW(viewer.hWnd, nullptr, L"Static", nullptr);
        ASSERT_NE(nullptr, hLabel);
        DWORD_PTR nLength = 0;
        ASSERT_TRUE(SendMessageTimeoutW(hLabel, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, 10000, &nLength));
        EXPECT_EQ(nSize, nLength);
        std::wstring strShown(nSize + 1, L'\0');
        DWORD_PTR nCopied = 0;
        SendMessageTimeoutW(hLabel, WM_GETTEXT, strShown.size(), reinterpret_cast<LPARAM>(&strShown[0]),
                            SMTO_ABORTIFHUNG, 10000, &nCopied);
        EXPECT_TRUE(Gbk(strShown.c_str(), static_cast<int>(nCopied)) == strText);
        PostMessageA(viewer.hWnd, WM_CLOSE, 0, 0);
        EXPECT_EQ(static_cast<DWORD>(WAIT_OBJECT_0), WaitForSingleObject(viewer.pi.hProcess, 10000));
    }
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

// The viewer's text is 12-point 宋体 and its window 40 by 30 em of it: 16
// pixels and 640 by 480 at 96 DPI, half as large again at 144 DPI, as the
// system's own text grows. The Chinese text is drawn, on every machine, in
// the font the viewer asks for (宋体 with the default set on 936, with code
// page 936's set off it), pixel for pixel.
TEST(MarkupViewEndToEnd, TextAndWindowAreInPointsAndTheChineseTextInItsChineseFont)
{
    std::string strFolder = MakeTempFolder("dpi");
    std::string strFile = strFolder + "\\dpi.txt";
    const char kChinese[] = "中文样本";
    ASSERT_TRUE(testfiles::WriteBytes(strFile, std::string("<FONT COLOR=\"red\">RED TEXT</FONT><BR>") + kChinese));
    MovePointer(5, 5);
    for (DWORD nDpiNow : testbed::DpisToCheck({ 96, 144 })) {
        const int nDpi = static_cast<int>(nDpiNow);
        SCOPED_TRACE(std::to_string(nDpi) + " DPI");
        testbed::DpiForNewPrograms dpi(nDpiNow);
        ASSERT_TRUE(dpi.Set());
        Viewer viewer;
        ASSERT_TRUE(viewer.Start(strFile, "MarkupView - dpi.txt", RGB(255, 0, 0)));
        RECT rc = {};
        GetWindowRect(viewer.hWnd, &rc);
        EXPECT_EQ(MulDiv(640, nDpi, 96), rc.right - rc.left);
        EXPECT_EQ(MulDiv(480, nDpi, 96), rc.bottom - rc.top);

        LOGFONTA lf = TestFont(-MulDiv(12, nDpi, 72));
        strcpy(lf.lfFaceName, "宋体");
        LOGFONTW lfWide = {};
        memcpy(&lfWide, &lf, offsetof(LOGFONTA, lfFaceName));
        wcscpy(lfWide.lfFaceName, L"宋体");
        lfWide.lfCharSet = GetACP() == 936 ? DEFAULT_CHARSET : GB2312_CHARSET;
        SIZE red = MeasureText(lf, "RED TEXT");
        Image image = viewer.Capture();
        RECT ink = {};
        for (int y = 0; y < red.cy && y < image.nHeight; ++y)
            for (int x = 0; x < image.nWidth; ++x)
                if (image.At(x, y) == RGB(255, 0, 0))
                    ink.right = std::max<LONG>(ink.right, x + 1), ink.bottom = std::max<LONG>(ink.bottom, y + 1);
        EXPECT_GT(ink.right, MeasureText(TestFont(), "RED TEXT").cx * (nDpi - 24) / 96) << "the text did not grow";
        EXPECT_LE(ink.right, red.cx);

        // The second line against 宋体 of that size drawn here with plain GDI.
        HFONT hFont = CreateFontIndirectW(&lfWide);
        const int cyLine = red.cy;
        Image expected = RenderReference(image.nWidth, cyLine, GetSysColor(COLOR_WINDOW), [&](HDC hDC) {
            HGDIOBJ hOld = SelectObject(hDC, hFont);
            SetBkMode(hDC, TRANSPARENT);
            SetTextColor(hDC, GetSysColor(COLOR_WINDOWTEXT));
            std::wstring text = Wide(kChinese);
            TextOutW(hDC, 0, 0, text.c_str(), static_cast<int>(text.size()));
            SelectObject(hDC, hOld);
        });
        DeleteObject(hFont);
        int nDiffer = 0;
        for (int y = 0; y < cyLine && cyLine + y < image.nHeight; ++y)
            for (int x = 0; x < image.nWidth; ++x)
                nDiffer += image.At(x, cyLine + y) != expected.At(x, y);
        EXPECT_EQ(0, nDiffer) << "the Chinese line not drawn in 宋体 of " << -lf.lfHeight << " pixels";
        PostMessageA(viewer.hWnd, WM_CLOSE, 0, 0);
        EXPECT_EQ(static_cast<DWORD>(WAIT_OBJECT_0), WaitForSingleObject(viewer.pi.hProcess, 10000));
    }
}

// What the viewer cannot show it says in a box, with the system's reason in
// the product's language, and opens nothing else.
TEST(MarkupViewEndToEnd, WhatCannotBeShownIsReportedWithItsReasonAndNothingElseOpens)
{
#ifdef MARKUP_VIEW_EXE
    std::string strExe = NativePath(MARKUP_VIEW_EXE);
#else
    std::string strExe;
#endif
    ASSERT_FALSE(strExe.empty());
    std::string strFolder = MakeTempFolder("unreadable");
    std::string strHeld = strFolder + "\\占用.txt";
    ASSERT_TRUE(testfiles::WriteBytes(strHeld, "held"));
    // Another program holds the file open and shares it with nobody.
    HANDLE hHeld = CreateFileW(Wide(strHeld).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, hHeld);
    struct Case { std::string args; std::string box; DWORD exit; };
    const Case cases[] = {
        { " \"" + strFolder + "\\说明乗.txt\"", "读不了 " + strFolder + "\\说明乗.txt：没有这个文件", 1 },
        { " \"Z:\\no_such_folder_markup\\missing.txt\"",
          "读不了 Z:\\no_such_folder_markup\\missing.txt：没有这个文件所在的文件夹", 1 },
        { " \"" + strFolder + "\"", "读不了 " + strFolder + "：这是一个文件夹，不是文件", 1 },
        { " \"" + strHeld + "\"", "读不了 " + strHeld + "：文件正被另一个程序使用", 1 },
        // A wildcard typed into the name.
        { " \"" + strFolder + "\\*.txt\"", "读不了 " + strFolder + "\\*.txt：文件名不正确", 1 },
        { "", "用法：MarkupView.exe 文件", 2 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.box);
        std::wstring strCommand = Wide("\"" + strExe + "\"" + c.args);
        STARTUPINFOW si = {};
        si.cb = sizeof(si);
        PROCESS_INFORMATION pi = {};
        ASSERT_TRUE(CreateProcessW(Wide(strExe).c_str(), &strCommand[0], nullptr, nullptr, FALSE, 0, nullptr,
                                   nullptr, &si, &pi));
        HWND hBox = nullptr;
        for (DWORD dwStart = GetTickCount(); !hBox && GetTickCount() - dwStart < 15000; FwPump(100))
            hBox = FindWindowW(L"#32770", L"MarkupView");
        EXPECT_NE(nullptr, hBox);
        EXPECT_EQ(c.box, e2e::WindowText(GetDlgItem(hBox, 0xFFFF)));
        PostMessageW(hBox, WM_COMMAND, IDOK, 0);
        EXPECT_EQ(static_cast<DWORD>(WAIT_OBJECT_0), WaitForSingleObject(pi.hProcess, 10000));
        DWORD dwExit = 0;
        GetExitCodeProcess(pi.hProcess, &dwExit);
        EXPECT_EQ(c.exit, dwExit);
        if (WaitForSingleObject(pi.hProcess, 0) == WAIT_TIMEOUT)
            TerminateProcess(pi.hProcess, 1);
        CloseHandle(pi.hProcess);
        CloseHandle(pi.hThread);
    }
    CloseHandle(hHeld);
    testfiles::RemoveTree(strFolder);
}
