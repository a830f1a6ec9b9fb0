// SetupText (see setup_text.h).
#include "programs/stick_check/setup_text.h"

#include "framework/code_page.h"

#include <algorithm>

namespace {

// The profile reader also takes the old end-of-file mark for a blank.
bool IsBlank(char ch) { return ch == ' ' || ch == '\t' || ch == '\x1A'; }

// The profile reader ends a line at CR LF, at LF and at a lone CR.
bool EndsLine(const std::string& s, size_t i)
{
    // The look at the next byte keeps CR LF from counting twice: in "a\r\nb" the CR at 1 is passed
    // over and the LF at 2 ends the line.
    return s[i] == '\n' || (s[i] == '\r' && (i + 1 == s.size() || s[i + 1] != '\n'));
}

std::string Trim(const std::string& s)
{
    size_t b = 0, e = s.size();
    while (b < e && IsBlank(s[b]))
        ++b;
    // Stopping at b covers a text of blanks alone: the first loop has moved b to e, and the result
    // is empty.
    while (e > b && IsBlank(s[e - 1]))
        --e;
    return s.substr(b, e - b);
}

// The profile reader takes one pair of matching quotes off a value.
std::string Unquote(const std::string& s)
{
    // The length test keeps a lone quote, which would otherwise match itself as both ends of a
    // pair.
    if (s.size() >= 2 && (s[0] == '"' || s[0] == '\'') && s[s.size() - 1] == s[0])
        return s.substr(1, s.size() - 2);
    return s;
}

// A control byte that no text editor writes: anything below a blank but
// tab, line feed, carriage return and the old end-of-file mark.
bool IsBinaryByte(unsigned char ch)
{
    // The byte must come in unsigned: as a signed char, the bytes of Chinese text would be
    // negative and pass for control bytes.
    return ch < 0x20 && ch != '\t' && ch != '\n' && ch != '\r' && ch != 0x1A;
}

int LineOfOffset(const std::string& bytes, size_t nOffset)
{
    int nLine = 1;
    // A break at nOffset itself is not counted, so a byte that ends a line still belongs to that
    // line.
    for (size_t i = 0; i < nOffset; ++i)
        if (EndsLine(bytes, i))
            ++nLine;
    return nLine;
}

SetupLine TakeLineApart(int nLine, const std::string& raw)
{
    SetupLine line;
    line.nLine = nLine;
    std::string text = Trim(raw);
    if (text.empty())
        return line;
    if (text[0] == ';') {
        line.nKind = SetupLine::Comment;
        return line;
    }
    size_t nClose = text.rfind(']');
    // The last ']' closes the name and what follows it is dropped: "[ a ] x" has nClose 4 and
    // gives "a". Without a ']' the line falls through and is taken as a key.
    if (text[0] == '[' && nClose != std::string::npos) {
        line.nKind = SetupLine::Section;
        line.strName = Trim(text.substr(1, nClose - 1));
        return line;
    }
    line.nKind = SetupLine::Key;
    size_t nEquals = text.find('=');
    line.strName = Trim(text.substr(0, nEquals));
    // Only the first '=' divides, so "a=b=c" gives the value "b=c". Trimming before unquoting
    // keeps the blanks inside quotes. A line without '=' is all name, with an empty value.
    if (nEquals != std::string::npos)
        line.strValue = Unquote(Trim(text.substr(nEquals + 1)));
    return line;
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
    std::vector<int> linesWithoutGbk;
    auto startsWith = [&](const char* mark, size_t n) { return bytes.compare(0, n, mark, n) == 0; };
    if (startsWith("\xEF\xBB\xBF", 3)) {
        setup.nEncoding = SetupEncoding::Utf8Bom;
        setup.strText = bytes.substr(3);
    } else if (startsWith("\xFF\xFE", 2) || startsWith("\xFE\xFF", 2)) {
        setup.nEncoding = bytes[0] == '\xFF' ? SetupEncoding::Utf16Le : SetupEncoding::Utf16Be;
        setup.bHalfCharacter = bytes.size() % 2 != 0;
        std::wstring text;
        // DecodeToUtf16 refuses an odd length, so the half character is cut off first: 7 bytes
        // become 6. bHalfCharacter has already recorded it.
        DecodeToUtf16(bytes.substr(0, bytes.size() & ~static_cast<size_t>(1)), setup.nEncoding, text);
        // Read as Unicode, handed on in the program's code page.
        setup.strText = std::string(TextFromWide(text.c_str(), static_cast<int>(text.size())));
        int nTextLine = 1;
        // Checks line by line which text GBK cannot hold, since strText shows only '?' there. The
        // line breaks must be the same as in the splitting loop below, or bWithoutGbk would land
        // on the wrong lines.
        for (size_t nStart = 0; nStart < text.size(); ++nTextLine) {
            size_t nEnd = text.find_first_of(L"\r\n", nStart);
            if (nEnd == std::wstring::npos)
                nEnd = text.size();
            CString strLine;
            if (!TextFromWideExact(text.data() + nStart, static_cast<int>(nEnd - nStart), strLine))
                linesWithoutGbk.push_back(nTextLine);
            nStart = nEnd + (text.compare(nEnd, 2, L"\r\n") == 0 ? 2 : 1);
        }
    } else {
        // GBK text with Chinese in it is almost never also valid UTF-8, so
        // valid UTF-8 with multi-byte characters was saved as UTF-8.
        int nFirstLine = 0;
        // Pure ASCII is valid UTF-8 as well, but its first line is 0; it stays Ansi, as its bytes
        // are the same in GBK.
        if (IsValidUtf8(bytes, &nFirstLine) && nFirstLine > 0) {
            setup.nEncoding = SetupEncoding::Utf8;
            setup.nFirstUtf8Line = nFirstLine;
        }
        setup.strText = bytes;
    }

    // LineOfOffset gives at least 1, so the loop ends at the first such byte. UTF-16 without a
    // byte-order mark is caught here by the NUL halves of its ASCII characters.
    for (size_t i = 0; i < setup.strText.size() && setup.nBinaryLine == 0; ++i)
        if (IsBinaryByte(static_cast<unsigned char>(setup.strText[i])))
            setup.nBinaryLine = LineOfOffset(setup.strText, i);
    if (setup.nBinaryLine != 0)
        return setup;

    int nLine = 0;
    for (size_t nStart = 0; nStart < setup.strText.size();) {
        // Searching bytes is sound in GBK text: the second byte of a character is 0x40 or more, so
        // it is never CR or LF.
        size_t nEnd = setup.strText.find_first_of("\r\n", nStart);
        if (nEnd == std::string::npos)
            nEnd = setup.strText.size();
        setup.lines.push_back(TakeLineApart(++nLine, setup.strText.substr(nStart, nEnd - nStart)));
        setup.lines.back().bWithoutGbk =
            std::find(linesWithoutGbk.begin(), linesWithoutGbk.end(), nLine) != linesWithoutGbk.end();
        // At the end of the text nEnd equals the size; compare accepts that position, and the
        // added 1 ends the loop.
        nStart = nEnd + (setup.strText.compare(nEnd, 2, "\r\n") == 0 ? 2 : 1);
    }
    return setup;
}
