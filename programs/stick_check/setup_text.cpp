// SetupText (see setup_text.h).
#include "programs/stick_check/setup_text.h"

#include "framework/code_page.h"
#include "launcher/profile_file.h"
#include "launcher/tool_table.h"

#include <algorithm>


namespace {

// The profile reader ends a line at CR LF, at LF and at a lone CR.
bool EndsLine(const std::string& s, size_t i)
{
    // The look at the next byte keeps CR LF from counting twice: in "a\r\nb" the CR at 1 is passed
    // over and the LF at 2 ends the line.
    return s[i] == '\n' || (s[i] == '\r' && (i + 1 == s.size() || s[i + 1] != '\n'));
}

// A control character that no text editor writes: anything below a blank
// but tab, line feed, carriage return and the old end-of-file mark.
bool IsBinaryChar(wchar_t ch)
{
    return ch < 0x20 && ch != L'\t' && ch != L'\n' && ch != L'\r' && ch != 0x1A;
}

int LineOfOffset(const std::wstring& text, size_t nOffset)
{
    int nLine = 1;
    for (size_t i = 0; i < nOffset; ++i)
        if (text[i] == L'\n' || (text[i] == L'\r' && (i + 1 == text.size() || text[i + 1] != L'\n')))
            ++nLine;
    return nLine;
}

// A name or value of the reader as program text: '?' for what GBK lacks, and
// then it says so.
std::string ProgramText(const std::wstring& text, bool& bWithoutGbk)
{
    CString strText;
    if (!TextFromWideExact(text.c_str(), static_cast<int>(text.size()), strText)) {
        strText = TextFromWide(text.c_str(), static_cast<int>(text.size()));
        bWithoutGbk = true;
    }
    return std::string(strText, strText.GetLength());
}

// Whether a value below its folder names an existing entry, as the launcher
// looks for it (a wildcard names no entry of its own).
bool NamesEntry(const CString& strBase, const std::wstring& value)
{
    if (value.empty() || strBase.IsEmpty() || value.find_first_of(L"*?") != std::wstring::npos)
        return false;
    const std::wstring path = CWideText(strBase).Text() + L"\\" + value;
    return ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::wstring LookUp(const ProfileFile& file, LPCWSTR pszSection, LPCWSTR pszKey, int* pnLine)
{
    const ProfileKey* pKey = file.FindKey(pszSection, pszKey);
    if (!pKey || !pKey->bHasValue)
        return std::wstring();
    if (pnLine && (*pnLine == 0 || pKey->nLine < *pnLine))
        *pnLine = pKey->nLine;
    return ProfileFile::Unquoted(pKey->strValue);
}

} // namespace

// Plain ASCII returns TRUE with *pnFirstLine 0. On FALSE the line may already be set by an earlier
// good sequence, so look at the result first.
BOOL IsValidUtf8(const std::string& bytes, int* pnFirstLine)
{
    *pnFirstLine = 0;
    int nLine = 1;
    for (size_t i = 0; i < bytes.size();) {
        unsigned char ch = static_cast<unsigned char>(bytes[i]);
        if (EndsLine(bytes, i))
            ++nLine;
        if (ch < 0x80) {
            ++i;
            continue;
        }
        // Lead byte: the count of continuation bytes and the smallest code
        // point the sequence may hold (shorter forms are not valid).
        size_t nMore = 0;
        unsigned long cp = 0, cpMin = 0;
        // C0 and C1 could only begin overlong forms of ASCII, so they fail here along with stray
        // continuation bytes and anything above F4.
        if (ch >= 0xC2 && ch <= 0xDF) {
            nMore = 1; cp = ch & 0x1F; cpMin = 0x80;
        } else if (ch >= 0xE0 && ch <= 0xEF) {
            nMore = 2; cp = ch & 0x0F; cpMin = 0x800;
        } else if (ch >= 0xF0 && ch <= 0xF4) {
            nMore = 3; cp = ch & 0x07; cpMin = 0x10000;
        } else {
            return FALSE;
        }
        // i + nMore is the index of the last continuation byte; a sequence cut off by the end of
        // the data fails before the loop reads past it.
        if (i + nMore >= bytes.size())
            return FALSE;
        for (size_t k = 1; k <= nMore; ++k) {
            unsigned char cont = static_cast<unsigned char>(bytes[i + k]);
            if ((cont & 0xC0) != 0x80)
                return FALSE;
            // Each continuation byte adds six bits: E4 BD A0 goes from 4 to 0x13D to 0x4F60.
            cp = (cp << 6) | (cont & 0x3F);
        }
        // E0 9F BF has the right shape but yields 0x7FF, below the 0x800 a three-byte form must
        // reach. Surrogate halves are refused too.
        if (cp < cpMin || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return FALSE;
        if (*pnFirstLine == 0)
            *pnFirstLine = nLine;
        i += nMore + 1;
    }
    return TRUE;
}

BOOL DecodeToUtf16(const std::string& bytes, SetupEncoding nEncoding, std::wstring& text)
{
    text.clear();
    switch (nEncoding) {
    case SetupEncoding::Utf8Bom:
    case SetupEncoding::Utf8: {
        size_t nSkip = nEncoding == SetupEncoding::Utf8Bom ? 3 : 0;
        if (bytes.size() < nSkip)
            return FALSE;
        return WideFromUtf8(bytes.data() + nSkip, static_cast<int>(bytes.size() - nSkip), text);
    }
    case SetupEncoding::Utf16Le:
    case SetupEncoding::Utf16Be: {
        if (bytes.size() % 2 != 0)
            return FALSE;  // half a character at the end
        bool bBig = nEncoding == SetupEncoding::Utf16Be;
        // Starts at 2 to step over the byte-order mark, which the caller must have left in place.
        for (size_t i = 2; i + 1 < bytes.size(); i += 2) {
            unsigned char a = static_cast<unsigned char>(bytes[i]);
            unsigned char b = static_cast<unsigned char>(bytes[i + 1]);
            text += static_cast<wchar_t>(bBig ? (a << 8) | b : (b << 8) | a);
        }
        return TRUE;
    }
    case SetupEncoding::Ansi:
        break;
    }
    return FALSE;
}

SetupText ParseSetupText(const std::string& bytes)
{
    SetupText setup;
    std::wstring text;
    auto startsWith = [&](const char* mark, size_t n) { return bytes.compare(0, n, mark, n) == 0; };
    if (startsWith("\xEF\xBB\xBF", 3)) {
        setup.nEncoding = SetupEncoding::Utf8Bom;
        IsValidUtf8(bytes.substr(3), &setup.nFirstUtf8Line);
        // What the launcher makes of the text once the mark is gone: GBK.
        text = CWideText(bytes.data() + 3, static_cast<int>(bytes.size() - 3)).Text();
    } else if (startsWith("\xFF\xFE", 2) || startsWith("\xFE\xFF", 2)) {
        setup.nEncoding = bytes[0] == '\xFF' ? SetupEncoding::Utf16Le : SetupEncoding::Utf16Be;
        setup.bHalfCharacter = bytes.size() % 2 != 0;
        DecodeToUtf16(bytes.substr(0, bytes.size() & ~static_cast<size_t>(1)), setup.nEncoding, text);
    } else {
        int nFirstLine = 0;
        if (IsValidUtf8(bytes, &nFirstLine) && nFirstLine > 0) {
            setup.nEncoding = SetupEncoding::Utf8;
            setup.nFirstUtf8Line = nFirstLine;
        }
        text = CWideText(bytes.data(), static_cast<int>(bytes.size())).Text();
    }

    for (size_t i = 0; i < text.size(); ++i)
        if (IsBinaryChar(text[i])) {
            setup.nBinaryLine = LineOfOffset(text, i);
            return setup;
        }

    // The launcher's own reader takes the text apart: the findings speak of
    // the sections and keys the values come from.
    ProfileFile file;
    file.ParseText(text);
    for (const ProfileSection& section : file.Sections()) {
        if (section.nLine > 0) {
            SetupLine line;
            line.nLine = section.nLine;
            line.nKind = SetupLine::Section;
            line.strName = ProgramText(section.strName, line.bWithoutGbk);
            setup.lines.push_back(line);
        }
        for (const ProfileKey& key : section.keys) {
            SetupLine line;
            line.nLine = key.nLine;
            line.strName = ProgramText(key.strName, line.bWithoutGbk);
            line.strWideValue = ProfileFile::Unquoted(key.strValue);
            line.strValue = ProgramText(line.strWideValue, line.bWithoutGbk);
            line.bHasValue = key.bHasValue;
            setup.lines.push_back(line);
        }
    }
    return setup;
}

ReadingVerdict DecideReading(const std::string& bytes, const SetupText& setup, const CString& strProgramDir,
                             const CString& strSystemDrive)
{
    ReadingVerdict verdict;
    if (setup.nEncoding == SetupEncoding::Utf16Le || setup.nEncoding == SetupEncoding::Utf16Be)
        return verdict;
    // Each byte as a character of its own: the reader's marks (brackets,
    // '=', blanks, quotes, line ends) are ASCII in both encodings and no
    // GBK trail byte is one of '=', a blank or a quote, so each value comes
    // out as its own bytes, to be read both ways.
    const size_t nSkip = setup.nEncoding == SetupEncoding::Utf8Bom ? 3 : 0;
    std::wstring raw;
    raw.reserve(bytes.size() - nSkip);
    for (size_t i = nSkip; i < bytes.size(); ++i)
        raw += static_cast<wchar_t>(static_cast<unsigned char>(bytes[i]));
    ProfileFile file;
    file.ParseText(raw);

    struct Key { LPCWSTR pszName; const CString* pBase; };
    const Key keys[] = { { L"Path", &strProgramDir }, { L"DefaultPath", &strSystemDrive } };
    for (int n = 1; n <= TOOL_COUNT; ++n) {
        const std::wstring section = L"Tools_" + std::to_wstring(n);
        for (const Key& key : keys) {
            int nLine = 0;
            const std::wstring value = LookUp(file, section.c_str(), key.pszName, &nLine);
            std::string valueBytes;
            for (wchar_t ch : value)
                valueBytes += static_cast<char>(ch);
            const std::wstring asGbk = CWideText(valueBytes.data(), static_cast<int>(valueBytes.size())).Text();
            std::wstring asUtf8;
            int nUtf8Line = 0;
            const bool bUtf8 = IsValidUtf8(valueBytes, &nUtf8Line) &&
                               WideFromUtf8(valueBytes.data(), static_cast<int>(valueBytes.size()), asUtf8);
            if (bUtf8 && asGbk == asUtf8)
                continue;  // ASCII, the same in both
            ++verdict.nDiffering;
            if (verdict.nFirstLine == 0 || nLine < verdict.nFirstLine)
                verdict.nFirstLine = nLine;
            const bool bGbkFound = NamesEntry(*key.pBase, asGbk);
            const bool bUtf8Found = bUtf8 && NamesEntry(*key.pBase, asUtf8);
            verdict.nGbkFound += bGbkFound ? 1 : 0;
            verdict.nUtf8Found += bUtf8Found ? 1 : 0;
            if (bGbkFound && (verdict.nFirstGbkLine == 0 || nLine < verdict.nFirstGbkLine))
                verdict.nFirstGbkLine = nLine;
            if (bUtf8Found && !bGbkFound)
                verdict.utf8Lines.push_back(nLine);
        }
    }
    std::sort(verdict.utf8Lines.begin(), verdict.utf8Lines.end());
    const bool bWholeUtf8 = setup.nEncoding == SetupEncoding::Utf8 || setup.nEncoding == SetupEncoding::Utf8Bom;
    // The launcher reads GBK: where that reading finds its files, the file
    // works as it is, and a rewrite of the whole would break it.
    if (!verdict.utf8Lines.empty())
        verdict.nReading = verdict.nGbkFound > 0 || !bWholeUtf8 ? SetupReading::Mixed : SetupReading::Utf8;
    else if (verdict.nGbkFound > 0 || !bWholeUtf8)
        verdict.nReading = SetupReading::Gbk;
    else
        verdict.nReading = SetupReading::CannotTell;
    return verdict;
}

BOOL ReadsAsShownGbk(const std::wstring& text, UINT* pnCodePage, CString& strMeant)
{
    if (text.empty())
        return FALSE;
    for (UINT nCodePage : { 1252u, 437u }) {
        BOOL bUsedDefault = FALSE;
        const int nChars = static_cast<int>(text.size());
        const int nBytes = ::WideCharToMultiByte(nCodePage, WC_NO_BEST_FIT_CHARS, text.data(), nChars, nullptr, 0,
                                                 nullptr, &bUsedDefault);
        if (nBytes <= 0 || bUsedDefault)
            continue;
        std::string shown(nBytes, '\0');
        ::WideCharToMultiByte(nCodePage, WC_NO_BEST_FIT_CHARS, text.data(), nChars, &shown[0], nBytes, nullptr,
                              &bUsedDefault);
        if (bUsedDefault)
            continue;
        // Every byte above ASCII pairs into a character of the GB2312 rows
        // (A1 to F7, then A1 to FE), and one is a Chinese character (from
        // row B0): Latin text with accents almost never does.
        bool bGbk = true, bHan = false;
        for (size_t i = 0; bGbk && i < shown.size();) {
            const unsigned char a = static_cast<unsigned char>(shown[i]);
            if (a < 0x80) {
                ++i;
                continue;
            }
            const unsigned char b = i + 1 < shown.size() ? static_cast<unsigned char>(shown[i + 1]) : 0;
            bGbk = a >= 0xA1 && a <= 0xF7 && b >= 0xA1 && b <= 0xFE;
            bHan = bHan || a >= 0xB0;
            i += 2;
        }
        if (bGbk && bHan) {
            *pnCodePage = nCodePage;
            strMeant = CString(shown.c_str());
            return TRUE;
        }
    }
    return FALSE;
}
