// The tool table and the choice of what a click opens, shared by the
// launcher window and the stick check so that the two can never disagree:
//   ToolCaption                     the caption painted into a tool's button
//   ToolFolderPath, SetupFilePath   where a stick keeps its tools and setup.ini
//   ToolTableFile                   setup.ini read once, by the system's
//                                   profile reader or by ProfileFile
//   ToolCandidate, ChooseToolFile   the file a click opens and its working directory
#pragma once

#include "framework/win32.h"
#include "framework/c_string.h"
#include "launcher/profile_file.h"

// Number of tool buttons, and so of entries in the tool table.
const int TOOL_COUNT = 8;
// The most bytes of program text a value keeps: a longer one is cut to the
// whole characters that fit (1,023, as a buffer of 1,024 bytes holds them).
const int TOOL_VALUE_MAX_BYTES = 1023;
// The buffer of the ANSI profile call that the limit comes from, in bytes.
const int TOOL_VALUE_BUFFER_SIZE = TOOL_VALUE_MAX_BYTES + 1;
// The buffer each value is read into, in UTF-16 characters. Two more than
// the limit: a quoted value of 1,023 characters then arrives with its
// closing quote inside the buffer, so that the reader discards the quotes
// and keeps the value whole, as the profile API is documented to do (Wine's
// reader drops the value's last character when the closing quote falls just
// past the buffer). Longer values are cut to TOOL_VALUE_MAX_BYTES afterwards.
const int TOOL_VALUE_BUFFER_CHARS = TOOL_VALUE_MAX_BYTES + 2;

// The caption painted into the strip of tool nTool's button (0 at the top:
// 自动备份 ... 清痕工具), as program text; empty for another index. The
// window's screen-reader names and the stick check's rows both use it.
LPCSTR ToolCaption(int nTool);

// The folder 驱动和软件 beside the program, and setup.ini in it.
CString ToolFolderPath(const CString& strProgramDir);
CString SetupFilePath(const CString& strProgramDir);

// setup.ini as the launcher reads it, once however many values are read.
// The values are program text (GBK) on every machine: the profile API reads
// the file on a 936 machine; anywhere else the API would decode it with the
// machine's code page, so ProfileFile (launcher/profile_file.h) reads it by
// the same rules. This is the one place where that choice is made.
class ToolTableFile
{
public:
    explicit ToolTableFile(LPCSTR pszSetupFile);

    // Whether the system's profile reader reads the file (on a 936 machine).
    BOOL SystemReads() const { return m_bSystemReads; }
    // One value, at most TOOL_VALUE_MAX_BYTES bytes; empty when it is
    // missing or empty.
    CString GetValue(LPCSTR pszSection, LPCSTR pszKey) const;
    // Path, Description and DefaultPath of section Tools_<nEntry>. A value
    // that is missing or empty leaves its string as it was.
    void ReadToolValues(int nEntry, CString& strPath, CString& strDescription,
                        CString& strDefaultPath) const;

private:
    CString m_strFile;
    BOOL m_bSystemReads;
    ProfileFile m_file;  // the file read and parsed once, off 936
};

// One value by the profile API, as ToolTableFile reads it on a 936 machine.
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
