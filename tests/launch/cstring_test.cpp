// The string and array layer the launcher's paths and tool table rest on.
// GBK puts 0x5C ('\\') and ASCII letters into trail bytes, so every search
// and comparison here is checked against double-byte characters.
#include "framework/c_ptr_array.h"
#include "framework/c_string.h"
#include "framework/c_string_array.h"

#include <gtest/gtest.h>

#include <string.h>
#include <string>

namespace {

// 乗 is 81 5C in GBK: its trail byte is a backslash.
const char kJou[] = "\x81\x5C";

// Copies by stored length rather than up to the first zero byte, so an embedded zero or a length
// that disagrees with the text makes a comparison fail.
std::string Bytes(const CString& s) { return std::string(static_cast<LPCSTR>(s), s.GetLength()); }

TEST(CString, LiteralsAreGbk)
{
    // The build turns UTF-8 sources into GBK literals; the tests below rely on it.
    EXPECT_STREQ(kJou, "乗");
    EXPECT_STREQ("\xC7\xFD\xB6\xAF\xBA\xCD\xC8\xED\xBC\xFE", "驱动和软件");
}

TEST(CString, SearchesTreatDoubleByteCharactersAsUnits)
{
    // "E:\tools\" fills bytes 0 to 8 and the double-byte character bytes 9 and 10. A byte-wise
    // search from the end would stop at 10 and cut the character in half; the right answer is 8,
    // and Left(8) then drops the separator too.
    const CString path = CString("E:\\tools\\") + kJou + ".exe";  // E:\tools\乗.exe
    EXPECT_EQ(path.ReverseFind('\\'), 8);
    EXPECT_EQ(Bytes(path.Left(path.ReverseFind('\\'))), "E:\\tools");

    // The separators sit at 2 and 6, the character's two bytes at 4 and 5. Start index 3 is the
    // letter before it, so the forward scan has to step over both bytes together.
    const CString dir = CString("E:\\a") + kJou + "\\b";  // E:\a乗\b
    EXPECT_EQ(dir.Find('\\'), 2);
    EXPECT_EQ(dir.Find('\\', 3), 6);      // not the trail byte at 5
    EXPECT_EQ(dir.Find("\\b"), 6);
    EXPECT_EQ(dir.Find("\\", 3), 6);
    EXPECT_EQ(dir.ReverseFind('\\'), 6);

    const CString onlyJou(kJou);
    EXPECT_EQ(onlyJou.Find('\\'), -1);
    EXPECT_EQ(onlyJou.ReverseFind('\\'), -1);
    EXPECT_EQ(onlyJou.Find("\\"), -1);
}

TEST(CString, FindBounds)
{
    const CString s("abcabc");
    EXPECT_EQ(s.Find('c'), 2);
    // The start index is inclusive. A start equal to the length (6) or past it gives -1 instead of
    // reading beyond the text.
    EXPECT_EQ(s.Find('c', 3), 5);
    EXPECT_EQ(s.Find('c', 6), -1);
    EXPECT_EQ(s.Find('c', 100), -1);
    // The match at 1 lies before the start, so the next one at 4 is reported.
    EXPECT_EQ(s.Find("bc", 2), 4);
    // An empty pattern matches right at the start index.
    EXPECT_EQ(s.Find("", 3), 3);
    EXPECT_EQ(s.Find("zz"), -1);
    EXPECT_EQ(s.ReverseFind('a'), 3);
    EXPECT_EQ(CString().Find('a'), -1);
    EXPECT_EQ(CString().ReverseFind('a'), -1);
}

TEST(CString, ComparisonsIgnoreCaseOnlyOfSingleByteLetters)
{
    EXPECT_EQ(CString("Tools_1").CompareNoCase("TOOLS_1"), 0);
    EXPECT_NE(CString("Tools_1").CompareNoCase("Tools_2"), 0);
    EXPECT_NE(CString("Tools_1").Compare("tools_1"), 0);
    // 81 41 and 81 61 are two different characters, not 'A' and 'a'.
    EXPECT_NE(CString("\x81\x41").CompareNoCase("\x81\x61"), 0);
    EXPECT_TRUE(CString("\x81\x41").Compare("\x81\x41") == 0);

    EXPECT_TRUE(CString("HTTP://x").StartsWithNoCase("http:"));
    // The third argument limits the comparison to the prefix's first four bytes, "APP:", so the
    // longer "APP:RUNNER" still matches. Without a limit the whole prefix has to fit, which "ap"
    // fails against "app:".
    EXPECT_TRUE(CString("app:Run").StartsWithNoCase("APP:RUNNER", 4));
    EXPECT_FALSE(CString("ap").StartsWithNoCase("app:"));
    // The trail bytes 0x41 and 0x61 look like 'A' and 'a'; folding case byte by byte would wrongly
    // accept this prefix.
    EXPECT_FALSE(CString("\x81\x41x").StartsWithNoCase("\x81\x61"));
    EXPECT_TRUE(CString::PrefixNoCase("<fontx", "<FONT", 5));
    EXPECT_FALSE(CString::PrefixNoCase(nullptr, "a"));

    EXPECT_TRUE(CString("a") == "a");
    EXPECT_TRUE("a" != CString("b"));
    EXPECT_TRUE(CString("a") < CString("b"));
}

TEST(CString, ReplaceTable)
{
    struct Case { const char* text; const char* from; const char* to; const char* result; int count; };
    // In the "aaaa" row the matches at 0 and 2 each become "a", giving "aa" and a count of 2;
    // scanning the result again would shrink it further. An empty search text changes nothing and
    // counts 0. The last row splits "\x01" "A" because a hex escape would otherwise take the A as
    // another digit.
    const Case cases[] = {
        { "abab", "ab", "", "", 2 },               // removal must not skip the adjacent match
        { "xababx", "ab", "", "xx", 2 },
        { "aaa", "a", "bb", "bbbbbb", 3 },         // growth does not rescan the insert
        { "aaaa", "aa", "a", "aa", 2 },
        { "abc", "zz", "y", "abc", 0 },
        { "abc", "", "y", "abc", 0 },
        { "", "a", "b", "", 0 },
        { "\x81\x5C\\", "\\", "/", "\x81\x5C/", 1 },  // the trail byte of 乗 is not a backslash
        { "&amp;&amp;", "&amp;", "\x01" "A", "\x01" "A\x01" "A", 2 },
    };
    for (const Case& c : cases) {
        CString s(c.text);
        EXPECT_EQ(s.Replace(c.from, c.to), c.count) << c.text;
        EXPECT_EQ(Bytes(s), c.result) << c.text;
    }

    // The bytes are 81 5C 5C 81 5C, and just the middle 5C is a real backslash, hence one
    // replacement.
    CString path = CString(kJou) + "\\" + kJou;
    EXPECT_EQ(path.Replace('\\', '/'), 1);
    EXPECT_EQ(Bytes(path), std::string(kJou) + "/" + kJou);
}

TEST(CString, FormatSizesItsOutput)
{
    CString s;
    s.Format("Tools_%d", 8);
    EXPECT_EQ(Bytes(s), "Tools_8");

    // 5000 characters plus the three of "C:\" make 5003, so the output buffer has to grow with the
    // result.
    const std::string big(5000, 'x');
    s.Format("%s\\%s", "C:", big.c_str());
    EXPECT_EQ(s.GetLength(), 5003);
    EXPECT_EQ(Bytes(s), "C:\\" + big);

    // The string may format itself.
    s = "E:";
    // Both arguments point into the string's own buffer, so the result must be complete before
    // that buffer is overwritten or released.
    s.Format("%s\\%s", static_cast<LPCSTR>(s), static_cast<LPCSTR>(s));
    EXPECT_EQ(Bytes(s), "E:\\E:");

    s.Format("%s", "");
    EXPECT_TRUE(s.IsEmpty());
}

TEST(CString, SubstringsClampTheirBounds)
{
    const CString s("abcdef");
    struct Case { CString got; const char* want; };
    // A negative start moves to 0 without shortening the count: Mid(-3, 2) gives "ab". A count
    // past the end is cut to what remains, so Mid(5, 9) gives "f".
    const Case cases[] = {
        { s.Left(2), "ab" }, { s.Left(0), "" }, { s.Left(-1), "" }, { s.Left(99), "abcdef" },
        { s.Mid(2), "cdef" }, { s.Mid(2, 2), "cd" }, { s.Mid(5, 9), "f" }, { s.Mid(6), "" },
        { s.Mid(-3, 2), "ab" }, { s.Mid(99), "" },
        { s.Right(2), "ef" }, { s.Right(0), "" }, { s.Right(99), "abcdef" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(Bytes(c.got), c.want);
}

TEST(CString, ConstructionCopyMoveAndAppend)
{
    EXPECT_TRUE(CString(static_cast<LPCSTR>(nullptr)).IsEmpty());
    EXPECT_EQ(Bytes(CString('-', 3)), "---");
    // With an explicit length the zero byte is content, not an end.
    EXPECT_EQ(Bytes(CString("a\0b", 3)), std::string("a\0b", 3));
    EXPECT_EQ(CString("abc", 2).GetLength(), 2);

    CString a("ab");
    CString b(a);
    b += "c";
    EXPECT_EQ(Bytes(a), "ab");
    EXPECT_EQ(Bytes(b), "abc");
    CString c(std::move(b));
    EXPECT_EQ(Bytes(c), "abc");
    // A moved-from string must remain usable: empty, and still readable as a terminated C string.
    EXPECT_TRUE(b.IsEmpty());
    EXPECT_STREQ(static_cast<LPCSTR>(b), "");

    c += c;  // appending itself across a reallocation
    EXPECT_EQ(Bytes(c), "abcabc");
    // The source pointer lies inside the destination, so the old text must outlive the copy.
    c = static_cast<LPCSTR>(c) + 3;  // assigning a part of itself
    EXPECT_EQ(Bytes(c), "abc");
    c = c;
    EXPECT_EQ(Bytes(c), "abc");
    EXPECT_EQ(Bytes('<' + c + '>'), "<abc>");
    EXPECT_EQ(Bytes("x" + c + "y"), "xabcy");

    EXPECT_EQ(c.GetAt(1), 'b');
    EXPECT_EQ(c[2], 'c');
    c.SetAt(0, 'A');
    EXPECT_EQ(Bytes(c), "Abc");
    c.MakeUpper();
    EXPECT_EQ(Bytes(c), "ABC");
    c.MakeLower();
    EXPECT_EQ(Bytes(c), "abc");
    c.Empty();
    EXPECT_TRUE(c.IsEmpty());
}

TEST(CString, BufferAccess)
{
    CString s("xy");
    LPSTR p = s.GetBuffer(1024);
    EXPECT_STREQ(p, "xy");  // content survives the growth
    // GetBuffer(1024) leaves room for 1024 characters and a terminator, so all 1025 bytes may be
    // written.
    memset(p, 0, 1025);
    strcpy(p, "C:\\WINDOWS\\system32");
    // Without an argument the new length is taken from the terminator that strcpy wrote.
    s.ReleaseBuffer();
    EXPECT_EQ(Bytes(s), "C:\\WINDOWS\\system32");

    s.GetBuffer(0);
    // An explicit length truncates: the first two characters, "C:", stay.
    s.ReleaseBuffer(2);
    EXPECT_EQ(Bytes(s), "C:");

    // A buffer filled to its end without a terminator stays inside it.
    CString t;
    p = t.GetBuffer(4);
    memset(p, 'z', 4);
    t.ReleaseBuffer(-1);
    EXPECT_EQ(Bytes(t), "zzzz");

    p = s.GetBufferSetLength(3);
    EXPECT_EQ(s.GetLength(), 3);
    memcpy(p, "abc", 3);
    s.ReleaseBuffer(3);
    EXPECT_EQ(Bytes(s), "abc");
}

TEST(Arrays, StringAndPointerArrays)
{
    CStringArray strings;
    EXPECT_EQ(strings.Add("a"), 0);
    EXPECT_EQ(strings.Add("b"), 1);
    strings.ElementAt(0) += "x";
    strings[1] = "c";
    EXPECT_EQ(Bytes(strings.GetAt(0)), "ax");
    EXPECT_EQ(Bytes(strings[1]), "c");
    // Growing adds empty strings; shrinking drops elements from the end.
    strings.SetSize(4);
    EXPECT_EQ(strings.GetSize(), 4);
    EXPECT_TRUE(strings[3].IsEmpty());
    strings.SetSize(1);
    EXPECT_EQ(strings.GetSize(), 1);
    strings.RemoveAll();
    EXPECT_EQ(strings.GetSize(), 0);

    int values[2] = {};
    // The array holds bare addresses. These point at local ints, so removing entries must not free
    // what they point to.
    CPtrArray ptrs;
    EXPECT_EQ(ptrs.Add(&values[0]), 0);
    EXPECT_EQ(ptrs.Add(&values[1]), 1);
    EXPECT_EQ(ptrs.GetAt(1), &values[1]);
    ptrs.SetSize(3);
    EXPECT_EQ(ptrs[2], nullptr);
    ptrs.RemoveAll();
    EXPECT_EQ(ptrs.GetSize(), 0);
}

} // namespace
