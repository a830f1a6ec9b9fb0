// FixEncoding: rewrites a stick's setup.ini saved as UTF-8 or UTF-16 in GBK
// (code page 936, whatever the machine's), the only change the stick check
// ever makes; and the sentences for what a failed step left behind.
#pragma once

#include "framework/win32.h"
#include "framework/c_string.h"

#include <string>

// The original stays as setup.ini.bak; the new text is written to a file
// beside it and put in place with one replace. TRUE when the file now is
// GBK text (also when it was already), with what was done in strMessage;
// FALSE with the reason, and where the original is, when it was not done.
//
// What it rewrites: UTF-16 with a byte-order mark; UTF-8 with a mark, unless
// its paths read as GBK name existing files (then it is GBK and a rewrite
// would break it); UTF-8 without a mark only when its paths read as UTF-8
// name existing files and read as GBK name none. Valid UTF-8 without a mark
// whose paths name files in neither reading (or that differs from GBK only
// outside its paths) could be either: it says so and writes nothing. The
// paths are the Path values below strProgramDir and the DefaultPath values
// below strSystemDrive.
BOOL FixEncoding(const CString& strSetup, const CString& strProgramDir, const CString& strSystemDrive,
                 std::string& strMessage);

// Whether the name of the backup is free, from GetFileAttributes: only a
// file or path that is not found leaves it free; any other failure (no
// access, a name too long) leaves it unknown.
enum class BackupName { FREE, TAKEN, UNKNOWN };
BackupName BackupNameState(DWORD nAttributes, DWORD nError);

// What a failed ReplaceFile left, and what was done about it.
struct ReplaceFailure
{
    DWORD nReplaceError = 0;     // GetLastError after ReplaceFile
    // Where the files are now, looked at after the failure (and after the
    // attempt to put the original back, when one was made).
    BOOL bSetupThere = FALSE;    // setup.ini exists
    BOOL bBackupThere = FALSE;   // setup.ini.bak exists
    BOOL bRestoreTried = FALSE;  // the original was moved back from the backup's name
    DWORD nRestoreError = 0;     // ... and failed with this, 0 when it worked
    BOOL bTempLeft = FALSE;      // the new text still lies in the temporary file
};

// Whether the original must be moved back from the backup's name: the
// documented outcome 1177, or any failure after which setup.ini is gone
// while setup.ini.bak is there.
BOOL MustRestore(DWORD nReplaceError, BOOL bSetupThere, BOOL bBackupThere);
// Whether the temporary file may go: not while it may hold the only copy.
BOOL MayDeleteTemp(const ReplaceFailure& failure);

// The true sentence for the outcome: what the system said, whether
// setup.ini is unchanged, and, when the original is left as setup.ini.bak,
// that and how to restore it.
std::string ReplaceFailureMessage(const ReplaceFailure& failure, LPCSTR pszSetup, LPCSTR pszBackup,
                                  LPCSTR pszTemp);

// What a failure to write the new text beside setup.ini means, in the
// system's own words and ours (the disk is full, the name is too long, ...).
std::string WriteFailureReason(DWORD nError);
