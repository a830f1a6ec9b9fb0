// ProfileFile (see profile_file.h).
#include "launcher/profile_file.h"

#include "framework/code_page.h"

#include <new>

namespace {

// The profile reader's blanks: tab, LF, VT, FF, CR, the old end-of-file
// mark and space.
bool IsBlank(WCHAR ch) { return (ch >= 0x09 && ch <= 0x0D) || ch == 0x1A || ch == 0x20; }

bool EndsLine(WCHAR ch) { return ch == L'\n' || ch == L'\r'; }

// A name or value as the reader keeps it: up to its first zero character.
std::wstring UpToZero(const std::wstring& s)
{
    return s.substr(0, s.find(L'\0'));
}

std::wstring Trimmed(const std::wstring& s)
{
    size_t b = 0, e = s.size();
    while (b < e && IsBlank(s[b]))
        ++b;
    while (e > b && IsBlank(s[e - 1]))
        --e;
    return s.substr(b, e - b);
}

std::wstring Lowered(std::wstring s)
{
    if (!s.empty())
        ::CharLowerBuffW(&s[0], static_cast<DWORD>(s.size()));
    return s;
}

bool SameName(const std::wstring& strName, const std::wstring& strLoweredWanted)
{
    return strName.size() == strLoweredWanted.size() && Lowered(strName) == strLoweredWanted;
}

// UTF-16 after its byte-order mark; an odd last byte is half a character
// and left out (Wine's reader takes it with whatever byte lies beyond the
// file's end).
std::wstring Utf16Text(const char* pBytes, size_t nBytes, bool bBigEndian)
{
    std::wstring text;
    text.reserve(nBytes / 2);
    for (size_t i = 2; i + 1 < nBytes; i += 2) {
        unsigned a = static_cast<unsigned char>(pBytes[i]);
        unsigned b = static_cast<unsigned char>(pBytes[i + 1]);
        text += static_cast<WCHAR>(bBigEndian ? (a << 8) | b : (b << 8) | a);
    }
    return text;
}

// The most one read takes.
const ULONGLONG LARGEST_FILE = 0x7FFFFFFF;

// The bytes of an open file, at most nMaxBytes of them; the system's error
// code, or ERROR_SUCCESS.
DWORD ReadOpenFile(HANDLE hFile, ULONGLONG nMaxBytes, std::string& bytes, ULONGLONG* pnSize)
{
    LARGE_INTEGER size = {};
    if (!::GetFileSizeEx(hFile, &size))
        return ::GetLastError();
    const ULONGLONG nSize = static_cast<ULONGLONG>(size.QuadPart);
    if (pnSize)
        *pnSize = nSize;
    if (nSize > nMaxBytes || nSize > LARGEST_FILE)
        return ERROR_FILE_TOO_LARGE;
    try {
        bytes.resize(static_cast<size_t>(nSize));
    } catch (const std::bad_alloc&) {
        return ERROR_NOT_ENOUGH_MEMORY;
    }
    DWORD nRead = 0;
    if (!bytes.empty() && !::ReadFile(hFile, &bytes[0], static_cast<DWORD>(bytes.size()), &nRead, nullptr))
        return ::GetLastError();
    bytes.resize(nRead);  // it may have shrunk since
    return ERROR_SUCCESS;
}

} // namespace

BOOL ReadFileBytes(LPCSTR pszFile, ULONGLONG nMaxBytes, std::string& bytes, DWORD* pnError, ULONGLONG* pnSize)
{
    bytes.clear();
    DWORD nError = ERROR_SUCCESS;
    CWideText file(pszFile ? pszFile : "");
    HANDLE hFile = file.Failed() ? INVALID_HANDLE_VALUE
                                 : ::CreateFileW(file, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                                 OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file.Failed()) {
        nError = ERROR_NOT_ENOUGH_MEMORY;
    } else if (hFile == INVALID_HANDLE_VALUE) {
        nError = ::GetLastError();
    } else {
        nError = ReadOpenFile(hFile, nMaxBytes, bytes, pnSize);
        ::CloseHandle(hFile);
    }
    if (nError != ERROR_SUCCESS)
        bytes.clear();
    if (pnError)
        *pnError = nError;
    return nError == ERROR_SUCCESS;
}

BOOL ProfileFile::Load(LPCSTR pszFile, DWORD* pnError)
{
    m_sections.clear();
    std::string bytes;
    if (!ReadFileBytes(pszFile, LARGEST_FILE, bytes, pnError))
        return FALSE;
    Parse(bytes.data(), bytes.size());
    return TRUE;
}

void ProfileFile::Parse(const char* pBytes, size_t nBytes)
{
    m_sections.clear();
    if (nBytes >= 2 && pBytes[0] == '\xFF' && pBytes[1] == '\xFE')
        ParseText(Utf16Text(pBytes, nBytes, false));
    else if (nBytes >= 2 && pBytes[0] == '\xFE' && pBytes[1] == '\xFF')
        ParseText(Utf16Text(pBytes, nBytes, true));
    else
        ParseText(CWideText(pBytes, static_cast<int>(nBytes)).Text());
}

void ProfileFile::ParseText(const std::wstring& text)
{
    m_sections.clear();
    // Keys before the first section belong to a section without a name.
    m_sections.emplace_back();
    int nLine = 1;
    for (size_t nNext = 0; nNext < text.size();) {
        size_t nStart = nNext;
        while (nNext < text.size() && !EndsLine(text[nNext]))
            ++nNext;
        std::wstring line = Trimmed(text.substr(nStart, nNext - nStart));
        const int nThisLine = nLine;
        // The reader passes every line end at once; CR LF is one of them.
        while (nNext < text.size() && EndsLine(text[nNext])) {
            if (!(text[nNext] == L'\r' && nNext + 1 < text.size() && text[nNext + 1] == L'\n'))
                ++nLine;
            ++nNext;
        }
        if (line.empty())
            continue;

        size_t nClose = line.rfind(L']');
        if (line[0] == L'[' && nClose != std::wstring::npos) {
            m_sections.emplace_back();
            m_sections.back().nLine = nThisLine;
            m_sections.back().strName = UpToZero(Trimmed(line.substr(1, nClose - 1)));
            continue;
        }
        ProfileKey key;
        key.nLine = nThisLine;
        size_t nEquals = line.find(L'=');
        if (nEquals == std::wstring::npos) {
            key.strName = UpToZero(line);
        } else {
            key.strName = UpToZero(Trimmed(line.substr(0, nEquals)));
            key.strValue = UpToZero(Trimmed(line.substr(nEquals + 1)));
            key.bHasValue = true;
        }
        m_sections.back().keys.push_back(key);
    }
}

const ProfileKey* ProfileFile::FindKey(LPCWSTR pszSection, LPCWSTR pszKey) const
{
    if (!pszSection || !pszKey || !*pszKey)
        return nullptr;
    const std::wstring strSection = Lowered(Trimmed(pszSection));
    const std::wstring strKey = Lowered(Trimmed(pszKey));
    for (const ProfileSection& section : m_sections) {
        if (!SameName(section.strName, strSection))
            continue;
        // Only the first section of the name counts, and in it the first key.
        for (const ProfileKey& key : section.keys)
            if (SameName(key.strName, strKey))
                return &key;
        return nullptr;
    }
    return nullptr;
}

std::wstring ProfileFile::Unquoted(const std::wstring& strValue)
{
    if (strValue.size() >= 2 && (strValue[0] == L'"' || strValue[0] == L'\'') && strValue.back() == strValue[0])
        return strValue.substr(1, strValue.size() - 2);
    return strValue;
}

BOOL ProfileFile::GetValue(LPCWSTR pszSection, LPCWSTR pszKey, int nBufferChars,
                           std::wstring& rValue) const
{
    rValue.clear();
    const ProfileKey* pKey = nBufferChars > 0 ? FindKey(pszSection, pszKey) : nullptr;
    if (!pKey || !pKey->bHasValue)
        return FALSE;
    // The quotes are discarded, and the string is cut only where it does
    // not fit the buffer with its terminator.
    rValue = Unquoted(pKey->strValue);
    if (rValue.size() > static_cast<size_t>(nBufferChars - 1))
        rValue.resize(static_cast<size_t>(nBufferChars - 1));
    return TRUE;
}

CString ProfileFile::GetString(LPCSTR pszSection, LPCSTR pszKey, int nBufferBytes) const
{
    return GetString(pszSection, pszKey, nBufferBytes, nBufferBytes - 1);
}

CString ProfileFile::GetString(LPCSTR pszSection, LPCSTR pszKey, int nBufferChars, int nMaxBytes) const
{
    std::wstring strValue;
    if (!GetValue(CWideText(pszSection), CWideText(pszKey), nBufferChars, strValue))
        return CString();
    return TextFromWide(strValue.c_str(), static_cast<int>(strValue.size()), nMaxBytes);
}
