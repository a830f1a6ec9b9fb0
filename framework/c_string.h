// CString: a byte string in the program's code page, 936 (GBK).
//
// One heap buffer, always NUL-terminated. Searches for characters go
// through the C runtime's multibyte functions and substring searches step
// over double-byte characters the same way, so a GBK trail byte that
// happens to equal '\\' (for example in 乗, 81 5C) is never taken for a
// separator. Case-insensitive comparisons use the
// multibyte comparisons of the C runtime, whose code page start-up sets to
// 936 before anything else runs, whatever the machine's ANSI code page.
#pragma once

#include "framework/win32.h"

#include <cstdarg>

class CString
{
public:
    CString();
    CString(const CString& other);
    CString(CString&& other) noexcept;
    CString(LPCSTR psz);                    // null gives an empty string
    CString(char ch, int nRepeat = 1);
    CString(LPCSTR pch, int nLength);       // exactly nLength bytes
    ~CString();

    CString& operator=(const CString& other);
    CString& operator=(CString&& other) noexcept;
    CString& operator=(LPCSTR psz);

    operator LPCSTR() const { return m_pch ? m_pch : ""; }

    int GetLength() const { return m_nLength; }
    BOOL IsEmpty() const { return m_nLength == 0; }
    void Empty();

    char GetAt(int nIndex) const;
    char operator[](int nIndex) const { return GetAt(nIndex); }
    void SetAt(int nIndex, char ch);

    CString& operator+=(const CString& other);
    CString& operator+=(LPCSTR psz);
    CString& operator+=(char ch);

    friend CString operator+(const CString& a, const CString& b);
    friend CString operator+(const CString& a, LPCSTR b);
    friend CString operator+(LPCSTR a, const CString& b);
    friend CString operator+(const CString& a, char b);
    friend CString operator+(char a, const CString& b);

    // Byte-wise order of multibyte characters (_mbscmp); 0 when equal.
    int Compare(LPCSTR psz) const;
    // Ignores case in the current multibyte code page (_mbsicmp).
    int CompareNoCase(LPCSTR psz) const;

    // TRUE when the string begins with pszPrefix, ignoring case and taking a
    // double-byte character as one unit. nBytes limits how many bytes of the
    // prefix take part; -1 means the whole prefix.
    BOOL StartsWithNoCase(LPCSTR pszPrefix, int nBytes = -1) const;
    static BOOL PrefixNoCase(LPCSTR psz, LPCSTR pszPrefix, int nBytes = -1);

    // Never pass a CString itself through the variable arguments: cast it
    // to LPCSTR (GCC passes class objects there by hidden reference).
    void Format(LPCSTR pszFormat, ...) __attribute__((format(gnu_printf, 2, 3)));
    void FormatV(LPCSTR pszFormat, va_list args);

    // Byte index of the first match at or after nStart, or -1.
    int Find(char ch, int nStart = 0) const;
    int Find(LPCSTR pszSub, int nStart = 0) const;
    // Byte index of the last occurrence of ch, or -1.
    int ReverseFind(char ch) const;

    CString Left(int nCount) const;
    CString Mid(int nFirst) const;
    CString Mid(int nFirst, int nCount) const;
    CString Right(int nCount) const;

    // Replaces every occurrence, scanning left to right; returns how many.
    int Replace(LPCSTR pszOld, LPCSTR pszNew);
    int Replace(char chOld, char chNew);

    void MakeUpper();
    void MakeLower();

    // Direct access to the buffer: room for at least nMinBufLength bytes
    // plus the terminator. ReleaseBuffer(-1) takes the length up to the
    // first NUL (never beyond the buffer).
    LPSTR GetBuffer(int nMinBufLength);
    LPSTR GetBufferSetLength(int nNewLength);
    void ReleaseBuffer(int nNewLength = -1);

private:
    void Assign(LPCSTR pch, int nLength);
    void Append(LPCSTR pch, int nLength);
    void Reserve(int nCapacity);    // bytes excluding the terminator

    char* m_pch = nullptr;
    int m_nLength = 0;
    int m_nCapacity = 0;
};

inline bool operator==(const CString& a, const CString& b) { return a.Compare(b) == 0; }
inline bool operator==(const CString& a, LPCSTR b) { return a.Compare(b) == 0; }
inline bool operator==(LPCSTR a, const CString& b) { return b.Compare(a) == 0; }
inline bool operator!=(const CString& a, const CString& b) { return a.Compare(b) != 0; }
inline bool operator!=(const CString& a, LPCSTR b) { return a.Compare(b) != 0; }
inline bool operator!=(LPCSTR a, const CString& b) { return b.Compare(a) != 0; }
inline bool operator<(const CString& a, const CString& b) { return a.Compare(b) < 0; }
