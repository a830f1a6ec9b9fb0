// LauncherDialog: construction, the tool table and the launch procedure.
#include "launcher/launcher_dialog.h"

#include "app/launcher_app.h"
#include "framework/afx_resource.h"
#include "framework/c_file_find.h"
#include "res/resource.h"

#include <string.h>

namespace {

// The folder beside the executable that holds setup.ini (and usually the tools).
const char kSetupFile[] = "\\驱动和软件\\setup.ini";
// Each value is read into a buffer of this size: at most 1023 bytes arrive.
const int kValueBufferSize = 1024;

// The folder of a candidate file: everything before its last backslash. A
// file in a drive's root gets the root itself (E:\), since a bare E: would
// name the current folder of that drive instead.
CString WorkingDirectoryOf(const CString& strFile)
{
    CString strDir = strFile.Left(strFile.ReverseFind('\\'));
    if (strDir.GetLength() == 2 && strDir[1] == ':')
        strDir += '\\';
    return strDir;
}

// The directory search matches wildcards, which can name no file of their
// own: such a value is not taken as found.
BOOL ToolFileExists(CFileFind& finder, const CString& strFile)
{
    if (strFile.Find('*') >= 0 || strFile.Find('?') >= 0)
        return FALSE;
    return finder.FindFile(strFile);
}

void OpenTool(const CString& strFile)
{
    CString strDir = WorkingDirectoryOf(strFile);
    ::ShellExecuteA(nullptr, "Open", strFile, nullptr, strDir, SW_SHOWNORMAL);
}

} // namespace

BEGIN_MESSAGE_MAP(LauncherDialog, CDialog)
    ON_CONTROL_RANGE(BN_CLICKED, IDC_TOOL1, IDC_TOOL8, OnToolClicked)
END_MESSAGE_MAP()

LauncherDialog::LauncherDialog(CWnd* pParent)
    : CDialog(IDD_LAUNCHER_DIALOG, pParent),
      m_btnTool8(TRUE), m_btnTool7(TRUE), m_btnTool6(TRUE), m_btnTool5(TRUE),
      m_btnTool4(TRUE), m_btnTool3(TRUE), m_btnTool2(TRUE), m_btnTool1(TRUE)
{
    m_hAppIcon = ::LoadIconA(AfxGetResourceHandle(), MAKEINTRESOURCEA(IDR_MAINFRAME));
}

LauncherDialog::~LauncherDialog() = default;

void LauncherDialog::WinHelp(DWORD_PTR, UINT) {}

void LauncherDialog::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_MARKUP, m_markupLabel);
    DDX_Control(pDX, IDC_TOOL8, m_btnTool8);
    DDX_Control(pDX, IDC_TOOL7, m_btnTool7);
    DDX_Control(pDX, IDC_TOOL6, m_btnTool6);
    DDX_Control(pDX, IDC_TOOL5, m_btnTool5);
    DDX_Control(pDX, IDC_TOOL4, m_btnTool4);
    DDX_Control(pDX, IDC_TOOL3, m_btnTool3);
    DDX_Control(pDX, IDC_TOOL2, m_btnTool2);
    DDX_Control(pDX, IDC_TOOL1, m_btnTool1);
}

BOOL LauncherDialog::OnInitDialog()
{
    CDialog::OnInitDialog();  // binds the label and the buttons

    // The tool table is read last, once, and kept for the window's life.
    for (int n = 1; n <= TOOL_COUNT; ++n)
        ReadToolEntry(n, m_strToolPath[n - 1], m_strToolDescription[n - 1],
                      m_strToolDefaultPath[n - 1]);
    return TRUE;
}

void LauncherDialog::OnOK() {}

int LauncherDialog::ToolIndexFromControlId(UINT nID)
{
    if (nID < IDC_TOOL1 || nID > IDC_TOOL8)
        return -1;
    return static_cast<int>(nID - IDC_TOOL1);
}

void LauncherDialog::OnToolClicked(UINT nID)
{
    int nTool = ToolIndexFromControlId(nID);
    if (nTool >= 0)
        LaunchTool(nTool);
}

void LauncherDialog::ReadToolEntry(int nEntry, CString& strPath, CString& strDescription,
                                   CString& strDefaultPath)
{
    CString strFile = theApp.m_strProgramDir + kSetupFile;
    CString strSection;
    strSection.Format("Tools_%d", nEntry);

    struct Key { LPCSTR pszName; CString* pValue; };
    const Key keys[] = {
        { "Path", &strPath },
        { "Description", &strDescription },
        { "DefaultPath", &strDefaultPath },
    };
    for (const Key& key : keys) {
        char szValue[kValueBufferSize];
        memset(szValue, 0, sizeof(szValue));
        ::GetPrivateProfileStringA(strSection, key.pszName, "", szValue, kValueBufferSize, strFile);
        if (szValue[0] != '\0')
            *key.pValue = szValue;
    }
}

void LauncherDialog::LaunchTool(int nTool)
{
    if (nTool < 0 || nTool >= TOOL_COUNT)
        return;

    CFileFind finder;

    // First choice: the path below the system drive's root.
    if (!m_strToolDefaultPath[nTool].IsEmpty()) {
        CString strFile;
        strFile.Format("%s\\%s", static_cast<LPCSTR>(theApp.m_strSystemDrive),
                       static_cast<LPCSTR>(m_strToolDefaultPath[nTool]));
        if (ToolFileExists(finder, strFile)) {
            OpenTool(strFile);
            finder.Close();
            return;
        }
    }

    // Second choice: the path below the program directory.
    CString strFile;
    strFile.Format("%s\\%s", static_cast<LPCSTR>(theApp.m_strProgramDir),
                   static_cast<LPCSTR>(m_strToolPath[nTool]));
    if (!m_strToolPath[nTool].IsEmpty() && ToolFileExists(finder, strFile))
        OpenTool(strFile);
    else
        ::MessageBoxA(m_hWnd, "没有找到配置的可执行程序!", "错误", MB_ICONERROR);
    finder.Close();
}
