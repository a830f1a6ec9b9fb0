// ProfileFile: an INI file taken apart by the rules of the system's profile
// reader (GetPrivateProfileString), but decoded with the program's code page.
//   Load, Parse   the file's bytes: UTF-16 after a byte-order mark (little
//                 or big end first), otherwise program text (code page 936)
//   GetValue      a value as the profile reader puts it into a buffer
//   GetString     the same as program text, held to a buffer's bytes
//   Sections      every section and key with the line it stands on, for
//                 what StickCheck says about the file
//   ReadFileBytes a file whole, shared as the profile reader shares it
//
// The profile reader decodes a file without a mark with the machine's ANSI
// code page: off a 936 machine it loses the GBK bytes of a stick's setup.ini.
// There the launcher reads the file with this class instead; on a 936 machine
// the two give the same answers.
//
// The rules: lines end at CR or LF; blanks (tab to CR, the old end-of-file
// mark 0x1A, space) are trimmed from both ends of a line. A line starting
// with '[' and holding a later ']' starts a section, named by what lies
// between the '[' and the last ']' (trimmed). Any other line is a key: the
// name before the first '=' (trimmed), the value after it (trimmed); a line
// without '=' is a key without a value. Names compare without regard to
// case, up to a zero character. A look-up takes the first section of its
// name and the first key of its name in that section only. A comment (a line
// starting with ';') is a key like any other line, whose name no look-up
// asks for. One pair of matching quotes around a value is taken off, and a
// value is cut only where it does not fit the buffer, as the profile API is
// documented to do (Wine's reader loses the last character of a quoted
// value that fills the buffer exactly; this one does not).
#pragma once

#include "framework/win32.h"
#include "framework/c_string.h"

#include <string>
#include <vector>

// Reads the file whole, sharing it as the profile reader does (others may
// read and write it meanwhile). FALSE with the system's error code in
// *pnError when it cannot be opened or read; ERROR_FILE_TOO_LARGE beyond
// nMaxBytes. *pnSize, when given, is the file's size once it is known.
BOOL ReadFileBytes(LPCSTR pszFile, ULONGLONG nMaxBytes, std::string& bytes, DWORD* pnError,
                   ULONGLONG* pnSize = nullptr);

// A key as the file has it: its name and its value trimmed, the value with
// its quotes still on; the line is 1-based (CR LF, LF and a lone CR each end one).
struct ProfileKey
{
    int nLine = 0;
    std::wstring strName;
    std::wstring strValue;
    bool bHasValue = false;  // the line held a '='
};
struct ProfileSection
{
    int nLine = 0;  // 0 for the keys before the first section
    std::wstring strName;
    std::vector<ProfileKey> keys;
};

class ProfileFile
{
public:
    // Reads the file whole, sharing it as the profile reader does. FALSE
    // (and nothing in the file) with the system's error code in *pnError
    // when it cannot be opened or read.
    BOOL Load(LPCSTR pszFile, DWORD* pnError = nullptr);
    void Parse(const char* pBytes, size_t nBytes);
    // Text already decoded (a file read another way than the reader would).
    void ParseText(const std::wstring& text);

    // The value of key in section, as GetPrivateProfileStringW gives it in a
    // buffer of nBufferChars characters: one pair of matching quotes taken
    // off, at most nBufferChars - 1 characters, up to a zero character.
    // FALSE (and rValue empty) when there is no such key or it has no value.
    BOOL GetValue(LPCWSTR pszSection, LPCWSTR pszKey, int nBufferChars, std::wstring& rValue) const;
    // The key a look-up of the name finds, or null.
    const ProfileKey* FindKey(LPCWSTR pszSection, LPCWSTR pszKey) const;
    // A key's value as a look-up gives it, whole: one pair of matching quotes off.
    static std::wstring Unquoted(const std::wstring& strValue);

    // The value as program text in a buffer of nBufferBytes bytes, as the
    // ANSI form gives it on a 936 machine: the value of a buffer of as many
    // characters, cut to whole characters that fit with the terminator.
    // Empty when there is none.
    CString GetString(LPCSTR pszSection, LPCSTR pszKey, int nBufferBytes) const;
    // The value of a buffer of nBufferChars characters as program text of at
    // most nMaxBytes bytes, cut to whole characters.
    CString GetString(LPCSTR pszSection, LPCSTR pszKey, int nBufferChars, int nMaxBytes) const;

    // In the order of the file; the first holds the keys before any section.
    const std::vector<ProfileSection>& Sections() const { return m_sections; }

private:
    std::vector<ProfileSection> m_sections;
};
