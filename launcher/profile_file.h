// ProfileFile: an INI file taken apart by the rules of the system's profile
// reader (GetPrivateProfileString), but decoded with the program's code page.
//   Load, Parse   the file's bytes: UTF-16 after a byte-order mark (little
//                 or big end first), otherwise program text (code page 936)
//   GetValue      a value as the profile reader puts it into a buffer
//   GetString     the same as program text, held to a buffer's bytes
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
// name and the first key of its name in that section only.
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

class ProfileFile
{
public:
    // Reads the file whole, sharing it as the profile reader does. FALSE
    // (and nothing in the file) with the system's error code in *pnError
    // when it cannot be opened or read.
    BOOL Load(LPCSTR pszFile, DWORD* pnError = nullptr);
    void Parse(const char* pBytes, size_t nBytes);

    // The value of key in section, as GetPrivateProfileStringW gives it in a
    // buffer of nBufferChars characters: one pair of matching quotes taken
    // off, at most nBufferChars - 1 characters, up to a zero character.
    // FALSE (and rValue empty) when there is no such key or it has no value.
    BOOL GetValue(LPCWSTR pszSection, LPCWSTR pszKey, int nBufferChars, std::wstring& rValue) const;

    // The value as program text in a buffer of nBufferBytes bytes, as the
    // ANSI form gives it on a 936 machine: the value of a buffer of as many
    // characters, cut to whole characters that fit with the terminator.
    // Empty when there is none.
    CString GetString(LPCSTR pszSection, LPCSTR pszKey, int nBufferBytes) const;

private:
    struct Key
    {
        std::wstring strName;
        std::wstring strValue;
        bool bHasValue = false;
    };
    struct Section
    {
        std::wstring strName;
        std::vector<Key> keys;
    };

    void ParseText(const std::wstring& text);

    std::vector<Section> m_sections;
};
