// Code page 936 at the boundary: program text to UTF-16 and back, whatever
// the machine's ANSI code page, and exactly as the system converts on a 936
// machine.
#include "framework/code_page.h"

#include <gtest/gtest.h>

#include <random>
#include <string.h>
#include <string>

namespace {

std::string Bytes(const CString& str) { return std::string(str, str.GetLength()); }

TEST(CodePage, ProgramTextReachesTheSystemAsItsUtf16AndComesBackAsTheSameBytes)
{
    struct Case { const char* pszGbk; const wchar_t* pwszWide; };
    const Case cases[] = {
        { "Kestrin 移动存储安全程序", L"Kestrin 移动存储安全程序" },
        { "\xC7\xFD\xB6\xAF\xBA\xCD\xC8\xED\xBC\xFE\\setup.ini", L"驱动和软件\\setup.ini" },
        { "E:\\\x81\x5C\\tool.exe", L"E:\\乗\\tool.exe" },  // a trail byte 0x5C
        { "宋体", L"宋体" },
        { "", L"" },
    };
    for (const Case& c : cases) {
        CWideText wide(c.pszGbk);
        EXPECT_EQ(std::wstring(c.pwszWide), std::wstring(wide)) << c.pszGbk;
        EXPECT_EQ(std::string(c.pszGbk), Bytes(TextFromWide(c.pwszWide))) << c.pszGbk;
    }
}

TEST(CodePage, NullAndResourceNumbersPassThroughAsTheWideFunctionsTakeThem)
{
    EXPECT_EQ(nullptr, static_cast<LPCWSTR>(CWideText(nullptr)));
    EXPECT_EQ(MAKEINTRESOURCEW(102), static_cast<LPCWSTR>(CWideText(MAKEINTRESOURCEA(102))));
    EXPECT_TRUE(TextFromWide(nullptr).IsEmpty());
}

TEST(CodePage, ACountedTextKeepsItsZeroBytes)
{
    CWideText wide("a\0b", 3);
    ASSERT_EQ(3, wide.GetLength());
    EXPECT_EQ(L'\0', wide.Text()[1]);
    EXPECT_EQ(std::string("a\0b", 3), Bytes(TextFromWide(wide.Text().c_str(), 3)));
}

TEST(CodePage, AByteLimitCutsBeforeACharacterThatWouldNotFitWhole)
{
    struct Case { int nMaxBytes; const char* pszExpected; };
    // "ab" then 驱 (two bytes) then "c": five bytes in all.
    const Case cases[] = {
        { -1, "ab驱c" }, { 5, "ab驱c" }, { 4, "ab驱" }, { 3, "ab" }, { 2, "ab" }, { 1, "a" }, { 0, "" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(std::string(c.pszExpected), Bytes(TextFromWide(L"ab驱c", -1, c.nMaxBytes)))
            << c.nMaxBytes;
}

TEST(CodePage, ACharacterWithoutAGbkFormIsRefusedAndNamedOrBecomesAQuestionMark)
{
    CString str;
    int nBad = 0;
    EXPECT_TRUE(TextFromWideExact(L"路径 é", -1, str, &nBad));
    EXPECT_EQ(std::string("路径 é"), Bytes(str));
    EXPECT_EQ(-1, nBad);

    // Thai ko kai, then a character outside the basic plane (a surrogate pair).
    EXPECT_FALSE(TextFromWideExact(L"ab\x0E01", -1, str, &nBad));
    EXPECT_TRUE(str.IsEmpty());
    EXPECT_EQ(2, nBad);
    EXPECT_FALSE(TextFromWideExact(L"x\xD83D\xDE00y", -1, str, &nBad));
    EXPECT_EQ(1, nBad);

    EXPECT_EQ(std::string("ab?"), Bytes(TextFromWide(L"ab\x0E01")));
}

TEST(CodePage, NextCharStepsOverDoubleByteCharactersButNeverPastTheEnd)
{
    const char text[] = "a\x81\x5C" "b\xB6";  // a, 乗, b, then a lead byte with no trail byte
    LPCSTR p = text;
    p = NextChar(p);
    EXPECT_EQ(text + 1, p);
    p = NextChar(p);
    EXPECT_EQ(text + 3, p);  // the 0x5C belongs to the character
    p = NextChar(p);
    EXPECT_EQ(text + 4, p);
    p = NextChar(p);
    EXPECT_EQ(text + 5, p);
    EXPECT_EQ(text + 5, NextChar(p));
    EXPECT_TRUE(IsLeadByte(0x81));
    EXPECT_TRUE(IsLeadByte(0xFE));
    EXPECT_FALSE(IsLeadByte(0x80));
    EXPECT_FALSE(IsLeadByte(0xFF));
    EXPECT_FALSE(IsLeadByte('\\'));
}

// On a 936 machine the ANSI functions convert inside exactly as we do, for
// any bytes, well-formed or not; elsewhere ours still give 936's answer.
TEST(CodePage, AnyBytesConvertAsTheSystemConvertsThemOnA936Machine)
{
    std::mt19937 random(936);
    for (int nCase = 0; nCase < 2000; ++nCase) {
        std::string bytes(1 + random() % 12, '\0');
        for (char& ch : bytes)
            ch = static_cast<char>(1 + random() % 255);
        std::wstring expected(64, L'\0');
        int n = ::MultiByteToWideChar(936, 0, bytes.data(), static_cast<int>(bytes.size()),
                                      &expected[0], 64);
        expected.resize(n);
        EXPECT_EQ(expected, CWideText(bytes.c_str()).Text());
        if (MachineUsesProgramCodePage()) {
            std::wstring ansi(64, L'\0');
            ansi.resize(::MultiByteToWideChar(CP_ACP, 0, bytes.data(),
                                              static_cast<int>(bytes.size()), &ansi[0], 64));
            EXPECT_EQ(ansi, CWideText(bytes.c_str()).Text());
        }
    }
}

} // namespace

namespace {

// A font description reaches the system with its face name as characters
// and comes back with it as GBK; every other field passes unchanged.
TEST(CodePage, AFontDescriptionKeepsItsFieldsAndItsFaceNameBothWays)
{
    LOGFONTA lf = {};
    lf.lfHeight = -16;
    lf.lfWeight = FW_BOLD;
    lf.lfItalic = TRUE;
    lf.lfCharSet = GB2312_CHARSET;
    strcpy(lf.lfFaceName, "宋体");
    LOGFONTW lfWide = WideLogFont(lf);
    EXPECT_STREQ(L"宋体", lfWide.lfFaceName);
    EXPECT_EQ(-16, lfWide.lfHeight);
    EXPECT_EQ(FW_BOLD, lfWide.lfWeight);
    EXPECT_EQ(TRUE, lfWide.lfItalic);
    EXPECT_EQ(GB2312_CHARSET, lfWide.lfCharSet);
    LOGFONTA lfBack = ProgramLogFont(lfWide);
    EXPECT_EQ(0, memcmp(&lf, &lfBack, sizeof(lf)));

    // 31 wide characters of two bytes each do not fit 31 bytes: the name is
    // cut after the last whole character, never inside one.
    LOGFONTW lfLong = {};
    for (int i = 0; i < LF_FACESIZE - 1; ++i)
        lfLong.lfFaceName[i] = L'宋';
    LOGFONTA lfCut = ProgramLogFont(lfLong);
    EXPECT_EQ(30u, strlen(lfCut.lfFaceName));
    EXPECT_EQ(std::string("宋宋宋宋宋宋宋宋宋宋宋宋宋宋宋"), lfCut.lfFaceName);
}

// Which faces count as Chinese for the character set a font asks for off 936.
TEST(CodePage, ChineseFaceNamesAreThoseBeyondAsciiAndTheEnglishNamesOfWindowsChineseFaces)
{
    struct Case
    {
        LPCWSTR face;
        BOOL chinese;
    };
    const Case cases[] = {
        { L"宋体", TRUE }, { L"新宋体", TRUE }, { L"微软雅黑", TRUE }, { L"楷体_GB2312", TRUE },
        { L"SimSun", TRUE }, { L"simsun", TRUE }, { L"NSimSun", TRUE }, { L"SimHei", TRUE },
        { L"Microsoft YaHei", TRUE }, { L"KaiTi", TRUE }, { L"FangSong_GB2312", TRUE },
        { L"Arial", FALSE }, { L"Times New Roman", FALSE }, { L"Tahoma", FALSE }, { L"Courier New", FALSE },
        { L"SimSunX", FALSE }, { L"Sim", FALSE }, { L"", FALSE }, { nullptr, FALSE },
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.chinese, IsChineseFaceName(c.face)) << (c.face ? Bytes(TextFromWide(c.face)) : std::string("(null)"));
}

// On a 936 machine every set goes to the system as the program gives it:
// the default set leaves a Latin face its letters, as it always did.
TEST(CodePage, OnA936MachineEveryCharacterSetGoesAsItIs)
{
    ASSERT_EQ(936u, GetACP());
    for (BYTE nCharSet : { BYTE(DEFAULT_CHARSET), BYTE(GB2312_CHARSET), BYTE(ANSI_CHARSET), BYTE(CHINESEBIG5_CHARSET) }) {
        for (LPCWSTR pszFace : { L"宋体", L"SimSun", L"Arial", L"" }) {
            EXPECT_EQ(nCharSet, ProgramCharSet(nCharSet, pszFace)) << Bytes(TextFromWide(pszFace));
            LOGFONTA lf = {};
            lf.lfCharSet = nCharSet;
            strcpy(lf.lfFaceName, Bytes(TextFromWide(pszFace)).c_str());
            EXPECT_EQ(nCharSet, WideLogFont(lf).lfCharSet) << Bytes(TextFromWide(pszFace));
        }
    }
}

} // namespace
