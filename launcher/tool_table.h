// The tool table and the choice of what a click opens, shared by the
// launcher window and the stick check so that the two can never disagree:
//   ToolCaption                     the caption painted into a tool's button
//   ToolFolderPath, SetupFilePath   where a stick keeps its tools and setup.ini
//   ReadToolValues                  one section Tools_N of setup.ini
//   ToolCandidate, ChooseToolFile   the file a click opens and its working directory
#pragma once

#include "framework/win32.h"
#include "framework/c_string.h"

// Number of tool buttons, and so of entries in the tool table.
const int TOOL_COUNT = 8;
// Each value is read into a buffer of this size: at most 1023 bytes arrive.
const int TOOL_VALUE_BUFFER_SIZE = 1024;

// The caption painted into the strip of tool nTool's button (0 at the top:
// 自动备份 ... 清痕工具), as program text; empty for another index. The
// window's screen-reader names and the stick check's rows both use it.
LPCSTR ToolCaption(int nTool);

// The folder 驱动和软件 beside the program, and setup.ini in it.
CString ToolFolderPath(const CString& strProgramDir);
CString SetupFilePath(const CString& strProgramDir);

// Reads the values Path, Description and DefaultPath of section
// Tools_<nEntry> of the file pszSetupFile. A value that is missing or empty
// leaves its string as it was. The values are program text (GBK) on every
// machine: the profile API reads the file on a 936 machine, ProfileFile
// (launcher/profile_file.h) by the same rules anywhere else.
void ReadToolValues(LPCSTR pszSetupFile, int nEntry, CString& strPath, CString& strDescription,
                    CString& strDefaultPath);
// One value by the profile API, as ReadToolValues reads it on a 936 machine.
CString ReadProfileValue(LPCSTR pszSetupFile, LPCSTR pszSection, LPCSTR pszKey);

// A configured value below a base folder: base, one backslash, value.
CString ToolCandidate(const CString& strBase, const CString& strValue);

// What a click on a tool's button opens.
struct ToolChoice
{
    enum Source { NOT_FOUND, SYSTEM_DRIVE, PROGRAM_DIR };
    Source nSource = NOT_FOUND;
    CString strFile;       // the file or folder handed to the shell
    CString strDirectory;  // its working directory
};

// DefaultPath below the system drive when it names an existing entry,
// otherwise Path below the program directory when it does, otherwise
// nothing. An empty value is never tried.
ToolChoice ChooseToolFile(const CString& strSystemDrive, const CString& strDefaultPath,
                          const CString& strProgramDir, const CString& strPath);
