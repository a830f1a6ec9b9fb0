// CFileFind: a directory-entry search (FindFirstFileW / FindNextFileW, with
// the names converted as program text).
// The search handle belongs to the object and is closed by Close or the
// destructor, whichever comes first.
#pragma once

#include "framework/win32.h"
#include "framework/c_string.h"

class CFileFind
{
public:
    CFileFind();
    ~CFileFind();
    CFileFind(const CFileFind&) = delete;
    CFileFind& operator=(const CFileFind&) = delete;

    // Starts a search for pszName (a path, wildcards allowed; null means
    // "*.*"). TRUE when at least one entry matches; it succeeds for files
    // and folders alike. Any earlier search is closed first.
    BOOL FindFile(LPCSTR pszName = nullptr);
    // Steps to the next match; FALSE when the current one is the last.
    BOOL FindNextFile();
    void Close();

    // The entry found most recently.
    CString GetFileName() const;
    BOOL IsDirectory() const;

private:
    HANDLE m_hFind = INVALID_HANDLE_VALUE;
    WIN32_FIND_DATAW m_found;
    BOOL m_bFound = FALSE;
};
