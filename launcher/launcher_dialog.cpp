// LauncherDialog: the window (construction, initialisation, painting, the
// system menu, closing), the tool table and the launch procedure.
#include "launcher/launcher_dialog.h"

#include "framework/afx_resource.h"
#include "framework/c_menu.h"
#include "framework/c_rect.h"
#include "framework/code_page.h"
#include "framework/shell_com.h"
#include "controls/hand_cursor.h"
#include "launcher/about_dialog.h"
#include "launcher/program_folders.h"
#include "launcher/resource_text.h"
#include "launcher/seal_guard.h"
#include "res/resource.h"

#include <string.h>

namespace {

// The window's outer size, whatever the template's dialog units amount to.
const int kWindowWidth = 800;
const int kWindowHeight = 600;
// The button column: flush with the left edge, from 91 pixels down, no gaps.
const int kFirstButtonTop = 91;
const int kButtonWidth = 153;
const int kButtonHeight = 30;

// The answer of the launcher's look at its own file (StartSelfCheck).
const UINT WM_SELF_CHECK_SAYS = WM_APP + 32;

// The file name of the running program (Velmora.exe).
std::wstring OwnFileName()
{
    const std::wstring path = RunningModulePath();
    const size_t nSlash = path.rfind(L'\\');
    return nSlash == std::wstring::npos ? path : path.substr(nSlash + 1);
}

} // namespace

BEGIN_MESSAGE_MAP(LauncherDialog, CDialog)
    ON_WM_SYSCOMMAND()
    ON_WM_PAINT()
    ON_WM_QUERYDRAGICON()
    ON_WM_ERASEBKGND()
    ON_CONTROL_RANGE(BN_CLICKED, IDC_TOOL1, IDC_TOOL8, OnToolClicked)
    ON_MESSAGE(WM_SELF_CHECK_SAYS, OnSelfCheckSays)
END_MESSAGE_MAP()

LauncherDialog::LauncherDialog(const ProgramFolders& folders, CWnd* pParent)
    : CDialog(IDD_LAUNCHER_DIALOG, pParent),
      m_btnTool8(TRUE), m_btnTool7(TRUE), m_btnTool6(TRUE), m_btnTool5(TRUE),
      m_btnTool4(TRUE), m_btnTool3(TRUE), m_btnTool2(TRUE), m_btnTool1(TRUE),
      m_strProgramDir(folders.strProgramDir), m_strSystemDrive(folders.strSystemDrive),
      m_strProgramDirUnusable(folders.strUnusable)
{
    m_hAppIcon = ::LoadIconW(AfxGetResourceHandle(), MAKEINTRESOURCEW(IDR_MAINFRAME));
}

LauncherDialog::LauncherDialog(CWnd* pParent) : LauncherDialog(RunningProgramFolders(), pParent) {}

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

    // The About entry goes at the end of the system menu.
    CMenu* pSysMenu = GetSystemMenu(FALSE);
    if (pSysMenu != nullptr) {
        CString strAboutMenu = LoadResourceString(IDS_ABOUTBOX);
        if (!strAboutMenu.IsEmpty()) {
            pSysMenu->AppendMenu(MF_SEPARATOR);
            pSysMenu->AppendMenu(MF_STRING, IDM_ABOUTBOX, strAboutMenu);
        }
    }

    SetIcon(m_hAppIcon, TRUE);
    SetIcon(m_hAppIcon, FALSE);

    // One copy of the hand cursor shared by all eight buttons; the last of
    // them to go destroys it (null: they keep the arrow).
    HCURSOR hHandCursor = LoadHandCursor();

    m_bmpBackground.Attach(::LoadBitmapW(AfxGetResourceHandle(), MAKEINTRESOURCEW(IDB_BACKGROUND)));

    // Top to bottom: control 1000 with strip 137 down to control 1007 with strip 130.
    SkinButton* const pButtons[TOOL_COUNT] = {
        &m_btnTool1, &m_btnTool2, &m_btnTool3, &m_btnTool4,
        &m_btnTool5, &m_btnTool6, &m_btnTool7, &m_btnTool8,
    };
    for (int k = 0; k < TOOL_COUNT; ++k) {
        pButtons[k]->MoveWindow(0, kFirstButtonTop + kButtonHeight * k, kButtonWidth, kButtonHeight,
                                TRUE);
        pButtons[k]->LoadStrip(IDB_TOOL1 - k);
        pButtons[k]->SetButtonCursor(hHandCursor);
    }

    SetWindowPos(nullptr, 0, 0, kWindowWidth, WindowHeightForImage(), SWP_SHOWWINDOW);
    CenterWindow();

    // The tool table is read last, once, and kept for the window's life;
    // nothing else of the file is kept.
    for (int n = 1; n <= TOOL_COUNT; ++n)
        ReadToolEntry(n, m_strToolPath[n - 1], m_strToolDescription[n - 1],
                      m_strToolDefaultPath[n - 1]);
    m_pSetupFile.reset();

    // What a screen reader says of each button: the caption its strip
    // shows, and the tool's Description from setup.ini when there is one.
    // Nothing on the screen changes.
    for (int k = 0; k < TOOL_COUNT; ++k) {
        pButtons[k]->SetAccessibleName(ToolCaption(k));
        pButtons[k]->SetAccessibleDescription(m_strToolDescription[k]);
    }
    return TRUE;  // the dialog manager sets the focus
}

// 600 pixels, unless the client area of a window that tall would be shorter
// than the background image; then just as much taller as shows it whole.
// The system hands a program that is not DPI-aware the real DPI on XP, and
// on Vista and 7 at 120 DPI (or above it without DPI virtualisation): the
// caption grows with it (19, 24, 28 and 37 pixels at 96, 120, 144 and 192
// DPI under Wine) while the artwork stays in pixels, so at 144 DPI and above
// 600 rows would leave the image's bottom rows out. The frame is computed
// from the window's own styles, as the system will draw it, not measured.
// The width stays: the frame's sides do not grow with the DPI, and the
// image's last two columns, which the 800-pixel window never shows under
// its 3-pixel dialog frame, repeat the column before them.
int LauncherDialog::WindowHeightForImage() const
{
    BITMAP bm = {};
    if (!m_bmpBackground.GetSafeHandle() ||
        ::GetObjectW(m_bmpBackground.GetSafeHandle(), sizeof(bm), &bm) != sizeof(bm))
        return kWindowHeight;
    RECT rc = { 0, 0, bm.bmWidth, bm.bmHeight };
    if (!::AdjustWindowRectEx(&rc, GetStyle(), FALSE, static_cast<DWORD>(::GetWindowLongW(m_hWnd, GWL_EXSTYLE))))
        return kWindowHeight;
    const int cy = rc.bottom - rc.top;
    return cy > kWindowHeight ? cy : kWindowHeight;
}

void LauncherDialog::OnSysCommand(UINT nID, LPARAM)
{
    // The low four bits of a system command are the system's own.
    if ((nID & 0xFFF0) == IDM_ABOUTBOX) {
        AboutDialog dlgAbout;
        dlgAbout.DoModal();
        return;
    }
    Default();  // move, close and the rest as usual
}

void LauncherDialog::OnPaint()
{
    // Once the window shows, the launcher looks at its own file, on a
    // thread of its own: done here, between this paint and its buttons',
    // it would hold them back.
    if (!m_bSelfCheckStarted) {
        m_bSelfCheckStarted = TRUE;
        StartSelfCheck(m_hWnd, WM_SELF_CHECK_SAYS, m_strProgramDir, OwnFileName());
    }
    if (!IsIconic()) {
        Default();  // the background comes from OnEraseBkgnd
        return;
    }
    CPaintDC dc(this);
    SendMessage(WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc.GetSafeHdc()), 0);

    // The icon in the middle of the client area.
    CRect rcClient;
    GetClientRect(&rcClient);
    const int x = (rcClient.Width() - ::GetSystemMetrics(SM_CXICON) + 1) / 2;
    const int y = (rcClient.Height() - ::GetSystemMetrics(SM_CYICON) + 1) / 2;
    dc.DrawIcon(x, y, m_hAppIcon);
}

HCURSOR LauncherDialog::OnQueryDragIcon()
{
    return static_cast<HCURSOR>(m_hAppIcon);
}

// A client area larger than the image (Wine's frame leaves 7 rows more)
// shows no black band: what the image does not cover takes the colour of
// the image's edge beside it, its last column drawn on to the right, its
// last row down, its corner pixel in the corner.
void LauncherDialog::FillBeyondImage(CDC& dc, int cxClient, int cyClient, int cxImage, int cyImage) const
{
    if (cxImage <= 0 || cyImage <= 0)
        return;
    const int cxCovered = cxImage < cxClient ? cxImage : cxClient;
    const int cyCovered = cyImage < cyClient ? cyImage : cyClient;
    struct Piece { RECT rcDst; RECT rcSrc; bool bNeeded; };
    const Piece pieces[] = {
        { { cxImage, 0, cxClient, cyCovered }, { cxImage - 1, 0, cxImage, cyCovered }, cxClient > cxImage },
        { { 0, cyImage, cxCovered, cyClient }, { 0, cyImage - 1, cxCovered, cyImage }, cyClient > cyImage },
        { { cxImage, cyImage, cxClient, cyClient }, { cxImage - 1, cyImage - 1, cxImage, cyImage },
          cxClient > cxImage && cyClient > cyImage },
    };
    for (const Piece& piece : pieces)
        if (piece.bNeeded)
            m_bmpBackground.StretchDraw(&dc, &piece.rcDst, &piece.rcSrc);
}

// Composed off-screen and copied in one blit, so the window never shows a
// half-drawn background.
BOOL LauncherDialog::OnEraseBkgnd(CDC* pDC)
{
    if (m_bmpBackground.GetSafeHandle() == nullptr)
        return TRUE;  // nothing to show: taken as erased all the same
    if (pDC == nullptr || pDC->GetSafeHdc() == nullptr)
        return FALSE;
    CRect rcClient;
    GetClientRect(&rcClient);
    if (rcClient.IsRectEmpty())
        return TRUE;

    CDC dcMem;
    CBitmap bmpCompose;
    // Without the off-screen copy the blit would spread whatever the
    // memory context holds over the window: draw nothing instead.
    if (!dcMem.CreateCompatibleDC(nullptr) ||
        !bmpCompose.CreateCompatibleBitmap(pDC, rcClient.Width(), rcClient.Height()))
        return TRUE;
    CBitmap* pOldBitmap = dcMem.SelectObject(&bmpCompose);
    if (pOldBitmap == nullptr)
        return TRUE;

    BITMAP bm;
    memset(&bm, 0, sizeof(bm));
    m_bmpBackground.GetBitmap(&bm);
    const RECT rcImage = { 0, 0, bm.bmWidth, bm.bmHeight };
    m_bmpBackground.Draw(&dcMem, 0, 0, &rcImage);
    FillBeyondImage(dcMem, rcClient.Width(), rcClient.Height(), bm.bmWidth, bm.bmHeight);

    pDC->BitBlt(0, 0, rcClient.Width(), rcClient.Height(), &dcMem, 0, 0, SRCCOPY);

    // Their owners delete the bitmap, then the context, once it is out again.
    dcMem.SelectObject(pOldBitmap);
    return TRUE;
}

void LauncherDialog::OnOK() {}

void LauncherDialog::OnCancel()
{
    if (MessageBox("是否退出Kestrin移动存储安全程序？", "提示", MB_YESNO | MB_ICONQUESTION) == IDYES)
        CDialog::OnCancel();
}

void LauncherDialog::OnToolClicked(UINT nID)
{
    // The message map routes only controls 1000 to 1007 here.
    LaunchTool(static_cast<int>(nID - IDC_TOOL1));
}

void LauncherDialog::ReadToolEntry(int nEntry, CString& strPath, CString& strDescription,
                                   CString& strDefaultPath)
{
    // Without a usable folder there is no setup.ini to read: an empty one
    // would name \驱动和软件\setup.ini in the root of the current drive.
    if (m_strProgramDir.IsEmpty())
        return;
    if (!m_pSetupFile)
        m_pSetupFile.reset(new ToolTableFile(SetupFilePath(m_strProgramDir)));
    m_pSetupFile->ReadToolValues(nEntry, strPath, strDescription, strDefaultPath);
}

void LauncherDialog::LaunchTool(int nTool)
{
    if (nTool < 0 || nTool >= TOOL_COUNT)
        return;
    ToolChoice choice = ChooseToolFile(m_strSystemDrive, m_strToolDefaultPath[nTool], m_strProgramDir,
                                       m_strToolPath[nTool]);
    if (choice.nSource == ToolChoice::NOT_FOUND) {
        // A folder the launcher cannot use is said as it is: the tool
        // table could not be read, so "not found" would be a false word.
        if (m_strProgramDir.IsEmpty() && !m_strProgramDirUnusable.IsEmpty())
            MessageBox(m_strProgramDirUnusable, "错误", MB_ICONERROR);
        else
            MessageBox("没有找到配置的可执行程序!", "错误", MB_ICONERROR);
        return;
    }
    // A stick file of a sealed stick starts only as it was sealed; the
    // programs checked stay unchangeable until the shell has started it.
    CString strRefusal;
    SealHold hold;
    HCURSOR hOldCursor = ::SetCursor(::LoadCursorW(nullptr, MAKEINTRESOURCEW(32514))  /* IDC_WAIT */);
    BOOL bRefused = SealRefusal(m_strProgramDir, choice, strRefusal, &hold);
    ::SetCursor(hOldCursor);
    if (bRefused) {
        MessageBox(strRefusal, SEAL_BOX_CAPTION, MB_ICONWARNING);
        return;
    }
    AfxInitShellCom();
    ::ShellExecuteW(nullptr, L"Open", CWideText(choice.strFile), nullptr, CWideText(choice.strDirectory),
                    SW_SHOWNORMAL);
}

LRESULT LauncherDialog::OnSelfCheckSays(WPARAM, LPARAM lParam)
{
    std::unique_ptr<CString> pText(reinterpret_cast<CString*>(lParam));
    if (pText)
        MessageBox(*pText, SEAL_BOX_CAPTION, MB_ICONWARNING);
    return 0;
}
