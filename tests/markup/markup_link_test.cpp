// Links of the markup label: their rectangles and targets, the hand cursor
// under the real pointer, clicks, application commands delivered to real
// windows, targets opened through the shell and the .htm fall-back read
// from the prefix's registry, with the marker tool as the started program.
#include "tests/markup/markup_test_util.h"
#include "tests/support/help_program.h"

#include <string.h>

namespace {

const UINT WM_TEST_COMMAND = WM_APP + 7;

// Messages that command windows received: (window, message, wParam, lParam).
struct Received
{
    HWND hWnd;
    UINT uMsg;
    WPARAM wParam;
    LPARAM lParam;
};
std::vector<Received> g_received;

LRESULT CALLBACK CommandWndProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam)
{
    if (uMsg == WM_TEST_COMMAND) {
        g_received.push_back({ hWnd, uMsg, wParam, lParam });
        return 0;
    }
    return DefWindowProcA(hWnd, uMsg, wParam, lParam);
}

HWND MakeCommandWindow()
{
    static bool s_bRegistered = false;
    if (!s_bRegistered) {
        WNDCLASSA wc = {};
        wc.lpfnWndProc = CommandWndProc;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.lpszClassName = "MarkupTestCommandWindow";
        RegisterClassA(&wc);
        s_bRegistered = true;
    }
    return CreateWindowExA(0, "MarkupTestCommandWindow", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr,
                           GetModuleHandleA(nullptr), nullptr);
}

// The default value of root\\key as a REG_SZ of exactly the bytes of str,
// without a terminating zero, as some installers write it.
LONG SetUnterminatedDefault(HKEY hRoot, const std::string& strKey, const std::string& str)
{
    HKEY hKey = nullptr;
    LONG nResult = RegCreateKeyExA(hRoot, strKey.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &hKey, nullptr);
    if (nResult != ERROR_SUCCESS)
        return nResult;
    // The call counts a terminator the caller left out when a zero follows
    // the bytes given: let a byte that is not zero follow them.
    const std::string strBytes = str + '#';
    nResult = RegSetValueExA(hKey, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(strBytes.data()),
                             static_cast<DWORD>(str.size()));
    RegCloseKey(hKey);
    return nResult;
}

std::string MarkerPath()
{
#ifdef MARKUP_MARKER_EXE
    return NativePath(MARKUP_MARKER_EXE);
#else
    return std::string();
#endif
}

// A copy of the marker tool; its log is "<copy>.log".
std::string CopyMarker(const std::string& strFolder, const char* pszName)
{
    std::string strCopy = strFolder + "\\" + pszName;
    EXPECT_TRUE(CopyFileA(MarkerPath().c_str(), strCopy.c_str(), FALSE)) << strCopy;
    return strCopy;
}

// The marker's log once it appears (empty after the wait).
std::string WaitForLog(const std::string& strExe, DWORD dwMilliseconds = 8000)
{
    std::string strLog = strExe + ".log";
    DWORD dwStart = GetTickCount();
    while (GetTickCount() - dwStart < dwMilliseconds) {
        std::string str = testfiles::ReadBytes(strLog);
        if (!str.empty() && str.find("\r\n") != std::string::npos)
            return str;
        FwPump(50);
    }
    return std::string();
}

// An open command of nBytes: the quoted handler path, a blank, then x up to the size.
std::string PaddedTemplate(const std::string& strHandler, size_t nBytes)
{
    std::string str = "\"" + strHandler + "\" ";
    return str + std::string(nBytes - str.size(), 'x');
}

// A command line split by the standard argument rules (CommandLineToArgvW).
std::vector<std::string> CommandLineArguments(const std::string& strCommand)
{
    std::vector<std::string> args;
    int nWide = MultiByteToWideChar(CP_ACP, 0, strCommand.c_str(), -1, nullptr, 0);
    std::vector<wchar_t> wide(static_cast<size_t>(nWide > 0 ? nWide : 1));
    MultiByteToWideChar(CP_ACP, 0, strCommand.c_str(), -1, wide.data(), nWide);
    int nArgs = 0;
    LPWSTR* ppArgs = CommandLineToArgvW(wide.data(), &nArgs);
    for (int i = 0; ppArgs && i < nArgs; ++i) {
        char sz[1024] = {};
        WideCharToMultiByte(CP_ACP, 0, ppArgs[i], -1, sz, sizeof(sz) - 1, nullptr, nullptr);
        args.push_back(sz);
    }
    LocalFree(ppArgs);
    return args;
}

// A key and everything below it.
void DeleteKeyTree(HKEY hRoot, const std::wstring& key)
{
    HKEY hKey = nullptr;
    if (RegOpenKeyExW(hRoot, key.c_str(), 0, KEY_ENUMERATE_SUB_KEYS, &hKey) == ERROR_SUCCESS) {
        std::vector<std::wstring> subkeys;
        WCHAR szName[512];
        for (DWORD i = 0;; ++i) {
            DWORD n = 512;
            if (RegEnumKeyExW(hKey, i, szName, &n, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
                break;
            subkeys.push_back(szName);
        }
        RegCloseKey(hKey);
        for (const std::wstring& subkey : subkeys)
            DeleteKeyTree(hRoot, key + L"\\" + subkey);
    }
    RegDeleteKeyW(hRoot, key.c_str());
}

// The .htm association that the label's fall-back reads from
// HKEY_CLASSES_ROOT, replaced for one test. Under Wine that is the prefix's,
// the test command's own, and it is put back after. On a tester's Windows
// it is the machine's and the user's, which a test killed by the runner's
// time limit would leave changed (every .htm file opening with the test's
// program): there HKEY_CLASSES_ROOT stands, in this process alone, for a
// key of the test's own (RegOverridePredefKey), which holds .exe's type as
// Windows has it, so that the shell still starts a program, and which goes
// with the object. A test killed in between leaves only that key below
// HKEY_CURRENT_USER\Software, which nothing reads.
class HtmAssociation
{
public:
    HtmAssociation()
    {
        if (!testbed::OnWine()) {
            DeleteKeyTree(HKEY_CURRENT_USER, OWN_CLASSES);
            m_bOwn = RegCreateKeyExW(HKEY_CURRENT_USER, OWN_CLASSES, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                                     &m_hOwn, nullptr) == ERROR_SUCCESS &&
                     RegOverridePredefKey(HKEY_CLASSES_ROOT, m_hOwn) == ERROR_SUCCESS &&
                     RegSetValueA(HKEY_CLASSES_ROOT, ".exe", REG_SZ, "exefile", 0) == ERROR_SUCCESS &&
                     RegSetValueA(HKEY_CLASSES_ROOT, "exefile\\shell\\open\\command", REG_SZ, "\"%1\" %*", 0) ==
                         ERROR_SUCCESS;
            // What went to HKEY_CLASSES_ROOT is in the test's own key, not the system's.
            char szType[16] = {};
            LONG nType = sizeof(szType);
            m_bOwn = m_bOwn && RegQueryValueA(m_hOwn, ".exe", szType, &nType) == ERROR_SUCCESS &&
                     strcmp(szType, "exefile") == 0;
            return;
        }
        char szOld[MAX_PATH + 1] = {};
        LONG nSize = MAX_PATH;
        m_bHadOld = RegQueryValueA(HKEY_CLASSES_ROOT, ".htm", szOld, &nSize) == ERROR_SUCCESS;
        m_strOld = szOld;
    }
    ~HtmAssociation()
    {
        if (m_hOwn) {
            RegOverridePredefKey(HKEY_CLASSES_ROOT, nullptr);
            RegCloseKey(m_hOwn);
            DeleteKeyTree(HKEY_CURRENT_USER, OWN_CLASSES);
            return;
        }
        if (m_bHadOld)
            RegSetValueA(HKEY_CLASSES_ROOT, ".htm", REG_SZ, m_strOld.c_str(), 0);
        else
            RegDeleteKeyA(HKEY_CLASSES_ROOT, ".htm");
        DeleteType();
    }
    HtmAssociation(const HtmAssociation&) = delete;
    HtmAssociation& operator=(const HtmAssociation&) = delete;

    // .htm names the test's file type, whose open command is strTemplate.
    void Set(const std::string& strTemplate, const std::string& strType = TYPE)
    {
        ASSERT_TRUE(testbed::OnWine() || m_bOwn) << "no key of the test's own stands for HKEY_CLASSES_ROOT";
        DeleteType();
        ASSERT_EQ(ERROR_SUCCESS, RegSetValueA(HKEY_CLASSES_ROOT, ".htm", REG_SZ, strType.c_str(), 0));
        if (strType == TYPE) {
            ASSERT_EQ(ERROR_SUCCESS, RegSetValueA(HKEY_CLASSES_ROOT, (strType + "\\shell\\open\\command").c_str(),
                                                  REG_SZ, strTemplate.c_str(), 0));
        }
    }
    // The same with the open command stored without its terminating zero.
    void SetUnterminated(const std::string& strTemplate)
    {
        Set("");
        ASSERT_EQ(ERROR_SUCCESS, SetUnterminatedDefault(HKEY_CLASSES_ROOT,
                                                        std::string(TYPE) + "\\shell\\open\\command", strTemplate));
    }

    static constexpr const char* TYPE = "VelmoraMarkupTest.htm";

private:
    static constexpr const wchar_t* OWN_CLASSES = L"Software\\VelmoraMarkupTest.Classes";

    static void DeleteType()
    {
        std::string strType = TYPE;
        RegDeleteKeyA(HKEY_CLASSES_ROOT, (strType + "\\shell\\open\\command").c_str());
        RegDeleteKeyA(HKEY_CLASSES_ROOT, (strType + "\\shell\\open").c_str());
        RegDeleteKeyA(HKEY_CLASSES_ROOT, (strType + "\\shell").c_str());
        RegDeleteKeyA(HKEY_CLASSES_ROOT, strType.c_str());
    }

    bool m_bHadOld = false;
    std::string m_strOld;
    HKEY m_hOwn = nullptr;
    bool m_bOwn = false;
};

class MarkupLinks : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_received.clear();
        m_lf = TestFont();
        m_nLine = MeasureText(m_lf, "x").cy;
    }
    void TearDown() override
    {
        for (HWND hWnd : m_commandWindows)
            if (IsWindow(hWnd))
                DestroyWindow(hWnd);
    }

    HWND CommandWindow()
    {
        m_commandWindows.push_back(MakeCommandWindow());
        return m_commandWindows.back();
    }

    HWND Compose(RecordingLabel& label, const char* pszText, int w = 300, int h = 60)
    {
        HWND hLabel = m_host.AddLabel(&label, pszText, 10, 10, w, h);
        m_host.Paint();
        return hLabel;
    }

    // Screen point inside link rectangle i of a label at (10, 10) of the host.
    POINT LinkPoint(const RecordingLabel& label, int i) const
    {
        const RECT* pRect = label.GetLinkRect(i);
        POINT origin = m_host.Origin();
        POINT pt = { origin.x + 10 + (pRect->left + pRect->right) / 2, origin.y + 10 + (pRect->top + pRect->bottom) / 2 };
        return pt;
    }

    LabelHost m_host;
    LOGFONTA m_lf;
    int m_nLine = 0;
    std::vector<HWND> m_commandWindows;
};

} // namespace

TEST_F(MarkupLinks, EveryRunOfALinkGetsARectangleWithTheLinksTarget)
{
    RecordingLabel label;
    Compose(label, "<A HREF=\"one.htm\">ab <B>cd</B></A> x <A HREF=file>y</A><A HREF=\"\">z</A>");
    ASSERT_EQ(4, label.GetLinkCount());
    EXPECT_STREQ("one.htm", label.GetLinkTarget(0));
    EXPECT_STREQ("one.htm", label.GetLinkTarget(1));
    // Without quotes the first and last byte of the value are lost.
    EXPECT_STREQ("il", label.GetLinkTarget(2));
    EXPECT_STREQ("", label.GetLinkTarget(3));

    int wAb = MeasureText(m_lf, "ab ").cx;
    SIZE cd = MeasureText(TestFont(-16, FW_BOLD), "cd");
    const RECT* p0 = label.GetLinkRect(0);
    const RECT* p1 = label.GetLinkRect(1);
    ASSERT_TRUE(p0 && p1);
    EXPECT_EQ(0, p0->left);
    EXPECT_EQ(wAb, p0->right);
    EXPECT_EQ(0, p0->top);
    EXPECT_EQ(m_nLine, p0->bottom);
    EXPECT_EQ(wAb, p1->left);
    EXPECT_EQ(wAb + cd.cx, p1->right);
    EXPECT_EQ(cd.cy, p1->bottom);
}

TEST_F(MarkupLinks, ToolTipsAreAddedOnlyWhenTurnedOnAndNeverForAppCommands)
{
    const char* pszText = "<A HREF=\"a.htm\">a</A> <A HREF=\"APP:x\">b</A> <A HREF=\"&quot;app:y\">c</A>";
    RecordingLabel plain;
    Compose(plain, pszText);
    EXPECT_EQ(3, plain.GetLinkCount());
    EXPECT_EQ(0, plain.ToolCount());

    RecordingLabel tips;
    tips.SetLinkToolTips(TRUE);
    Compose(tips, "<A HREF=\"a.htm\">a</A> <A HREF=\"APP:x\">b</A> <A HREF=\"b.htm\">c <B>d</B></A>");
    EXPECT_EQ(4, tips.GetLinkCount());
    EXPECT_EQ(3, tips.ToolCount());
    // A new composition replaces the tools of the old one.
    tips.MarkForRender();
    m_host.Paint();
    EXPECT_EQ(3, tips.ToolCount());
}

TEST_F(MarkupLinks, AppCommandsGoToTheFirstLiveWindowOfThatName)
{
    RecordingLabel label;
    HWND hDead = CommandWindow();
    DestroyWindow(hDead);
    HWND hLive = CommandWindow();
    HWND hOther = CommandWindow();
    const AppCommand rows[] = {
        { nullptr, WM_TEST_COMMAND, 1, "Name" },
        { hDead, WM_TEST_COMMAND, 2, "Name" },
        { hLive, WM_TEST_COMMAND, 3, "Name" },
        { hOther, WM_TEST_COMMAND, 4, "Name" },
        { hOther, WM_TEST_COMMAND, 5, "Other" },
    };
    EXPECT_FALSE(label.RunAppCommand("Name"));  // no table yet
    ASSERT_TRUE(label.SetAppCommands(rows, 5));
    EXPECT_EQ(5, label.AppCommandCount());

    struct Case
    {
        const char* command;
        BOOL result;
    };
    const Case cases[] = {
        { "Name", TRUE }, { "\"Name\"", TRUE }, { "\"Name", TRUE }, { "Name\"", TRUE }, { "nAME", TRUE },
        { "Nam", FALSE }, { "Name ", FALSE }, { "", FALSE }, { "\"", FALSE }, { "\"\"", FALSE },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        g_received.clear();
        EXPECT_EQ(c.result, label.RunAppCommand(c.command));
        if (c.result) {
            ASSERT_EQ(1u, g_received.size());
            EXPECT_EQ(hLive, g_received[0].hWnd);
            EXPECT_EQ(3u, g_received[0].wParam);
            EXPECT_EQ(0, g_received[0].lParam);
        } else {
            EXPECT_TRUE(g_received.empty());
        }
    }

    // Link targets: APP: in any case, or after a double quote.
    for (const char* pszTarget : { "APP:Name", "app:name", "\"APP:Name\"", "\"aPp:Other" }) {
        SCOPED_TRACE(pszTarget);
        g_received.clear();
        EXPECT_TRUE(label.OpenLinkTarget(pszTarget, SW_SHOW));
        EXPECT_EQ(1u, g_received.size());
    }
    // A command that no live row takes is never given to the shell.
    EXPECT_FALSE(label.OpenLinkTarget("APP:Missing", SW_SHOW));

    // An empty table makes every command inert.
    ASSERT_TRUE(label.SetAppCommands(nullptr, 0));
    g_received.clear();
    EXPECT_FALSE(label.OpenLinkTarget("APP:Name", SW_SHOW));
    EXPECT_TRUE(g_received.empty());
}

TEST_F(MarkupLinks, TheTableIsTheLabelsOwnCopy)
{
    RecordingLabel label;
    HWND hWnd = CommandWindow();
    AppCommand rows[] = { { hWnd, WM_TEST_COMMAND, 9, "Go" } };
    ASSERT_TRUE(label.SetAppCommands(rows, 1));
    rows[0].wParam = 10;
    rows[0].hWnd = nullptr;
    EXPECT_TRUE(label.RunAppCommand("go"));
    ASSERT_EQ(1u, g_received.size());
    EXPECT_EQ(9u, g_received[0].wParam);
}

// A click with the real pointer reaches the label as its own reflected
// STN_CLICKED and runs the target of the rectangle under the pointer.
TEST_F(MarkupLinks, ClickingALinkRunsItsCommand)
{
    RecordingLabel label;
    HWND hWnd = CommandWindow();
    const AppCommand rows[] = { { hWnd, WM_TEST_COMMAND, 11, "One" }, { hWnd, WM_TEST_COMMAND, 22, "Two" } };
    label.SetAppCommands(rows, 2);
    Compose(label, "<A HREF=\"APP:One\">first</A>  plain  <A HREF=\"APP:Two\">second</A>");
    ASSERT_EQ(2, label.GetLinkCount());
    EXPECT_EQ(SS_NOTIFY, static_cast<DWORD>(GetWindowLongA(label.m_hWnd, GWL_STYLE)) & SS_NOTIFY);

    POINT pt = LinkPoint(label, 1);
    MovePointer(pt.x, pt.y);
    ClickPointer();
    FwPumpUntil([] { return !g_received.empty(); });
    ASSERT_EQ(1u, g_received.size());
    EXPECT_EQ(22u, g_received[0].wParam);

    // Outside every link a click does nothing.
    g_received.clear();
    const RECT* p0 = label.GetLinkRect(0);
    POINT origin = m_host.Origin();
    MovePointer(origin.x + 10 + p0->right + 3, pt.y);
    ClickPointer();
    EXPECT_TRUE(g_received.empty());

    pt = LinkPoint(label, 0);
    MovePointer(pt.x, pt.y);
    ClickPointer();
    FwPumpUntil([] { return !g_received.empty(); });
    ASSERT_EQ(1u, g_received.size());
    EXPECT_EQ(11u, g_received[0].wParam);
}

// Links below the bottom all get rectangles left of the label at the same
// place, so the pointer there lies in several: the lower index decides.
TEST_F(MarkupLinks, WhereRectanglesOverlapTheLowerIndexWins)
{
    RecordingLabel label;
    HWND hWnd = CommandWindow();
    const AppCommand rows[] = { { hWnd, WM_TEST_COMMAND, 1, "first" }, { hWnd, WM_TEST_COMMAND, 2, "second" } };
    label.SetAppCommands(rows, 2);
    int h = m_nLine;
    HWND hLabel = Compose(label, "x<BR><A HREF=\"APP:first\">aa</A><A HREF=\"APP:second\">bbbb</A>", 200, h);
    ASSERT_EQ(2, label.GetLinkCount());
    const RECT* p0 = label.GetLinkRect(0);
    const RECT* p1 = label.GetLinkRect(1);
    POINT origin = m_host.Origin();
    POINT pt = { p0->right - 2, p0->top + 2 };
    ASSERT_TRUE(PtInRect(p0, pt));
    ASSERT_TRUE(PtInRect(p1, pt));
    SetCursorPos(origin.x + 10 + pt.x, origin.y + 10 + pt.y);
    FwPump(50);
    // The pointer is outside the label's window: deliver the click the way
    // the static control reports it.
    SendMessageA(m_host.Hwnd(), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(hLabel), STN_CLICKED),
                 reinterpret_cast<LPARAM>(hLabel));
    ASSERT_EQ(1u, g_received.size());
    EXPECT_EQ(1u, g_received[0].wParam);
}

TEST_F(MarkupLinks, WithoutAHandCursorThePointerNeverChangesButClicksWork)
{
    RecordingLabel label;
    if (label.GetHandCursor())
        GTEST_SKIP() << "this prefix's winhlp32.exe has a cursor 106";
    HWND hWnd = CommandWindow();
    const AppCommand rows[] = { { hWnd, WM_TEST_COMMAND, 5, "x" } };
    label.SetAppCommands(rows, 1);
    Compose(label, "<A HREF=\"APP:x\">link</A>");
    POINT pt = LinkPoint(label, 0);
    MovePointer(pt.x, pt.y);
    EXPECT_FALSE(label.IsOverLink());
    EXPECT_EQ(nullptr, label.SavedCursor());
    ClickPointer();
    FwPumpUntil([] { return !g_received.empty(); });
    EXPECT_EQ(1u, g_received.size());
}

TEST_F(MarkupLinks, HandCursorFollowsThePointerOverLinks)
{
    HELP_PROGRAM_STAND_IN_NEEDS_WINE();
    HelpProgramStandIn file(MARKUP_CURSOR_FIXTURE);
    ASSERT_TRUE(file.Installed());
    RecordingLabel label;
    ASSERT_NE(nullptr, label.GetHandCursor());
    HWND hLabel = Compose(label, "plain text <A HREF=\"APP:x\">link</A> more", 300, 40);
    ASSERT_EQ(1, label.GetLinkCount());
    POINT origin = m_host.Origin();
    POINT ptOff = { origin.x + 10 + 3, origin.y + 10 + m_nLine / 2 };
    POINT ptLink = LinkPoint(label, 0);

    MovePointer(ptOff.x, ptOff.y);
    HCURSOR hBefore = GetCursor();
    EXPECT_NE(label.GetHandCursor(), hBefore);
    EXPECT_FALSE(label.IsOverLink());

    MovePointer(ptLink.x, ptLink.y);
    FwPumpUntil([&] { return label.IsOverLink() != FALSE; }, 1000);
    EXPECT_EQ(label.GetHandCursor(), GetCursor());
    EXPECT_TRUE(label.IsOverLink());
    EXPECT_EQ(hBefore, label.SavedCursor());

    // Within the link: still the hand, the saved cursor unchanged.
    MovePointer(ptLink.x + 1, ptLink.y);
    EXPECT_EQ(label.GetHandCursor(), GetCursor());
    EXPECT_EQ(hBefore, label.SavedCursor());
    // WM_SETCURSOR leaves the hand alone.
    EXPECT_EQ(FALSE, SendMessageA(hLabel, WM_SETCURSOR, reinterpret_cast<WPARAM>(hLabel),
                                  MAKELPARAM(HTCLIENT, WM_MOUSEMOVE)));
    EXPECT_EQ(label.GetHandCursor(), GetCursor());

    // Off the link: exactly the cursor from before comes back.
    MovePointer(ptOff.x, ptOff.y);
    FwPumpUntil([&] { return !label.IsOverLink(); }, 1000);
    EXPECT_EQ(hBefore, GetCursor());
    EXPECT_FALSE(label.IsOverLink());
    EXPECT_EQ(nullptr, label.SavedCursor());

    // While hidden, mouse moves leave the cursor alone.
    ShowWindow(hLabel, SW_HIDE);
    SetCursorPos(ptLink.x, ptLink.y);
    SendMessageA(hLabel, WM_MOUSEMOVE, 0, 0);
    EXPECT_FALSE(label.IsOverLink());
    EXPECT_NE(label.GetHandCursor(), GetCursor());
}

TEST_F(MarkupLinks, AnExistingFileIsOpenedThroughTheShell)
{
    ASSERT_FALSE(MarkerPath().empty());
    std::string strFolder = MakeTempFolder("shell");
    std::string strTool = CopyMarker(strFolder, "open_me.exe");
    std::string strHandler = CopyMarker(strFolder, "htm_handler.exe");
    HtmAssociation htm;
    htm.Set("\"" + strHandler + "\" \"%1\"");

    RecordingLabel label;
    EXPECT_TRUE(label.OpenLinkTarget(strTool.c_str(), SW_SHOW));
    std::string strLog = WaitForLog(strTool);
    EXPECT_NE(std::string::npos, strLog.find("open_me.exe")) << strLog;
    // The shell opened it, so the fall-back never ran.
    EXPECT_TRUE(testfiles::ReadBytes(strHandler + ".log").empty());
}

TEST_F(MarkupLinks, WhatTheShellCannotOpenGoesToTheHtmHandlerAsOneQuotedArgument)
{
    ASSERT_FALSE(MarkerPath().empty());
    struct Case
    {
        const char* name;
        std::string target;
        std::string tail;      // of the template, after the quoted handler path
        std::string expected;  // end of the handler's command line
    };
    const std::string strTarget = "Z:\\no_such_folder_markup\\page one.xyz";
    const std::string strFolderTarget = "Z:\\no_such_folder_markup\\folder\\";
    const Case cases[] = {
        { "quoted", strTarget, " \"%1\"", "  \"" + strTarget + "\"" },
        { "bare", strTarget, " %1", "  \"" + strTarget + "\"" },
        { "absent", strTarget, " -open", " -open \"" + strTarget + "\"" },
        // The last backslash would otherwise escape the closing quote.
        { "folder", strFolderTarget, " \"%1\"", "  \"" + strFolderTarget + "\\\"" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string strFolder = MakeTempFolder(c.name);
        std::string strHandler = CopyMarker(strFolder, "htm_handler.exe");
        HtmAssociation htm;
        htm.Set("\"" + strHandler + "\"" + c.tail);
        RecordingLabel label;
        EXPECT_TRUE(label.OpenLinkTarget(c.target.c_str(), SW_SHOW));
        std::string strLog = WaitForLog(strHandler);
        ASSERT_FALSE(strLog.empty());
        std::string strLine = strLog.substr(0, strLog.find("\r\n"));
        std::string strCommand = strLine.substr(strLine.rfind('\t') + 1);
        EXPECT_EQ("\"" + strHandler + "\"" + c.expected, strCommand);
        // What the handler's argument parsing makes of it: the target itself.
        std::vector<std::string> args = CommandLineArguments(strCommand);
        ASSERT_FALSE(args.empty());
        EXPECT_EQ(c.target, args.back());
    }
}

// The fall-back starts the handler as WinExec did: the call returns only once
// the handler is ready for input, here after it has written its line.
TEST_F(MarkupLinks, TheHtmHandlerIsReadyWhenTheCallReturns)
{
    ASSERT_FALSE(MarkerPath().empty());
    std::string strHandler = CopyMarker(MakeTempFolder("idle"), "htm_handler.exe");
    HtmAssociation htm;
    htm.Set("\"" + strHandler + "\" --idle-after=800 \"%1\"");
    RecordingLabel label;
    EXPECT_TRUE(label.OpenLinkTarget("Z:\\no_such_folder_markup\\slow.xyz", SW_SHOW));
    std::string strLog = testfiles::ReadBytes(strHandler + ".log");
    EXPECT_NE(std::string::npos, strLog.find("slow.xyz")) << strLog;
}

// Nothing is started for a target that would not reach the handler intact.
TEST_F(MarkupLinks, TargetsThatCannotBePassedSafelyRunNothing)
{
    ASSERT_FALSE(MarkerPath().empty());
    std::string strFolder = MakeTempFolder("unsafe");
    std::string strHandler = CopyMarker(strFolder, "htm_handler.exe");
    // 259 bytes, the longest template the registry read allows.
    HtmAssociation htm;
    htm.Set(PaddedTemplate(strHandler, 259));
    RecordingLabel label;

    EXPECT_FALSE(label.OpenLinkTarget("Z:\\no_such\\a\" -evil \"b", SW_SHOW));
    EXPECT_FALSE(label.OpenLinkTarget("\"Z:\\no_such\\quoted\"", SW_SHOW));
    // Template, blank, quoted target and terminator must fit in 520 bytes.
    std::string strTooLong = "Z:\\no_such\\" + std::string(520 - 259 - 4 + 1 - 11, 'y');
    EXPECT_FALSE(label.OpenLinkTarget(strTooLong.c_str(), SW_SHOW));
    // What the calls start, they have started when they return.
    EXPECT_TRUE(NothingStarted({ strHandler }));

    std::string strFits = strTooLong.substr(0, strTooLong.size() - 1);
    EXPECT_TRUE(label.OpenLinkTarget(strFits.c_str(), SW_SHOW));
    std::string strLog = WaitForLog(strHandler);
    EXPECT_NE(std::string::npos, strLog.find(" \"" + strFits + "\"\r\n")) << strLog;
}

TEST_F(MarkupLinks, RegistryValuesOf260BytesOrMoreAreRefused)
{
    const char* pszKey = "Software\\VelmoraMarkupTest";
    struct Case
    {
        size_t length;
        bool ok;
    };
    for (const Case& c : { Case{ 0, true }, Case{ 259, true }, Case{ 260, false }, Case{ 600, false } }) {
        SCOPED_TRACE(c.length);
        std::string strValue(c.length, 'v');
        ASSERT_EQ(ERROR_SUCCESS, RegSetValueA(HKEY_CURRENT_USER, pszKey, REG_SZ, strValue.c_str(), 0));
        char szOut[MAX_PATH] = "junk";
        LONG nResult = MarkupLabel::ReadRegistryString(HKEY_CURRENT_USER, pszKey, szOut);
        EXPECT_EQ(c.ok, nResult == ERROR_SUCCESS);
        EXPECT_EQ(c.ok ? strValue : std::string(), std::string(szOut));
    }
    RegDeleteKeyA(HKEY_CURRENT_USER, pszKey);
    char szOut[MAX_PATH] = "junk";
    EXPECT_NE(ERROR_SUCCESS, MarkupLabel::ReadRegistryString(HKEY_CURRENT_USER, pszKey, szOut));
    EXPECT_STREQ("", szOut);

    // The same limit ends the fall-back: a type name of 260 bytes.
    HtmAssociation htm;
    htm.Set("", std::string(260, 't'));
    RecordingLabel label;
    EXPECT_FALSE(label.OpenLinkTarget("Z:\\no_such_folder_markup\\x.xyz", SW_SHOW));
    // And an association without an open command.
    htm.Set("", "VelmoraMarkupNoCommand");
    EXPECT_FALSE(label.OpenLinkTarget("Z:\\no_such_folder_markup\\x.xyz", SW_SHOW));
}

// A value stored without its terminator that fills the whole 260 bytes is
// as much too long as one stored with it: nothing is written past the 260
// bytes of the caller's buffer, and the fall-back runs nothing.
TEST_F(MarkupLinks, UnterminatedRegistryValuesOf260BytesAreRefusedWithinTheBuffer)
{
    const char* pszKey = "Software\\VelmoraMarkupTest";
    struct Case
    {
        size_t length;
        bool ok;
    };
    for (const Case& c : { Case{ 259, true }, Case{ 260, false } }) {
        SCOPED_TRACE(c.length);
        std::string strValue(c.length, 'v');
        ASSERT_EQ(ERROR_SUCCESS, SetUnterminatedDefault(HKEY_CURRENT_USER, pszKey, strValue));
        struct
        {
            char out[MAX_PATH];
            char guard[16];
        } buffer;
        memset(&buffer, 0xCC, sizeof(buffer));
        LONG nResult = MarkupLabel::ReadRegistryString(HKEY_CURRENT_USER, pszKey, buffer.out);
        if (c.ok) {
            EXPECT_EQ(ERROR_SUCCESS, nResult);
            EXPECT_EQ(strValue, std::string(buffer.out));
        } else {
            EXPECT_EQ(ERROR_MORE_DATA, nResult);
            EXPECT_EQ('\0', buffer.out[0]);
        }
        for (char ch : buffer.guard)
            ASSERT_EQ('\xCC', ch) << "written past the 260 bytes";
    }
    RegDeleteKeyA(HKEY_CURRENT_USER, pszKey);

    ASSERT_FALSE(MarkerPath().empty());
    std::string strFolder = MakeTempFolder("unterminated");
    std::string strHandler = CopyMarker(strFolder, "htm_handler.exe");
    HtmAssociation htm;
    htm.SetUnterminated(PaddedTemplate(strHandler, 260));
    RecordingLabel label;
    EXPECT_FALSE(label.OpenLinkTarget("Z:\\no_such_folder_markup\\x.xyz", SW_SHOW));
    EXPECT_TRUE(NothingStarted({ strHandler }));
}
