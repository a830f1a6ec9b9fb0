// LauncherDialog: the launcher's main window (dialog template 102).
//
// An 800 by 600 window, centred on the screen, with a background image and
// a column of eight image buttons at its left edge; each button starts the
// tool configured for it in setup.ini (the tool table). The table is read
// once while the window initialises; a click looks for the tool's file
// under the system drive, then under the program directory, and hands the
// first one that exists to the shell. The system menu carries the About
// entry, every way of closing asks first, Enter and help requests do
// nothing. A screen reader hears each button by its caption, with its
// tool's Description; a keyboard user sees the focus once the keyboard is
// used (SkinButton).
#pragma once

#include "framework/win32.h"
#include "framework/c_dialog.h"
#include "framework/c_string.h"
#include "controls/markup_label/markup_label.h"
#include "controls/skin_button/skin_button.h"
#include "gfx/skin_bitmap.h"
#include "launcher/program_folders.h"
#include "launcher/tool_table.h"

#include <memory>

class LauncherDialog : public CDialog
{
public:
    // The folders that configured paths are resolved against come from the
    // application object, which owns them.
    explicit LauncherDialog(const ProgramFolders& folders, CWnd* pParent = nullptr);
    // The folders of the running process, derived as the application does.
    explicit LauncherDialog(CWnd* pParent = nullptr);
    ~LauncherDialog() override;

    // Help requests open nothing.
    void WinHelp(DWORD_PTR dwData, UINT nCmd = HELP_CONTEXT) override;

    // Reads section Tools_<nEntry> of setup.ini into the three strings.
    // A value that is missing or empty leaves its string as it was. The
    // file is read once for all the entries read while the window
    // initialises; nothing is read when the program directory is unusable.
    void ReadToolEntry(int nEntry, CString& strPath, CString& strDescription,
                       CString& strDefaultPath);
    // Starts the tool of index nTool (0 to 7) through the shell, or tells
    // the user that it was not found (or that the program directory's name
    // cannot be used, and why).
    void LaunchTool(int nTool);

    SkinBitmap m_bmpBackground;   // bitmap 129, attached while initialising
    MarkupLabel m_markupLabel;    // control 1008: hidden and empty
    SkinButton m_btnTool8;        // control 1007
    SkinButton m_btnTool7;
    SkinButton m_btnTool6;
    SkinButton m_btnTool5;
    SkinButton m_btnTool4;
    SkinButton m_btnTool3;
    SkinButton m_btnTool2;
    SkinButton m_btnTool1;        // control 1000
    HICON m_hAppIcon;             // window icon, minimised picture, drag icon
    CString m_strToolPath[TOOL_COUNT];
    CString m_strToolDescription[TOOL_COUNT];  // never shown; what a screen reader says of a button
    CString m_strToolDefaultPath[TOOL_COUNT];

    // Handed down at construction and only read: E: or E:\tools (empty when
    // the folder's name cannot be used, m_strProgramDirUnusable says why),
    // and D:.
    CString m_strProgramDir;
    CString m_strSystemDrive;
    CString m_strProgramDirUnusable;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    // Enter does nothing.
    void OnOK() override;
    // Escape, the close box, Alt+F4 and Close: ends the window only when
    // the user confirms.
    void OnCancel() override;

    void OnSysCommand(UINT nID, LPARAM lParam);
    void OnPaint();
    HCURSOR OnQueryDragIcon();
    BOOL OnEraseBkgnd(CDC* pDC);
    void OnToolClicked(UINT nID);

    DECLARE_MESSAGE_MAP()

private:
    // The outer height that shows the whole background image (see the source).
    int WindowHeightForImage() const;
    void FillBeyondImage(CDC& dc, int cxClient, int cyClient, int cxImage, int cyImage) const;

    // setup.ini while the tool table is read, then nothing of it.
    std::unique_ptr<ToolTableFile> m_pSetupFile;
};
