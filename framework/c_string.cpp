// CString: byte string of the program's code page (see c_string.h).
#include "framework/c_string.h"
#include "framework/code_page.h"

#include <mbctype.h>
#include <mbstring.h>
#include <stdio.h>
#include <string.h>

#include <cassert>
#include <utility>

namespace {

// The multibyte searches and comparisons below follow the C runtime's
// multibyte code page. Set it to the program's code page (936, whatever the
// machine's ANSI code page is) before any other static object is built, so
// that even the global application object and everything it does already
// sees double-byte characters as units.
struct MultibyteCodePageInit
{
    MultibyteCodePageInit() { _setmbcp(PROGRAM_CODE_PAGE); }
};
// Priorities up to 100 are reserved for the implementation, so 101 is the earliest a program may
// ask for; objects without a priority are built later.
MultibyteCodePageInit g_multibyteCodePageInit __attribute__((init_priority(101)));

const unsigned char* Bytes(LPCSTR psz) { return reinterpret_cast<const unsigned char*>(psz); }

int SafeLength(LPCSTR psz) { return psz ? static_cast<int>(strlen(psz)) : 0; }

// First occurrence of pszSub in psz that starts on a character boundary,
// or null. The runtime's _mbsstr is not multibyte-aware on every platform
// we run on, so the walk over characters is done here.
const unsigned char* FindSubstring(const unsigned char* psz, LPCSTR pszSub)
{
    size_t nSub = strlen(pszSub);
    for (const unsigned char* p = psz; ; ) {
        // Tested before the end check, so an empty pszSub matches at once, even at the terminator.
        // strncmp stops at a NUL and does not read past the text.
        if (strncmp(reinterpret_cast<LPCSTR>(p), pszSub, nSub) == 0)
            return p;
        if (*p == '\0')
            return nullptr;
        p = Bytes(NextChar(reinterpret_cast<LPCSTR>(p)));
    }
}

} // namespace

CString::CString() = default;

CString::CString(const CString& other) { Assign(other.m_pch, other.m_nLength); }

CString::CString(CString&& other) noexcept
    : m_pch(other.m_pch), m_nLength(other.m_nLength), m_nCapacity(other.m_nCapacity)
{
    // Leaves the source as a valid empty string that can be assigned to again.
    other.m_pch = nullptr;
    other.m_nLength = 0;
    other.m_nCapacity = 0;
}

CString::CString(LPCSTR psz) { Assign(psz, SafeLength(psz)); }

// A count of zero or less gives an empty string with no buffer; CString('-', 3) allocates four
// bytes, the last for the terminator.
CString::CString(char ch, int nRepeat)
{
    if (nRepeat <= 0)
        return;
    Reserve(nRepeat);
    memset(m_pch, ch, nRepeat);
    m_nLength = nRepeat;
    m_pch[m_nLength] = '\0';
}

CString::CString(LPCSTR pch, int nLength)
{
    // Copies by count and does not stop at a NUL, so pch needs no terminator but must have nLength
    // readable bytes.
    if (pch && nLength > 0)
        Assign(pch, nLength);
}

CString::~CString() { delete[] m_pch; }

CString& CString::operator=(const CString& other)
{
    if (this != &other)
        Assign(other.m_pch, other.m_nLength);
    return *this;
}

CString& CString::operator=(CString&& other) noexcept
{
    if (this != &other) {
        delete[] m_pch;
        m_pch = other.m_pch;
        m_nLength = other.m_nLength;
        m_nCapacity = other.m_nCapacity;
        other.m_pch = nullptr;
        other.m_nLength = 0;
        other.m_nCapacity = 0;
    }
    return *this;
}

CString& CString::operator=(LPCSTR psz)
{
    Assign(psz, SafeLength(psz));
    return *this;
}


// Frees the buffer, while assigning an empty string keeps it for reuse. Pointers from GetBuffer
// are invalid afterwards.
void CString::Empty()
{
    delete[] m_pch;
    m_pch = nullptr;
    m_nLength = 0;
    m_nCapacity = 0;
}

char CString::GetAt(int nIndex) const
{
    assert(nIndex >= 0 && nIndex < m_nLength);
    // Still needed where NDEBUG removes the assert: a bad index, including one equal to the
    // length, then reads as NUL.
    if (nIndex < 0 || nIndex >= m_nLength)
        return '\0';
    return m_pch[nIndex];
}

void CString::SetAt(int nIndex, char ch)
{
    assert(nIndex >= 0 && nIndex < m_nLength);
    if (nIndex >= 0 && nIndex < m_nLength)
        m_pch[nIndex] = ch;
}

CString& CString::operator+=(const CString& other)
{
    // The length is passed by value, and Append copes with its own buffer as source, so s += s
    // doubles the text.
    Append(other.m_pch, other.m_nLength);
    return *this;
}

CString& CString::operator+=(LPCSTR psz)
{
    Append(psz, SafeLength(psz));
    return *this;
}

CString& CString::operator+=(char ch)
{
    Append(&ch, 1);
    return *this;
}

CString operator+(const CString& a, const CString& b)
{
    CString s(a);
    s += b;
    return s;
}

CString operator+(const CString& a, LPCSTR b)
{
    CString s(a);
    s += b;
    return s;
}

CString operator+(LPCSTR a, const CString& b)
{
    CString s(a);
    s += b;
    return s;
}

CString operator+(const CString& a, char b)
{
    CString s(a);
    s += b;
    return s;
}

CString operator+(char a, const CString& b)
{
    CString s(a);
    s += b;
    return s;
}

int CString::Compare(LPCSTR psz) const
{
    // Comparison ends at the first NUL, so bytes after an embedded one don't count. Null compares
    // like an empty string.
    return _mbscmp(Bytes(*this), Bytes(psz ? psz : ""));
}

int CString::CompareNoCase(LPCSTR psz) const
{
    return _mbsicmp(Bytes(*this), Bytes(psz ? psz : ""));
}

BOOL CString::PrefixNoCase(LPCSTR psz, LPCSTR pszPrefix, int nBytes)
{
    if (!psz || !pszPrefix)
        return FALSE;
    // With nBytes 4, the prefix "readme" matches "READ.ME", since only "read" takes part. A text
    // shorter than the count fails where its terminator meets a prefix byte.
    size_t n = nBytes < 0 ? strlen(pszPrefix) : static_cast<size_t>(nBytes);
    if (n == 0)
        return TRUE;
    return _mbsnbicmp(Bytes(psz), Bytes(pszPrefix), n) == 0;
}

BOOL CString::StartsWithNoCase(LPCSTR pszPrefix, int nBytes) const
{
    return PrefixNoCase(*this, pszPrefix, nBytes);
}

void CString::Format(LPCSTR pszFormat, ...)
{
    va_list args;
    va_start(args, pszFormat);
    FormatV(pszFormat, args);
    va_end(args);
}

void CString::FormatV(LPCSTR pszFormat, va_list args)
{
    if (!pszFormat)
        return;
    va_list sizing;
    // The sizing pass uses up its argument list, so it gets a copy and args stays fresh for the
    // printing pass.
    va_copy(sizing, args);
    int n = __mingw_vsnprintf(nullptr, 0, pszFormat, sizing);
    va_end(sizing);
    if (n < 0)
        return;  // a format the runtime rejects leaves the string as it was

    // Print into a fresh buffer: an argument may point into our own.
    CString result;
    // Allocates even when n is 0, so the writes through m_pch below have a buffer.
    result.Reserve(n);
    __mingw_vsnprintf(result.m_pch, static_cast<size_t>(n) + 1, pszFormat, args);
    result.m_nLength = n;
    result.m_pch[n] = '\0';
    *this = std::move(result);
}

int CString::Find(char ch, int nStart) const
{
    if (nStart < 0)
        nStart = 0;
    // NUL is refused because _mbschr would find the terminator and report it as a match.
    if (ch == '\0' || nStart >= m_nLength)
        return -1;
    // nStart must lie on a character boundary; from a trail byte the walk would pair bytes
    // wrongly. The cast keeps bytes above 7F from being sign-extended.
    const unsigned char* p = _mbschr(Bytes(m_pch) + nStart, static_cast<unsigned char>(ch));
    return p ? static_cast<int>(p - Bytes(m_pch)) : -1;
}

int CString::Find(LPCSTR pszSub, int nStart) const
{
    if (!pszSub)
        return -1;
    if (nStart < 0)
        nStart = 0;
    // A start equal to the length is allowed: an empty pszSub is then found at the end.
    if (nStart > m_nLength)
        return -1;
    const unsigned char* base = Bytes(*this);
    const unsigned char* p = FindSubstring(base + nStart, pszSub);
    return p ? static_cast<int>(p - base) : -1;
}

int CString::ReverseFind(char ch) const
{
    if (ch == '\0' || m_nLength == 0)
        return -1;
    const unsigned char* p = _mbsrchr(Bytes(m_pch), static_cast<unsigned char>(ch));
    return p ? static_cast<int>(p - Bytes(m_pch)) : -1;
}

// Counts are bytes, not characters, here and in Mid and Right, so the caller must cut on a
// character boundary; an index returned by Find is one.
CString CString::Left(int nCount) const
{
    if (nCount < 0)
        nCount = 0;
    if (nCount >= m_nLength)
        return *this;
    return CString(m_pch, nCount);
}

CString CString::Mid(int nFirst) const { return Mid(nFirst, m_nLength); }

CString CString::Mid(int nFirst, int nCount) const
{
    if (nFirst < 0)
        nFirst = 0;
    if (nCount < 0 || nFirst >= m_nLength)
        return CString();
    // Subtracting avoids the overflow that nFirst + nCount could cause. With length 5, Mid(3, 5)
    // is cut to 2 bytes.
    if (nCount > m_nLength - nFirst)
        nCount = m_nLength - nFirst;
    return CString(m_pch + nFirst, nCount);
}

CString CString::Right(int nCount) const
{
    if (nCount < 0)
        nCount = 0;
    if (nCount >= m_nLength)
        return *this;
    return CString(m_pch + m_nLength - nCount, nCount);
}

int CString::Replace(LPCSTR pszOld, LPCSTR pszNew)
{
    int nOld = SafeLength(pszOld);
    if (nOld == 0 || m_nLength == 0)
        return 0;
    int nNew = SafeLength(pszNew);

    // Build the result separately; scanning resumes right after each match,
    // so removing "ab" from "abab" leaves nothing behind.
    CString result;
    int nCount = 0;
    const unsigned char* base = Bytes(m_pch);
    const unsigned char* pos = base;
    const unsigned char* end = base + m_nLength;
    while (pos < end) {
        const unsigned char* hit = FindSubstring(pos, pszOld);
        if (!hit)
            break;
        result.Append(reinterpret_cast<LPCSTR>(pos), static_cast<int>(hit - pos));
        // Inserted text is not searched again: turning "\n" into "\r\n" in "a\nb" gives "a\r\nb"
        // and returns 1. A null pszNew appends nothing, which removes the match.
        result.Append(pszNew, nNew);
        pos = hit + nOld;
        ++nCount;
    }
    if (nCount == 0)
        return 0;
    result.Append(reinterpret_cast<LPCSTR>(pos), static_cast<int>(end - pos));
    *this = std::move(result);
    return nCount;
}

int CString::Replace(char chOld, char chNew)
{
    int nCount = 0;
    for (int i = 0; i < m_nLength; ++i) {
        unsigned char c = static_cast<unsigned char>(m_pch[i]);
        // A lead byte in last place has no trail byte, so it is compared as a single byte.
        if (IsLeadByte(c) && i + 1 < m_nLength) {
            ++i;  // skip the trail byte: it is part of a double-byte character
            continue;
        }
        if (m_pch[i] == chOld) {
            m_pch[i] = chNew;
            ++nCount;
        }
    }
    return nCount;
}

void CString::MakeUpper()
{
    if (m_pch)
        _mbsupr(reinterpret_cast<unsigned char*>(m_pch));
}

void CString::MakeLower()
{
    if (m_pch)
        _mbslwr(reinterpret_cast<unsigned char*>(m_pch));
}

LPSTR CString::GetBuffer(int nMinBufLength)
{
    // Asking for at least the current length keeps the text, and Reserve allocates even for 0, so
    // the result is not null. After writing, call ReleaseBuffer, as the length is not updated
    // until then.
    Reserve(nMinBufLength > m_nLength ? nMinBufLength : m_nLength);
    return m_pch;
}

LPSTR CString::GetBufferSetLength(int nNewLength)
{
    if (nNewLength < 0)
        nNewLength = 0;
    Reserve(nNewLength);
    // The length counts at once, so bytes beyond the old text hold no defined value until the
    // caller writes them.
    m_nLength = nNewLength;
    m_pch[m_nLength] = '\0';
    return m_pch;
}

void CString::ReleaseBuffer(int nNewLength)
{
    if (!m_pch)
        return;
    // The bound is the capacity: a buffer filled without a NUL gets that length, and the
    // terminator goes into the extra byte Reserve allocates.
    if (nNewLength < 0)
        nNewLength = static_cast<int>(strnlen(m_pch, static_cast<size_t>(m_nCapacity)));
    if (nNewLength > m_nCapacity)
        nNewLength = m_nCapacity;
    m_nLength = nNewLength;
    m_pch[m_nLength] = '\0';
}

void CString::Assign(LPCSTR pch, int nLength)
{
    if (!pch || nLength <= 0) {
        m_nLength = 0;
        if (m_pch)
            m_pch[0] = '\0';
        return;
    }
    // Must come before Reserve, which could free the bytes pch points to. For "hello" assigned
    // from its own third byte, "llo" moves to the front; the ranges overlap, hence memmove.
    if (m_pch && pch >= m_pch && pch < m_pch + m_nCapacity + 1) {
        // Taking part of our own buffer: it already fits.
        memmove(m_pch, pch, nLength);
    } else {
        Reserve(nLength);
        memcpy(m_pch, pch, nLength);
    }
    m_nLength = nLength;
    m_pch[m_nLength] = '\0';
}

void CString::Append(LPCSTR pch, int nLength)
{
    if (!pch || nLength <= 0)
        return;
    // Remembered as an offset because Reserve may replace the buffer. Appending "abc" to itself at
    // capacity 3 notes offset 0, grows to 6, then copies from the start of the new buffer.
    ptrdiff_t nOffset = -1;
    if (m_pch && pch >= m_pch && pch < m_pch + m_nCapacity + 1)
        nOffset = pch - m_pch;  // appending part of ourselves
    Reserve(m_nLength + nLength);
    if (nOffset >= 0)
        pch = m_pch + nOffset;
    memmove(m_pch + m_nLength, pch, nLength);
    m_nLength += nLength;
    m_pch[m_nLength] = '\0';
}

void CString::Reserve(int nCapacity)
{
    // A string without a buffer goes on even for 0, so m_pch is set after every call.
    if (m_pch && nCapacity <= m_nCapacity)
        return;
    int nNew = nCapacity;
    // The first allocation is exact; later ones at least double, so capacity 10 asked for 11
    // becomes 20.
    if (m_pch && nNew < m_nCapacity * 2)
        nNew = m_nCapacity * 2;  // amortise repeated appends
    // Allocated before the old buffer is freed: if new throws, the string is unchanged.
    char* p = new char[static_cast<size_t>(nNew) + 1];
    if (m_pch)
        memcpy(p, m_pch, static_cast<size_t>(m_nLength) + 1);
    else
        p[0] = '\0';
    delete[] m_pch;
    m_pch = p;
    m_nCapacity = nNew;
}
