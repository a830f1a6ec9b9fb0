// Resource identifiers shared by the resource script and the program.
// Plain #defines only: windres reads this file too.
#ifndef VELMORA_RES_RESOURCE_H
#define VELMORA_RES_RESOURCE_H

// Dialogs and strings
#define IDD_ABOUTBOX            100
#define IDS_ABOUTBOX            101
#define IDD_LAUNCHER_DIALOG     102

// Icon and bitmaps
#define IDR_MAINFRAME           128
#define IDB_BACKGROUND          129
// Button strips, 765 x 30, five frames of 153 x 30. The column runs from
// IDB_TOOL1 at the top (自动备份) down to IDB_TOOL8 at the bottom (清痕工具).
#define IDB_TOOL8               130
#define IDB_TOOL7               131
#define IDB_TOOL6               132
#define IDB_TOOL5               133
#define IDB_TOOL4               134
#define IDB_TOOL3               135
#define IDB_TOOL2               136
#define IDB_TOOL1               137
// Shipped in the resources, loaded by no part of the program: the logo as the
// header shows it (64 x 64), a seven-frame strip for a button in check mode
// (1071 x 30) and the background's header band (796 x 87).
#define IDB_LOGO                138
#define IDB_CHECK_STRIP         139
#define IDB_HEADER              140

// Controls of the launcher window: tool buttons from top to bottom, then
// the hidden markup label.
#define IDC_TOOL1               1000
#define IDC_TOOL2               1001
#define IDC_TOOL3               1002
#define IDC_TOOL4               1003
#define IDC_TOOL5               1004
#define IDC_TOOL6               1005
#define IDC_TOOL7               1006
#define IDC_TOOL8               1007
#define IDC_MARKUP              1008

// System-menu command of the About entry
#define IDM_ABOUTBOX            0x0010

#endif
