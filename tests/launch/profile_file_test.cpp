// setup.ini read two ways: by the system's profile reader (what the launcher
// does on a 936 machine) and by ProfileFile (what it does on any other), for
// a table of stick files. On a 936 machine the two, and the ANSI form the
// launcher called before, give every value byte for byte alike.
#include "framework/code_page.h"
#include "launcher/profile_file.h"
#include "launcher/tool_table.h"
#include "stick.h"
#include "tests/support/test_bed.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string Bytes(const CString& s) { return std::string(static_cast<LPCSTR>(s), s.GetLength()); }

std::string Repeat(const std::string& s, int n)
{
    std::string r;
    for (int i = 0; i < n; ++i)
        r += s;
    return r;
}

// UTF-16 file bytes with a byte-order mark, from UTF-16 text.
std::string Utf16File(const std::wstring& text, bool bBigEndian)
{
    std::string bytes = bBigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (wchar_t ch : text) {
        char lo = static_cast<char>(ch & 0xFF), hi = static_cast<char>(ch >> 8);
        bytes += bBigEndian ? hi : lo;
        bytes += bBigEndian ? lo : hi;
    }
    return bytes;
}

// A literal with the zero bytes inside it.
template <size_t N> std::string Literal(const char (&s)[N]) { return std::string(s, N - 1); }

struct StickFile { const char* pszName; std::string bytes; };

std::vector<StickFile> StickFiles()
{
    const std::string a1021(1021, 'a'), a1022(1022, 'a'), a1023(1023, 'a');
    return {
        { "gbk", "[Tools_1]\r\nPath=驱动和软件\\乗.exe\r\nDescription=说明：自动备份\r\n"
                 "DefaultPath=Program Files\\备份\\run.exe\r\n[Tools_2]\r\nPath=b.exe\r\n" },
        { "utf16le", Utf16File(L"[Tools_1]\r\nPath=驱动和软件\\乗.exe\r\nDescription=ก Thai, é\r\n"
                               L"[Tools_2]\r\nDefaultPath=x\\y.exe\r\n", false) },
        { "utf16be", Utf16File(L"[Tools_1]\r\nPath=驱动\\a.exe\r\n[Tools_3]\r\nPath=c.exe\r\n", true) },
        // Half a character at the end is no value's (what the reader makes of
        // it is its own: Wine's takes a byte from beyond the file's end).
        { "utf16odd", Utf16File(L"[Tools_1]\r\nPath=odd.exe\r\n", false) + "\x41" },
        { "utf16mark", "\xFF\xFE" },
        { "empty", "" },
        { "quotes", "[Tools_1]\r\nPath=\"引号 里.exe\"\r\nDescription='single'\r\nDefaultPath=\"mixed'\r\n"
                    "[Tools_2]\r\nPath=\"\r\nDescription=\"\"\r\nDefaultPath=  \"spaced\"  \r\n"
                    "[Tools_3]\r\nPath=\"a\"b\"\r\nDescription=x\"y\"\r\n" },
        { "blanks", "  [Tools_1]  \r\n\tPath \t=  tool.exe \t\r\nDescription=\x1A" "eof\x1A\r\n"
                    "DefaultPath\f=\vform\f\r\n[Tools_2]\r\nPath=a b  c\r\n" },
        { "line-ends", "[Tools_1]\rPath=cr.exe\rDescription=cr\n\n\r\r[Tools_2]\nPath=lf.exe\r\r\n"
                       "DefaultPath=mixed\n\r" },
        { "duplicates", "[Tools_1]\r\nPath=first.exe\r\nPath=second.exe\r\n[Tools_2]\r\nPath=two\r\n"
                        "[Tools_1]\r\nDescription=in the second section\r\nPath=third.exe\r\n" },
        { "case", "[tools_1]\r\nPATH=upper.exe\r\ndescription=lower\r\n[TOOLS_2]\r\nDefaultPATH=mixed\r\n" },
        { "comments", "; a comment\r\n[Tools_1]\r\n;Path=commented.exe\r\n# Description=hash\r\n"
                      "DefaultPath=real ; not a comment\r\n" },
        { "long", "[Tools_1]\r\nPath=" + Repeat("a", 1500) + "\r\nDescription=" + Repeat("说", 700) +
                  "\r\nDefaultPath=" + a1021 + "驱\r\n[Tools_2]\r\nPath=" + a1022 + "驱\r\n"
                  "Description=" + a1023 + "驱\r\nDefaultPath=" + Repeat("乗", 511) + "x\r\n"
                  "[Tools_3]\r\nPath=\"" + a1022 + "\"\r\nDescription=\"" + a1021 + "\"\r\n"
                  "DefaultPath=\"" + Repeat("b", 1020) + "\"\r\n" },
        { "missing", "[Tools_1]\r\nDescription=only this\r\nPath\r\nDefaultPath=\r\n[Tools_2]\r\n" },
        { "odd-bytes", Literal("[Tools_1]\r\nPath=nul\0after.exe\r\nDescription=lead at end\x81\r\n"
                                   "DefaultPath=\x80\xFF\x81\x20x\r\n[Tools_2]\r\nPath=\xB6") },
        { "headers", "[ Tools_1 ]\r\nPath=spaced header\r\n[Tools_2] trailing\r\nPath=two\r\n"
                     "[Tools_3\r\nPath=unclosed\r\n[Tools_3]]\r\nPath=doubled\r\n" },
        { "before-sections", "Path=nowhere.exe\r\n[Tools_1]\r\nDescription=after\r\n" },
        { "equals", "[Tools_1]\r\nPath=a=b\r\n=no name\r\nDescription = = x\r\n"
                    "DefaultPath\xA1\xA1=ideographic blank\r\n" },
    };
}

const char* const kSections[] = { "Tools_1", "Tools_2", "Tools_3" };
const char* const kKeys[] = { "Path", "Description", "DefaultPath" };

class ProfileAgreement : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!MachineUsesProgramCodePage())
            GTEST_SKIP() << "the profile API reads GBK only on a 936 machine";
        stick::RemoveTree(m_folder);
        ASSERT_TRUE(stick::MakeDirs(m_folder));
    }
    void TearDown() override { stick::RemoveTree(m_folder); }

    const std::string m_folder = testbed::ScratchFolder() + "\\profile_agreement";
};

// The value as the launcher read it with the ANSI profile API.
std::string AnsiValue(const std::string& file, const char* pszSection, const char* pszKey)
{
    char szValue[TOOL_VALUE_BUFFER_SIZE] = {};
    ::GetPrivateProfileStringA(pszSection, pszKey, "", szValue, TOOL_VALUE_BUFFER_SIZE, file.c_str());
    return szValue;
}

TEST_F(ProfileAgreement, TheProfileApiAndTheOwnReaderGiveTheSameValues)
{
    for (const StickFile& f : StickFiles()) {
        // A file of its own for each case: the profile reader keeps files it read.
        std::string file = m_folder + "\\" + f.pszName + ".ini";
        ASSERT_TRUE(stick::WriteBytes(file, f.bytes));
        ProfileFile own;
        ASSERT_TRUE(own.Load(file.c_str()));
        for (const char* pszSection : kSections) {
            for (const char* pszKey : kKeys) {
                SCOPED_TRACE(std::string(f.pszName) + " [" + pszSection + "] " + pszKey);
                std::string strAnsi = AnsiValue(file, pszSection, pszKey);
                EXPECT_EQ(strAnsi, Bytes(ReadProfileValue(file.c_str(), pszSection, pszKey)));
                EXPECT_EQ(strAnsi, Bytes(own.GetString(pszSection, pszKey, TOOL_VALUE_BUFFER_SIZE)));
            }
        }
    }
}

// The cut at 1,023 bytes never leaves half a character, wherever a
// double-byte character meets the limit, in the wide form as in the ANSI one.
TEST_F(ProfileAgreement, LongValuesAreCutWhereTheAnsiFormCutsThem)
{
    struct Case { std::string value; size_t nExpected; };
    const Case cases[] = {
        { std::string(1500, 'a'), 1023 },
        { std::string(1021, 'a') + "驱", 1023 },      // the character fits whole
        { std::string(1022, 'a') + "驱", 1022 },      // it would need byte 1,024
        { std::string(1022, 'a') + "驱abc", 1022 },
        { Repeat("驱", 600), 1022 },
    };
    std::string file = m_folder + "\\long.ini";
    std::string ini = "[Tools_1]\r\n";
    for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i)
        ini += "Key" + std::to_string(i) + "=" + cases[i].value + "\r\n";
    ASSERT_TRUE(stick::WriteBytes(file, ini));
    ProfileFile own;
    ASSERT_TRUE(own.Load(file.c_str()));
    for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i) {
        std::string key = "Key" + std::to_string(i);
        SCOPED_TRACE(key);
        std::string strAnsi = AnsiValue(file, "Tools_1", key.c_str());
        EXPECT_EQ(cases[i].value.substr(0, cases[i].nExpected), strAnsi);
        EXPECT_EQ(strAnsi, Bytes(ReadProfileValue(file.c_str(), "Tools_1", key.c_str())));
        EXPECT_EQ(strAnsi, Bytes(own.GetString("Tools_1", key.c_str(), TOOL_VALUE_BUFFER_SIZE)));
    }
}

// The reader itself, on any machine: GBK bytes come back as they stand,
// UTF-16 as GBK, and a UTF-8 mark is no mark to the profile reader of
// Windows (it stays on the first line and spoils the section there).
TEST(ProfileFileReader, ReadsGbkAndUtf16AsProgramTextOnAnyMachine)
{
    struct Case { std::string bytes; const char* pszSection; const char* pszKey; const char* pszValue; };
    const Case cases[] = {
        { "[Tools_1]\r\nPath=驱动和软件\\乗.exe\r\n", "Tools_1", "Path", "驱动和软件\\乗.exe" },
        { Utf16File(L"[Tools_1]\r\nPath=驱动和软件\\乗.exe\r\n", false), "Tools_1", "Path", "驱动和软件\\乗.exe" },
        { Utf16File(L"[工具]\r\n名称=说明\r\n", true), "工具", "名称", "说明" },
        { Utf16File(L"[Tools_1]\r\nPath=odd.exe", false) + "\x41", "Tools_1", "Path", "odd.exe" },
        { "\xEF\xBB\xBF[Tools_1]\r\nPath=a.exe\r\n[Tools_2]\r\nPath=b.exe\r\n", "Tools_1", "Path", "" },
        { "\xEF\xBB\xBF[Tools_1]\r\nPath=a.exe\r\n[Tools_2]\r\nPath=b.exe\r\n", "Tools_2", "Path", "b.exe" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszValue);
        ProfileFile file;
        file.Parse(c.bytes.data(), c.bytes.size());
        EXPECT_EQ(std::string(c.pszValue), Bytes(file.GetString(c.pszSection, c.pszKey, TOOL_VALUE_BUFFER_SIZE)));
    }
}

// The profile API is documented to discard the quotes around a value and to
// cut a string only when it does not fit the buffer: a quoted value of 1,023
// characters fills a buffer of 1,024 exactly and comes back whole. Wine's
// reader takes the closing quote out of what it copied, and when that quote
// lay just past the buffer it takes the value's last character instead
// (1,022). The launcher's reading, by either reader on any machine, keeps the
// documented result; the cut stays at 1,023 bytes.
TEST(ProfileFileReader, AQuotedValueIsCutOnlyWhereItDoesNotFit)
{
    const std::string file = testbed::ScratchFolder() + "\\quoted.ini";
    std::string ini = "[Tools_1]\r\n";
    for (int n = 1021; n <= 1024; ++n) {
        ini += "Quoted" + std::to_string(n) + "=\"" + std::string(n, 'q') + "\"\r\n";
        ini += "Single" + std::to_string(n) + "='" + std::string(n, 's') + "'\r\n";
        ini += "Plain" + std::to_string(n) + "=" + std::string(n, 'p') + "\r\n";
    }
    ASSERT_TRUE(stick::WriteBytes(file, ini));
    ProfileFile own;
    ASSERT_TRUE(own.Load(file.c_str()));
    const ToolTableFile launcher(file.c_str());
    for (int n = 1021; n <= 1024; ++n) {
        struct Key { const char* pszPrefix; char ch; };
        for (const Key& key : { Key{ "Quoted", 'q' }, Key{ "Single", 's' }, Key{ "Plain", 'p' } }) {
            const std::string name = key.pszPrefix + std::to_string(n);
            SCOPED_TRACE(name);
            const std::string expected(n < 1023 ? n : 1023, key.ch);
            EXPECT_EQ(Bytes(own.GetString("Tools_1", name.c_str(), TOOL_VALUE_BUFFER_SIZE)), expected);
            EXPECT_EQ(Bytes(launcher.GetValue("Tools_1", name.c_str())), expected);
            if (MachineUsesProgramCodePage()) {
                EXPECT_EQ(Bytes(ReadProfileValue(file.c_str(), "Tools_1", name.c_str())), expected);
            }
        }
    }
    ::DeleteFileW(CWideText(file.c_str()));
}

// The launcher parses setup.ini once however many values it reads (off 936,
// where its own reader reads the file; on 936 the profile API reads it).
TEST(ProfileFileReader, TheLaunchersReadingReadsTheFileOnce)
{
    if (MachineUsesProgramCodePage())
        GTEST_SKIP() << "the profile API reads the file on a 936 machine";
    const std::string file = testbed::ScratchFolder() + "\\once.ini";
    ASSERT_TRUE(stick::WriteBytes(file, "[Tools_1]\r\nPath=first.exe\r\n[Tools_2]\r\nPath=second.exe\r\n"));
    const ToolTableFile launcher(file.c_str());
    EXPECT_EQ(Bytes(launcher.GetValue("Tools_1", "Path")), "first.exe");
    ASSERT_TRUE(stick::WriteBytes(file, "[Tools_1]\r\nPath=changed.exe\r\n"));
    EXPECT_EQ(Bytes(launcher.GetValue("Tools_1", "Path")), "first.exe");
    EXPECT_EQ(Bytes(launcher.GetValue("Tools_2", "Path")), "second.exe");
    ::DeleteFileW(CWideText(file.c_str()));
}

// Every section and key comes with the line it stands on, as the reader
// counts them (CR LF, LF and a lone CR each end a line), for what StickCheck
// says about the file.
TEST(ProfileFileReader, SectionsAndKeysKnowTheirLines)
{
    const std::string bytes = "; note\r\nloose=1\r\n\r\n[Tools_1]\rPath=a\n\n  [Tools_2]  \r\nPath = \"b\"\r\nflag\r\n";
    ProfileFile file;
    file.Parse(bytes.data(), bytes.size());
    const std::vector<ProfileSection>& sections = file.Sections();
    ASSERT_EQ(sections.size(), 3u);
    EXPECT_EQ(sections[0].nLine, 0);
    ASSERT_EQ(sections[0].keys.size(), 2u);
    EXPECT_EQ(sections[0].keys[0].nLine, 1);  // the comment is a key nobody asks for
    EXPECT_EQ(sections[0].keys[1].nLine, 2);
    EXPECT_EQ(sections[1].nLine, 4);
    ASSERT_EQ(sections[1].keys.size(), 1u);
    EXPECT_EQ(sections[1].keys[0].nLine, 5);
    EXPECT_EQ(sections[2].nLine, 7);
    EXPECT_TRUE(sections[2].strName == L"Tools_2");
    ASSERT_EQ(sections[2].keys.size(), 2u);
    EXPECT_EQ(sections[2].keys[0].nLine, 8);
    EXPECT_TRUE(sections[2].keys[0].strValue == L"\"b\"");
    EXPECT_TRUE(ProfileFile::Unquoted(sections[2].keys[0].strValue) == L"b");
    EXPECT_EQ(sections[2].keys[1].nLine, 9);
    EXPECT_FALSE(sections[2].keys[1].bHasValue);
}

TEST(ProfileFileReader, AFileThatCannotBeOpenedSaysWhy)
{
    ProfileFile file;
    DWORD nError = 0;
    EXPECT_FALSE(file.Load((testbed::ScratchFolder() + "\\no such folder\\setup.ini").c_str(), &nError));
    EXPECT_EQ(static_cast<DWORD>(ERROR_PATH_NOT_FOUND), nError);
    EXPECT_TRUE(file.GetString("Tools_1", "Path", TOOL_VALUE_BUFFER_SIZE).IsEmpty());
}

} // namespace
