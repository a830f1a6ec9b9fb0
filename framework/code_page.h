// The program's code page and the one place where its text meets the system.
//   PROGRAM_CODE_PAGE    936 (GBK): every string inside the program is GBK bytes
//   CWideText            program text as UTF-16, for one call of a wide function
//   TextFromWide         UTF-16 from the system as program text to show,
//                        '?' for a character that has no GBK form
//   TextFromWideExact    the same, refusing a character that has no GBK form
//   PathFromWide         a path from the system as program text: a part GBK
//                        cannot hold goes by its short (8.3) name, never '?'
//   IsLeadByte, NextChar double-byte characters of the program's code page
//   WideFromUtf8, BytesFromWide, WideFromCodePage  UTF-8 and other code
//                        pages, for files and output that are not program
//                        text, and for names another program decoded
//   MachineUsesProgramCodePage  whether the machine's ANSI code page is 936
//   WideLogFont, ProgramLogFont a font description with its face name in
//                        UTF-16 for the system, in GBK for the program
//
// A stick meets machines of any ANSI code page (950, 1252, 932, UTF-8, ...),
// and every ANSI function of the system converts with that machine's table.
// So the program never hands its text to an ANSI function: it converts with
// code page 936 here and calls the wide form. On a 936 machine the ANSI forms
// make exactly this conversion inside, so nothing changes there. No code
// above framework/ calls a conversion function of the system itself.
#pragma once

#include "framework/win32.h"
#include "framework/c_string.h"

#include <string>

const UINT PROGRAM_CODE_PAGE = 936;

// Program text as UTF-16 for the duration of one call. A null pointer stays
// null and a resource number (MAKEINTRESOURCE) passes through unchanged, as
// the wide functions take them. Bytes that are no GBK character convert as
// the system converts them on a 936 machine.
class CWideText
{
public:
    explicit CWideText(LPCSTR psz);
    CWideText(LPCSTR pch, int nBytes);  // exactly nBytes, NULs included
    CWideText(const CWideText&) = delete;
    CWideText& operator=(const CWideText&) = delete;

    operator LPCWSTR() const { return m_pwsz; }
    // UTF-16 units, without the terminator; 0 for null or a resource number.
    int GetLength() const { return static_cast<int>(m_text.size()); }
    const std::wstring& Text() const { return m_text; }
    // TRUE when text that was there could not be converted (the system ran
    // out of memory): the result is then L"" although the text was not
    // empty, and a caller that names a file with it must not go on.
    BOOL Failed() const { return m_bFailed; }

private:
    void Convert(LPCSTR pch, int nBytes);

    std::wstring m_text;
    LPCWSTR m_pwsz = nullptr;
    BOOL m_bFailed = FALSE;
};

// UTF-16 as program text. nChars -1 takes the text up to its terminator. With
// nMaxBytes >= 0 the result holds at most that many bytes, cut before a
// character that would not fit whole (never after half of one). A character
// without a GBK form becomes '?', as on a 936 machine: for text that is only
// shown. A path goes through PathFromWide, a text the program acts on
// through TextFromWideExact: a '?' in a path names another file, or none.
CString TextFromWide(LPCWSTR pwch, int nChars = -1, int nMaxBytes = -1);

// The same, but FALSE (and rText empty) when a character has no GBK form;
// *pnBadChar then gets the index of the first such UTF-16 unit.
BOOL TextFromWideExact(LPCWSTR pwch, int nChars, CString& rText, int* pnBadChar = nullptr);

// A path from the system (a module's, a folder's, a found file's) as program
// text, whole, however many bytes it takes. Where a part (a folder or file
// name between backslashes) has a character without a GBK form, that part
// is replaced by its short (8.3) name, which is ASCII and names the same
// entry; FAT sticks always have one. FALSE, with rPath empty, when such a
// part has no short name (NTFS with short names turned off, or an entry
// that does not exist); *pstrPart then gets that part as it can be shown.
BOOL PathFromWide(LPCWSTR pwszPath, CString& rPath, CString* pstrPart = nullptr);

// The lead bytes of code page 936: 0x81 to 0xFE.
inline BOOL IsLeadByte(BYTE ch) { return ch >= 0x81 && ch <= 0xFE; }

// The next character of program text: two bytes for a lead byte followed by
// another byte, one otherwise; the terminator is never passed.
LPCSTR NextChar(LPCSTR p);
inline LPSTR NextChar(LPSTR p) { return const_cast<LPSTR>(NextChar(static_cast<LPCSTR>(p))); }

// UTF-8 bytes as UTF-16; FALSE (and text empty) when they are no valid UTF-8.
BOOL WideFromUtf8(const char* pch, int nBytes, std::wstring& text);

// UTF-16 in the given code page (CP_UTF8, or a console's), for bytes that
// leave the program for a reader other than the system's text calls.
std::string BytesFromWide(const std::wstring& text, UINT nCodePage);

// Bytes read in the given code page as the system reads them by default
// (no MB_ERR_INVALID_CHARS: what another program that decoded them without
// care got). FALSE (and text empty) when the machine has no such code page.
BOOL WideFromCodePage(const std::string& bytes, UINT nCodePage, std::wstring& text);

// TRUE on a machine whose ANSI code page is the program's own, where the
// system's ANSI conversions agree with ours.
BOOL MachineUsesProgramCodePage();

// The program keeps font descriptions as LOGFONTA, face name in GBK; the
// system gets and gives LOGFONTW (CreateFontIndirectW, GetObjectW). A face
// name is cut to whole characters that fit the structure with a terminator.
// The character set goes to the system as ProgramCharSet decides.
LOGFONTW WideLogFont(const LOGFONTA& lf);
LOGFONTA ProgramLogFont(const LOGFONTW& lf);

// The character set a font of program text asks for, given the set and the
// face (UTF-16) of its description. The font mapper weighs the set above
// the face: a Latin face asked for with GB2312_CHARSET comes back as a
// Chinese font, and a Chinese face asked for with a Latin set as a Latin one.
// So code page 936's set (GB2312_CHARSET) is asked for only off a 936
// machine, and only for a Chinese face or none:
// - on a 936 machine every set goes as it is: there DEFAULT_CHARSET already
//   gives a Chinese face or an empty one a Chinese font, and it leaves a
//   Latin face its own letters, so every font is the one the program names;
// - off 936, for DEFAULT_CHARSET and GB2312_CHARSET, a Chinese face (a name
//   with characters beyond ASCII, such as 宋体, or the English name of a
//   face Windows ships for Chinese, such as SimSun) and an empty face get
//   GB2312_CHARSET, so that the Chinese text finds a Chinese font instead
//   of boxes; any other face gets DEFAULT_CHARSET, so that it keeps its own
//   letters (GB2312_CHARSET there is what this rule gave the font it came
//   from, e.g. a label's 宋体 read back and given another face by a tag);
// - every other set goes as it is everywhere.
BYTE ProgramCharSet(BYTE nCharSet, LPCWSTR pszFace);

// TRUE for a face name that names a Chinese face: one with a character
// beyond ASCII, or the English name of a face Windows ships for Chinese.
BOOL IsChineseFaceName(LPCWSTR pszFace);
