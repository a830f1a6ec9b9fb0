// SetupText: a stick's setup.ini as bytes, its encoding, and the text as the
// program's code page (GBK) sees it, split into the lines the profile reader
// would find sections and keys in.
#pragma once

#include "framework/win32.h"

#include <string>
#include <vector>

// A file larger than this is no tool table (eight sections of three values
// of at most 1,023 bytes fill about 25 KB) and is not read.
const DWORD SETUP_MAX_BYTES = 1024 * 1024;

enum class SetupEncoding { Ansi, Utf8Bom, Utf8, Utf16Le, Utf16Be };

// One line of the text, as the profile reader takes it apart.
struct SetupLine
{
    enum Kind { Blank, Comment, Section, Key };
    int nLine = 0;          // 1-based
    Kind nKind = Blank;
    std::string strName;    // section name or key, blanks trimmed
    std::string strValue;   // key value, blanks and one pair of quotes trimmed
    bool bWithoutGbk = false;  // UTF-16: it held a character GBK has no form for ('?' now)
};

struct SetupText
{
    SetupEncoding nEncoding = SetupEncoding::Ansi;
    // Utf8: the first line holding a multi-byte character.
    int nFirstUtf8Line = 0;
    // The first line holding a control byte no text file has (NUL and the
    // like), or 0; such a file is not split into lines.
    int nBinaryLine = 0;
    // UTF-16 with an odd number of bytes: the last one is half a character,
    // which the profile reader leaves out.
    bool bHalfCharacter = false;
    // The text in the program's code page (GBK): a byte-order mark dropped,
    // UTF-16 converted (characters without a GBK form become '?').
    std::string strText;
    std::vector<SetupLine> lines;
};

// Works out the encoding of raw bytes and the text the lines come from.
SetupText ParseSetupText(const std::string& bytes);

// The bytes as UTF-16, for the encodings that are not GBK; FALSE when they
// are no valid text of their encoding.
BOOL DecodeToUtf16(const std::string& bytes, SetupEncoding nEncoding, std::wstring& text);

// Whether bytes are valid UTF-8; *pnFirstLine gets the first line with a
// multi-byte character (0 when there is none).
BOOL IsValidUtf8(const std::string& bytes, int* pnFirstLine);
