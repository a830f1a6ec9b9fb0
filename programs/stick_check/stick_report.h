// StickReport: what every button of a stick opens and what is wrong with
// the stick, worked out with the launcher's own reading of the tool table
// and its own choice of the file a click opens.
#pragma once

#include "framework/win32.h"
#include "framework/c_string.h"
#include "launcher/tool_table.h"

#include <string>
#include <vector>

struct StickOptions
{
    CString strProgramDir;   // the stick's root: where Velmora.exe sits (E: or E:\tools)
    CString strSystemDrive;  // this machine's system drive (C:)
    BOOL bStickOnly = FALSE; // as on a machine with nothing installed: only Path counts
};

struct ButtonRow
{
    int nButton = 0;           // 1 to 8, top to bottom
    CString strCaption;        // 自动备份 ... 清痕工具
    CString strPath;           // the values the launcher reads
    CString strDescription;
    CString strDefaultPath;
    ToolChoice choice;         // what a click opens here
    BOOL bFolder = FALSE;      // the choice is a folder
};

struct StickReport
{
    std::vector<ButtonRow> rows;
    // One plain sentence each (ANSI text): what is wrong and how to mend it.
    std::vector<std::string> findings;
};

// Checks the stick. FALSE, with the reason in strError, when it cannot be
// checked at all (no such folder, no access to it, a setup.ini far too big).
BOOL CheckStick(const StickOptions& options, StickReport& report, std::string& strError);

// The report as lines of ANSI text.
std::string FormatReport(const StickOptions& options, const StickReport& report);

// A printf-style format into ANSI text.
std::string Say(LPCSTR pszFormat, ...) __attribute__((format(gnu_printf, 1, 2)));
// The system's text for a Win32 error code, without its line end.
std::string SystemMessage(DWORD nError);
