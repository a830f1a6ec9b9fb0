// FixEncoding: rewrites a stick's setup.ini saved as UTF-8 or UTF-16 in GBK
// (code page 936, whatever the machine's), the only change the stick check
// ever makes; and the sentences for what a failed step left behind.
#pragma once

#include "framework/win32.h"
#include "framework/c_string.h"

#include <string>
#include <vector>

// The original is copied to setup.ini.bak, a name claimed with CREATE_NEW
// and held without sharing until the end, so that a second run at the same
// time is refused and sees that one is at work; the new text is written to
// a stk*.tmp beside it and moved over setup.ini in one write-through step,
// so that setup.ini is there, old or new, at every moment. TRUE when the
// file now is GBK text (also when it was already), with what was done in
// strMessage; FALSE with the reason, and where the original is, when it was
// not done.
//
// What it rewrites: UTF-16 with a byte-order mark (characters GBK lacks
// only in comments are dropped, and it says so); UTF-8 with a mark, unless
// its paths read as GBK name existing files (then it is GBK and a rewrite
// would break it); UTF-8 without a mark only when its paths read as UTF-8
// name existing files and read as GBK name none. Valid UTF-8 without a mark
// whose paths name files in neither reading (or that differs from GBK only
// outside its paths) could be either: it says so and writes nothing; so
// does a file some of whose paths are found only as GBK and others only as
// UTF-8. The paths are the Path values below strProgramDir and the
// DefaultPath values below strSystemDrive.
BOOL FixEncoding(const CString& strSetup, const CString& strProgramDir, const CString& strSystemDrive,
                 std::string& strMessage);

// What a setup.ini.bak that is already there is, next to setup.ini (whose
// bytes a run read as setupBytes): another run's, still being written (it
// holds the file without sharing); beside a setup.ini that has changed
// since (another run has just put its new text in place); what a run that
// was stopped left (setup.ini's own bytes, or their beginning: setup.ini is
// untouched); or something else, which may be an older original.
enum class BackupFound { IN_USE, SETUP_CHANGED, COPY_OF_SETUP, OTHER };
BackupFound WhatBackupIs(const CString& strBackup, const CString& strSetup, const std::string& setupBytes);
// The sentence for a backup name that is taken, by what the file is.
std::string BackupTakenMessage(BackupFound nFound, LPCSTR pszSetup, LPCSTR pszBackup);

// The temporary files a stopped run can leave in the folder: stk*.tmp, the
// names GetTempFileName gives with our prefix. Full paths, sorted.
std::vector<CString> LeftoverTempFiles(const CString& strFolder);

// What a failed move of the new text over setup.ini left, and the true
// sentence for it: the move is one step, so setup.ini is the original.
struct MoveFailure
{
    DWORD nMoveError = 0;       // GetLastError after MoveFileEx
    BOOL bSetupThere = TRUE;    // setup.ini exists, looked at afterwards
    BOOL bBackupLeft = FALSE;   // our copy in setup.ini.bak could not be removed
    BOOL bTempLeft = FALSE;     // the temporary file could not be removed
};
std::string MoveFailureMessage(const MoveFailure& failure, LPCSTR pszSetup, LPCSTR pszBackup, LPCSTR pszTemp);

// What a failure to write the new text beside setup.ini means, in the
// system's own words and ours (the disk is full, the name is too long, ...).
std::string WriteFailureReason(DWORD nError);

// Writes all the bytes to an open file and flushes them to the disk; FALSE,
// with the system's error in *pnError, when a write or the flush fails.
BOOL WriteAllAndFlush(HANDLE hFile, const std::string& bytes, DWORD* pnError);

// Whether a move refused with this error met a file that another program
// holds open (or one that is read-only, or a write-protected disk).
bool RefusedAsHeld(DWORD nError);

// Moves pwszFrom over pwszTo in one step that the system does whole or not
// at all, written through. A program that reads the target (the launcher,
// a second check) holds it for a moment and the replace is refused
// meanwhile: it is tried again for about a second. FALSE with the system's
// error in nError.
BOOL MoveOverInOneStep(LPCWSTR pwszFrom, LPCWSTR pwszTo, DWORD& nError);
