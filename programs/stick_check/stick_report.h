// StickReport: what every button of a stick opens and what is wrong with
// the stick, worked out with the launcher's own reading of the tool table
// and its own choice of the file a click opens.
#pragma once

#include "framework/win32.h"
#include "framework/c_string.h"
#include "launcher/tool_table.h"
#include "programs/stick_check/findings.h"
#include "programs/stick_check/shell_view.h"

#include <string>
#include <utility>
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
    BOOL bSection = FALSE;     // setup.ini has a section for it
    ToolChoice choice;         // what a click opens here
    BOOL bFolder = FALSE;      // the choice is a folder
    ShellOpen open;            // what the shell then does with it
};

// The format of a sentence filled in; Add has checked its blanks.
std::string FillIn(LPCSTR pszFormat, ...);

struct StickReport
{
    std::vector<ButtonRow> rows;
    // One plain sentence each (program text): what is wrong, so that a
    // click does not do what was meant here or on another machine, and how
    // to mend it. They make the exit status 1.
    std::vector<std::string> findings;
    // Worth knowing but changing no click (a cut Description, a line that
    // looks like a comment and is none): they leave the exit status alone.
    std::vector<std::string> notes;

    // The sentence of kind K (findings.h) with its blanks filled in, added
    // to the findings or the notes as its row says.
    template <Finding K, typename... Args>
    void Add(Args... args)
    {
        constexpr char kConversions[] = { ConversionFor<Args>()..., '\0' };
        static_assert(FormatTakes(RowOf(K).pszFormat, kConversions),
                      "the arguments do not fit the blanks of the sentence");
        std::string strSentence = FillIn(RowOf(K).pszFormat, args...);
        (RowOf(K).nWeight == Weight::COUNTS ? findings : notes).push_back(std::move(strSentence));
    }
};

// Checks the stick. FALSE, with the reason in strError, when it cannot be
// checked at all (no such folder, no access to it, a setup.ini far too big).
BOOL CheckStick(const StickOptions& options, StickReport& report, std::string& strError);

// The report as lines of program text, unwrapped: a short block per button,
// then the findings and the notes, one line each.
std::string FormatReport(const StickOptions& options, const StickReport& report);

// A printf-style format into program text.
std::string Say(LPCSTR pszFormat, ...) __attribute__((format(gnu_printf, 1, 2)));
// The system's text for a Win32 error code, without its line end.
std::string SystemMessage(DWORD nError);
// The text without a double-byte character cut in half at its end (a value
// the profile reader cut at 1,023 bytes may end in a lead byte).
CString WholeCharacters(const CString& strText);
