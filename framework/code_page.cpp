// Code page 936 at the boundary to the system (see code_page.h).
#include "framework/code_page.h"

#include <stddef.h>
#include <string.h>
#include <wchar.h>

#include <vector>

// Converts text between the program's GBK bytes and the system's UTF-16. Conversions of a whole
// string call the system twice, first for the size and then to fill a buffer of that size, with
// explicit lengths so that no terminator is counted. Going out, CWideText owns the converted text
// while the object lives. Coming in, TextFromWide accepts loss, TextFromWideExact refuses it
// character by character, and PathFromWide builds on the latter to swap single path parts for
// short names. The font functions combine these conversions with the choice of character set.
CWideText::CWideText(LPCSTR psz)
{
    // A resource number such as 101 is no address, so it must be sorted out before strlen would
    // read from it. m_text stays empty here.
    if (!psz || IS_INTRESOURCE(psz)) {
        m_pwsz = reinterpret_cast<LPCWSTR>(psz);
        return;
    }
    Convert(psz, static_cast<int>(strlen(psz)));
}

CWideText::CWideText(LPCSTR pch, int nBytes)
{
    // Unlike the other constructor, a null pointer gives L"" here, not a null result.
    Convert(pch, pch ? nBytes : 0);
}

void CWideText::Convert(LPCSTR pch, int nBytes)
{
    if (nBytes > 0) {
        int n = ::MultiByteToWideChar(PROGRAM_CODE_PAGE, 0, pch, nBytes, nullptr, 0);
        if (n > 0) {
            m_text.resize(n);
            n = ::MultiByteToWideChar(PROGRAM_CODE_PAGE, 0, pch, nBytes, &m_text[0], n);
        }
        // Catches a failure of either call, so a half-filled buffer is never handed out.
        if (n <= 0) {
            m_text.clear();
            m_bFailed = TRUE;
        }
    }
    // Taken last, because resize can move the buffer. The pointer leads into this object's own
    // m_text, so a member-by-member copy would point into the original.
    m_pwsz = m_text.c_str();
}

CString TextFromWide(LPCWSTR pwch, int nChars, int nMaxBytes)
{
    CString strText;
    if (!pwch)
        return strText;
    if (nChars < 0)
        nChars = static_cast<int>(wcslen(pwch));
    if (nChars == 0 || nMaxBytes == 0)
        return strText;
    int nBytes = ::WideCharToMultiByte(PROGRAM_CODE_PAGE, 0, pwch, nChars, nullptr, 0, nullptr,
                                       nullptr);
    if (nBytes <= 0)
        return strText;
    LPSTR psz = strText.GetBuffer(nBytes);
    ::WideCharToMultiByte(PROGRAM_CODE_PAGE, 0, pwch, nChars, psz, nBytes, nullptr, nullptr);
    if (nMaxBytes < 0 || nBytes <= nMaxBytes) {
        strText.ReleaseBuffer(nBytes);
        return strText;
    }
    // Whole characters only: step over them until the next would not fit.
    int nKeep = 0;
    // With a limit of 4, a two-byte character, "A" and another two-byte character (5 bytes) go 0,
    // 2, 3; the next step would reach 5, so 3 bytes stay. The index stays inside the buffer, as
    // this point is reached only when nMaxBytes is below nBytes.
    while (nKeep < nMaxBytes) {
        int nChar = IsLeadByte(static_cast<BYTE>(psz[nKeep])) && nKeep + 1 < nBytes ? 2 : 1;
        if (nKeep + nChar > nMaxBytes)
            break;
        nKeep += nChar;
    }
    strText.ReleaseBuffer(nKeep);
    return strText;
}

BOOL TextFromWideExact(LPCWSTR pwch, int nChars, CString& rText, int* pnBadChar)
{
    rText.Empty();
    if (pnBadChar)
        *pnBadChar = -1;
    if (!pwch)
        return TRUE;
    if (nChars < 0)
        nChars = static_cast<int>(wcslen(pwch));
    // Character by character, so that the first one without a GBK form can
    // be named; a surrogate pair is one character.
    for (int i = 0; i < nChars;) {
        // A surrogate without its partner goes alone as one unit.
        int nUnits = (pwch[i] >= 0xD800 && pwch[i] <= 0xDBFF && i + 1 < nChars &&
                      pwch[i + 1] >= 0xDC00 && pwch[i + 1] <= 0xDFFF) ? 2 : 1;
        char sz[8];
        BOOL bDefault = FALSE;
        // Without WC_NO_BEST_FIT_CHARS the system may put in a lookalike letter and leave bDefault
        // FALSE, and the changed text would pass as exact.
        int n = ::WideCharToMultiByte(PROGRAM_CODE_PAGE, WC_NO_BEST_FIT_CHARS, pwch + i, nUnits, sz,
                                      sizeof(sz), nullptr, &bDefault);
        // The characters already appended are dropped too, so the caller never sees a partial
        // text.
        if (n <= 0 || bDefault) {
            rText.Empty();
            if (pnBadChar)
                *pnBadChar = i;
            return FALSE;
        }
        rText += CString(sz, n);
        i += nUnits;
    }
    return TRUE;
}

namespace {

bool IsPathSeparator(WCHAR ch) { return ch == L'\\' || ch == L'/'; }

} // namespace

BOOL PathFromWide(LPCWSTR pwszPath, CString& rPath, CString* pstrPart)
{
    rPath.Empty();
    if (pstrPart)
        pstrPart->Empty();
    if (!pwszPath)
        return TRUE;
    // The usual case ends here. On failure rPath has been emptied again, and it is filled only
    // once every part has succeeded.
    if (TextFromWideExact(pwszPath, -1, rPath))
        return TRUE;
    // Part by part: each that GBK cannot hold by the last part of the short
    // name of the path up to it.
    const std::wstring path = pwszPath;
    CString strResult;
    // The <= admits one empty part after a closing separator; the step past nEnd then ends the
    // loop. Empty parts convert to nothing, so doubled separators survive.
    for (size_t nStart = 0; nStart <= path.size();) {
        size_t nEnd = nStart;
        while (nEnd < path.size() && !IsPathSeparator(path[nEnd]))
            ++nEnd;
        const int nChars = static_cast<int>(nEnd - nStart);
        CString strPart;
        if (!TextFromWideExact(path.data() + nStart, nChars, strPart)) {
            // The system finds the entry by its real name, so the lookup gets the original path up
            // to this part, not the converted strResult.
            const std::wstring upTo = path.substr(0, nEnd);
            DWORD n = ::GetShortPathNameW(upTo.c_str(), nullptr, 0);
            std::wstring shortPath(n > 0 ? n : 1, L'\0');
            n = n > 0 ? ::GetShortPathNameW(upTo.c_str(), &shortPath[0], n) : 0;
            // The first call counts the terminator, the second does not: for 12 characters they
            // return 13 and 12. A result of 13 or more means the name grew in between, and 0 means
            // failure; both leave shortPath empty.
            shortPath.resize(n < shortPath.size() ? n : 0);
            size_t nLast = shortPath.size();
            while (nLast > 0 && !IsPathSeparator(shortPath[nLast - 1]))
                --nLast;
            // The system can return the long name where no short one exists, so the part is
            // checked again for GBK.
            if (shortPath.empty() ||
                !TextFromWideExact(shortPath.data() + nLast, static_cast<int>(shortPath.size() - nLast), strPart)) {
                if (pstrPart)
                    *pstrPart = TextFromWide(path.data() + nStart, nChars);
                return FALSE;
            }
        }
        strResult += strPart;
        if (nEnd < path.size())
            strResult += static_cast<char>(path[nEnd]);
        nStart = nEnd + 1;
    }
    rPath = strResult;
    return TRUE;
}

LPCSTR NextChar(LPCSTR p)
{
    if (!p || !*p)
        return p;
    if (IsLeadByte(static_cast<BYTE>(*p)) && p[1])
        return p + 2;
    return p + 1;
}

BOOL WideFromUtf8(const char* pch, int nBytes, std::wstring& text)
{
    text.clear();
    if (!pch || nBytes <= 0)
        return TRUE;
    // MB_ERR_INVALID_CHARS makes malformed bytes fail the call instead of turning into replacement
    // characters.
    int n = ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, pch, nBytes, nullptr, 0);
    if (n <= 0)
        return FALSE;
    text.resize(n);
    if (::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, pch, nBytes, &text[0], n) != n) {
        text.clear();
        return FALSE;
    }
    return TRUE;
}

// A failed conversion returns an empty string, the same as empty text does.
std::string BytesFromWide(const std::wstring& text, UINT nCodePage)
{
    std::string bytes;
    if (text.empty())
        return bytes;
    const int nChars = static_cast<int>(text.size());
    int n = ::WideCharToMultiByte(nCodePage, 0, text.data(), nChars, nullptr, 0, nullptr, nullptr);
    if (n <= 0)
        return bytes;
    bytes.resize(n);
    ::WideCharToMultiByte(nCodePage, 0, text.data(), nChars, &bytes[0], n, nullptr, nullptr);
    return bytes;
}

BOOL WideFromCodePage(const std::string& bytes, UINT nCodePage, std::wstring& text)
{
    text.clear();
    // Tested before the empty case, so an unknown code page fails even with no bytes to convert.
    if (!::IsValidCodePage(nCodePage))
        return FALSE;
    // The system call treats a length of 0 as an error, so empty input has to succeed here.
    if (bytes.empty())
        return TRUE;
    const int nBytes = static_cast<int>(bytes.size());
    int n = ::MultiByteToWideChar(nCodePage, 0, bytes.data(), nBytes, nullptr, 0);
    if (n <= 0)
        return FALSE;
    text.resize(n);
    if (::MultiByteToWideChar(nCodePage, 0, bytes.data(), nBytes, &text[0], n) != n) {
        text.clear();
        return FALSE;
    }
    return TRUE;
}

BOOL MachineUsesProgramCodePage() { return ::GetACP() == PROGRAM_CODE_PAGE; }

namespace {

// Every field before the face name is the same in both forms.
const size_t kLogFontHead = offsetof(LOGFONTA, lfFaceName);
static_assert(offsetof(LOGFONTW, lfFaceName) == offsetof(LOGFONTA, lfFaceName),
              "LOGFONTA and LOGFONTW differ only in the face name");

} // namespace

LOGFONTW WideLogFont(const LOGFONTA& lf)
{
    LOGFONTW lfWide = {};
    memcpy(&lfWide, &lf, kLogFontHead);
    // strnlen stops at the array's end when the name fills it without a terminator.
    CWideText face(lf.lfFaceName, static_cast<int>(strnlen(lf.lfFaceName, LF_FACESIZE)));
    size_t nChars = face.Text().size() < LF_FACESIZE - 1 ? face.Text().size() : LF_FACESIZE - 1;
    memcpy(lfWide.lfFaceName, face.Text().data(), nChars * sizeof(WCHAR));
    // Needs the wide face name, so it comes after the copy and replaces the set that came with the
    // head.
    lfWide.lfCharSet = ProgramCharSet(lf.lfCharSet, lfWide.lfFaceName);
    return lfWide;
}

BOOL IsChineseFaceName(LPCWSTR pszFace)
{
    // The faces of Windows' Chinese (Simplified) fonts, by their English names.
    static const WCHAR* const kChineseFaces[] = {
        L"SimSun", L"NSimSun", L"SimSun-ExtB", L"SimHei", L"KaiTi", L"FangSong",
        L"KaiTi_GB2312", L"FangSong_GB2312", L"Microsoft YaHei", L"Microsoft YaHei UI",
        L"DengXian", L"MS Song", L"MS Hei",
    };
    if (!pszFace)
        return FALSE;
    for (LPCWSTR p = pszFace; *p; ++p) {
        if (*p > 0x7F)
            return TRUE;
    }
    for (const WCHAR* pszChinese : kChineseFaces) {
        // Compares whole names without regard to case: "simsun" matches, "SimSun Bold" does not.
        if (::lstrcmpiW(pszFace, pszChinese) == 0)
            return TRUE;
    }
    return FALSE;
}

BYTE ProgramCharSet(BYTE nCharSet, LPCWSTR pszFace)
{
    if (MachineUsesProgramCodePage() || (nCharSet != DEFAULT_CHARSET && nCharSet != GB2312_CHARSET))
        return nCharSet;
    if (!pszFace || !*pszFace || IsChineseFaceName(pszFace))
        return GB2312_CHARSET;
    return DEFAULT_CHARSET;
}

// The character set is copied as it stands; ProgramCharSet is applied only on the way to the
// system.
LOGFONTA ProgramLogFont(const LOGFONTW& lf)
{
    LOGFONTA lfProgram = {};
    memcpy(&lfProgram, &lf, kLogFontHead);
    CString strFace = TextFromWide(lf.lfFaceName, static_cast<int>(wcsnlen(lf.lfFaceName, LF_FACESIZE)),
                                   LF_FACESIZE - 1);
    // At most 31 bytes arrive, and the zeroed structure supplies the terminator. Sixteen two-byte
    // characters would need 32, so 15 of them (30 bytes) are kept.
    memcpy(lfProgram.lfFaceName, static_cast<LPCSTR>(strFace), strFace.GetLength());
    return lfProgram;
}
