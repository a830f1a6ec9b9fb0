// The application object and the framework pieces start-up relies on.
#include "app/launcher_app.h"
#include "framework/c_file_find.h"
#include "framework/c_wnd.h"
#include "stick.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class HelpRecorder : public CWnd
{
public:
    void WinHelp(DWORD_PTR, UINT nCmd) override { m_nCalls++; m_nCmd = nCmd; }
    int m_nCalls = 0;
    UINT m_nCmd = 0;
};

TEST(LauncherApp, IsTheOneApplicationObject)
{
    EXPECT_EQ(AfxGetApp(), &theApp);
    // No name given: the executable's name without its extension.
    EXPECT_STREQ(theApp.m_pszAppName, "test_launch");
    EXPECT_TRUE(theApp.Enable3dControls());
}

TEST(LauncherApp, HelpCommandReachesTheMainWindowOnly)
{
    HelpRecorder wnd;
    CWnd* pSaved = theApp.m_pMainWnd;
    theApp.m_pMainWnd = &wnd;
    EXPECT_TRUE(theApp.OnCmdMsg(ID_HELP));
    EXPECT_FALSE(theApp.OnCmdMsg(ID_HELP + 1));
    EXPECT_FALSE(theApp.OnCmdMsg(IDOK));
    theApp.m_pMainWnd = nullptr;
    EXPECT_TRUE(theApp.OnCmdMsg(ID_HELP));  // no main window: nothing to ask, no crash
    theApp.m_pMainWnd = pSaved;
    EXPECT_EQ(wnd.m_nCalls, 1);
}

TEST(FileFind, FindsFilesAndFoldersByTheirPath)
{
    const std::string dir = "E:\\find\\工具乗";
    stick::RemoveTree("E:\\find");
    ASSERT_TRUE(stick::WriteBytes(dir + "\\乗.txt", "x"));

    struct Case { std::string path; BOOL bFound; BOOL bDirectory; const char* name; };
    const Case cases[] = {
        { dir + "\\乗.txt", TRUE, FALSE, "乗.txt" },
        { dir, TRUE, TRUE, "工具乗" },
        { dir + "\\", FALSE, FALSE, "" },        // a trailing backslash finds nothing
        { dir + "\\missing.txt", FALSE, FALSE, "" },
        { "E:\\find\\*", TRUE, TRUE, nullptr },  // wildcards are the search's own business
    };
    CFileFind finder;  // one finder for all: each search closes the one before
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(finder.FindFile(c.path.c_str()), c.bFound);
        EXPECT_EQ(finder.IsDirectory(), c.bDirectory);
        if (c.name) {
            EXPECT_STREQ(finder.GetFileName(), c.name);
        }
    }
    finder.Close();
    EXPECT_TRUE(finder.GetFileName().IsEmpty());
    EXPECT_FALSE(finder.FindNextFile());

    // A closed search holds nothing open: the folders can go.
    stick::RemoveTree("E:\\find");
    EXPECT_FALSE(stick::Exists("E:\\find"));
}

} // namespace
