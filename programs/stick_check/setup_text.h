// SetupText: a stick's setup.ini as StickCheck reads it: its encoding, and
// its sections and keys as the launcher's own reader (ProfileFile) takes
// them apart, with the lines they stand on, in the program's code page.
//   ParseSetupText    the encoding and the lines
//   DecideReading     whether a file without a mark is GBK or UTF-8, from
//                     the files its paths name in each reading
//   DecodeToUtf16     the text of an encoding that is not GBK
#pragma once

#include "framework/win32.h"
#include "framework/c_string.h"

#include <string>
#include <vector>

// A file larger than this is no tool table (eight sections of three values
// of at most 1,023 bytes fill about 25 KB) and is not read.
const DWORD SETUP_MAX_BYTES = 1024 * 1024;

enum class SetupEncoding { Ansi, Utf8Bom, Utf8, Utf16Le, Utf16Be };

// One section or key, as the profile reader takes the file apart.
struct SetupLine
{
    enum Kind { Section, Key };
    int nLine = 0;          // 1-based
    Kind nKind = Key;
    std::string strName;    // section name or key, blanks trimmed
    std::string strValue;   // key value as a look-up gives it, whole: blanks and one pair of quotes off
    bool bHasValue = false; // the key's line holds a '='
    bool bWithoutGbk = false;  // UTF-16: it held a character GBK has no form for ('?' now)
    std::wstring strWideValue; // the value as the reader has it, before it is made program text
};

struct SetupText
{
    // What the bytes say of themselves: a byte-order mark, or UTF-8 for
    // valid UTF-8 with multi-byte characters and no mark (which may still
    // be GBK: DecideReading tells), or Ansi.
    SetupEncoding nEncoding = SetupEncoding::Ansi;
    // Utf8 and Utf8Bom: the first line holding a multi-byte character.
    int nFirstUtf8Line = 0;
    // The first line holding a control character no text file has (NUL and
    // the like), or 0; such a file is not taken apart.
    int nBinaryLine = 0;
    // UTF-16 with an odd number of bytes: the last one is half a character,
    // which the profile reader leaves out.
    bool bHalfCharacter = false;
    // In the order of the file. For UTF-8 with a mark, the lines after the
    // mark: what the file says once it is mended (Windows' reader takes the
    // mark for text of line 1).
    std::vector<SetupLine> lines;
};

// Works out the encoding of raw bytes and takes the text apart.
SetupText ParseSetupText(const std::string& bytes);

// Which reading of the file is the right one, decided value by value from
// both readings of its Path and DefaultPath values wherever the two differ
// (the others are ASCII): a value is GBK, the launcher's reading, when so
// read it names an existing entry below its folder, and UTF-8 when only its
// UTF-8 reading does. The file is GBK when no value is UTF-8 and one is
// GBK; UTF-8 when values are UTF-8 and none GBK, and the whole file is
// valid UTF-8; Mixed when values are UTF-8 and others GBK (or the rest of
// the file is no UTF-8), which no rewrite of the whole file mends; and
// nothing decides it when no value names a file. Text that is valid UTF-8
// can be GBK: 小写 in GBK is D0 A1 D0 B4, valid UTF-8 for Сд.
enum class SetupReading { Gbk, Utf8, Mixed, CannotTell };
struct ReadingVerdict
{
    SetupReading nReading = SetupReading::Gbk;
    int nGbkFound = 0;      // values whose GBK reading names an existing entry
    int nUtf8Found = 0;     // values whose UTF-8 reading does
    int nDiffering = 0;     // values the two readings give differently
    int nFirstLine = 0;     // the first line of such a value, 0 when there is none
    int nFirstGbkLine = 0;  // the first line of a value found as GBK, 0 when none is
    std::vector<int> utf8Lines;  // the lines of the values found only as UTF-8
};
// For files of every encoding; UTF-16 is always Gbk (the reader reads it
// as Unicode), and only UTF-8 with or without a mark can come out Utf8 or
// CannotTell. With a mark, CannotTell means Utf8.
ReadingVerdict DecideReading(const std::string& bytes, const SetupText& setup, const CString& strProgramDir,
                             const CString& strSystemDrive);

// Whether text is GBK bytes that were shown in another code page, 1252
// (Western Windows) or 437 (the OEM one of English Windows), and saved in
// that form: each of its characters has a form there, and those bytes are
// Chinese characters and GBK punctuation (自动备份 shown in 1252 is
// ×Ô¶¯±¸·Ý). Then the code page and the text meant, as program text.
BOOL ReadsAsShownGbk(const std::wstring& text, UINT* pnCodePage, CString& strMeant);

// The bytes as UTF-16, for the encodings that are not GBK; FALSE when they
// are no valid text of their encoding.
BOOL DecodeToUtf16(const std::string& bytes, SetupEncoding nEncoding, std::wstring& text);

// Whether bytes are valid UTF-8; *pnFirstLine gets the first line with a
// multi-byte character (0 when there is none).
BOOL IsValidUtf8(const std::string& bytes, int* pnFirstLine);
