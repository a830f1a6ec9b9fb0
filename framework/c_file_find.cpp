// CFileFind (see c_file_find.h).
#include "framework/c_file_find.h"
#include "framework/code_page.h"

#include <string.h>

// Walks the entries matching a pattern one at a time. FindFile drops any earlier search and
// fetches the first match, FindNextFile overwrites m_found with the next, and the getters read it
// only while m_bFound is set.
CFileFind::CFileFind() { memset(&m_found, 0, sizeof(m_found)); }

CFileFind::~CFileFind() { Close(); }

BOOL CFileFind::FindFile(LPCSTR pszName)
{
    Close();
    if (!pszName || !*pszName)
        pszName = "*.*";
    m_hFind = ::FindFirstFileW(CWideText(pszName), &m_found);
    m_bFound = m_hFind != INVALID_HANDLE_VALUE;
    return m_bFound;
}

BOOL CFileFind::FindNextFile()
{
    if (m_hFind == INVALID_HANDLE_VALUE)
        return FALSE;
    // Past the last match m_bFound turns FALSE, but the handle stays open until Close.
    m_bFound = ::FindNextFileW(m_hFind, &m_found);
    return m_bFound;
}

void CFileFind::Close()
{
    if (m_hFind != INVALID_HANDLE_VALUE) {
        ::FindClose(m_hFind);
        m_hFind = INVALID_HANDLE_VALUE;
    }
    m_bFound = FALSE;
    memset(&m_found, 0, sizeof(m_found));
}

CString CFileFind::GetFileName() const
{
    CString strName;
    if (!m_bFound)
        return strName;
    // A name GBK cannot hold goes by its short name, never with '?' in it;
    // without one there is no name the program could use.
    if (!TextFromWideExact(m_found.cFileName, -1, strName))
        TextFromWideExact(m_found.cAlternateFileName, -1, strName);
    return strName;
}

BOOL CFileFind::IsDirectory() const
{
    return m_bFound && (m_found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}
