// SHA-256 through the system against the published test vectors, and the
// seal file's text read back by its one parser: what it writes it reads,
// sha256sum's own form, and every way of a cut or damaged seal refused.
#include "launcher/file_sum.h"
#include "launcher/stick_seal.h"

#include "framework/code_page.h"
#include "tests/support/test_files.h"

#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <vector>

namespace {

// The name is joined straight on because GetTempPathW ends its path with a backslash. The process
// id keeps two test runs at once from writing the same file.
std::string TempFile(const char* pszWhat)
{
    WCHAR wszTemp[MAX_PATH] = {};
    ::GetTempPathW(MAX_PATH, wszTemp);
    return std::string(TextFromWide(wszTemp)) + pszWhat + "-" + std::to_string(::GetCurrentProcessId());
}

// Feeds the bytes in slices of nPiece, the last one shorter when they do not divide evenly: 3
// bytes by 7 make one Add of 3. Empty input makes no Add at all, so Finish follows Ready directly.
// nPiece must not be 0, or the loop would never advance.
std::string SumOfBytes(const std::string& bytes, DWORD nPiece)
{
    Sha256 hash;
    EXPECT_TRUE(hash.Ready());
    for (size_t n = 0; n < bytes.size(); n += nPiece)
        EXPECT_TRUE(hash.Add(bytes.data() + n, static_cast<DWORD>(std::min<size_t>(nPiece, bytes.size() - n))));
    BYTE sum[SHA256_BYTES] = {};
    EXPECT_TRUE(hash.Finish(sum));
    return SumText(sum);
}

TEST(Sha256, GivesThePublishedSumsInOnePieceOrManyAndForAFile)
{
    struct Case { const char* name; std::string bytes; const char* sum; };
    const Case cases[] = {
        { "empty", "", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855" },
        { "abc", "abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad" },
        { "448 bits", "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
          "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1" },
        { "a million a", std::string(1000000, 'a'),
          "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0" },
    };
    const std::string file = TempFile("sha256");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // SHA-256 works on blocks of 64 bytes. Pieces of 1 and 7 leave a block part filled between
        // calls, 64 fits it exactly, and 1000000 hands over each input whole. The sum must not
        // depend on the split.
        for (DWORD nPiece : { 1u, 7u, 64u, 1000000u }) {
            // Byte by byte, the million would cost a million Add calls; the larger pieces still
            // cover that input.
            if (nPiece == 1 && c.bytes.size() > 1000)
                continue;
            EXPECT_EQ(SumOfBytes(c.bytes, nPiece), c.sum) << "pieces of " << nPiece;
        }
        // A file is read through its pieces of 256 KB: the million crosses them.
        ASSERT_TRUE(testfiles::WriteBytes(file, c.bytes));
        // For the million this takes three full reads of 262144 bytes and a last one of 213568.
        FileSum sum;
        DWORD nError = 0;
        ASSERT_TRUE(SumOfFile(CWideText(file.c_str()), sum, nError)) << nError;
        EXPECT_EQ(SumText(sum.sum), c.sum);
        EXPECT_EQ(sum.nSize, c.bytes.size());
    }
    ::DeleteFileW(CWideText(file.c_str()));
    // nError starts at 0, so the code checked below can only have been set by the failed call.
    FileSum sum;
    DWORD nError = 0;
    EXPECT_FALSE(SumOfFile(CWideText((file + ".none").c_str()), sum, nError));
    EXPECT_EQ(nError, static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

// One byte repeated makes the sum's text easy to predict: 0x11 gives 64 times '1', 0xAB gives "ab"
// 32 times.
SealEntry Entry(const std::wstring& path, ULONGLONG nSize, BYTE fill)
{
    SealEntry e;
    e.strPath = path;
    e.sum.nSize = nSize;
    memset(e.sum.sum, fill, sizeof(e.sum.sum));
    return e;
}

TEST(SealFile, ReadsBackWhatItWritesInSha256sumFormWithUtf8SlashPaths)
{
    const std::vector<SealEntry> entries = {
        Entry(L"驱动和软件\\setup.ini", 120, 0x11),
        Entry(L"Velmora.exe", 1234567, 0xAB),
        Entry(L"工具\\乗\\J\u00F6rg.dll", 0, 0x00),  // 乗 has a GBK trail byte 0x5C; ö has no GBK form
    };
    const std::string text = SealText(entries, "2027-01-04 21:50:00 UTC");
    // The lines sha256sum checks: 64 digits, two blanks, the path with '/'.
    EXPECT_NE(text.find(std::string(64, '1') + "  " + u8"驱动和软件/setup.ini\n"), std::string::npos) << text;
    std::string ab;
    for (int i = 0; i < 32; ++i)
        ab += "ab";
    EXPECT_NE(text.find(ab + u8"  Velmora.exe\n"), std::string::npos) << text;
    const std::string jorg = BytesFromWide(L"  工具/乗/J\u00F6rg.dll\n", CP_UTF8);
    EXPECT_NE(text.find(jorg), std::string::npos) << text;
    EXPECT_NE(text.find("# size 1234567\n"), std::string::npos);
    // A search by bytes is enough: in UTF-8 every byte of a character beyond ASCII is 0x80 or
    // higher, so 0x5C can only be a real backslash.
    EXPECT_EQ(text.find('\\'), std::string::npos) << "no backslash: sha256sum reads it as an escape";
    StickSeal seal;
    ASSERT_EQ(seal.Parse(text), StickSeal::READ) << seal.Why();
    EXPECT_EQ(seal.SealedAt(), "2027-01-04 21:50:00 UTC");
    ASSERT_EQ(seal.Entries().size(), entries.size());
    // The lookup uses the original paths with backslashes, though the text holds '/', so both
    // forms must lead to the same entry.
    for (const SealEntry& e : entries) {
        const SealEntry* p = seal.Find(e.strPath);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->sum.nSize, e.sum.nSize);
        EXPECT_EQ(memcmp(p->sum.sum, e.sum.sum, SHA256_BYTES), 0);
    }
    // As on the stick's file system, case does not matter.
    EXPECT_NE(seal.Find(L"VELMORA.EXE"), nullptr);
    EXPECT_EQ(seal.Find(L"Velmora.ex"), nullptr);
    // Line ends written by a Windows editor read the same.
    std::string crlf;
    for (char c : text)
        crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    EXPECT_EQ(seal.Parse(crlf), StickSeal::READ) << seal.Why();
    EXPECT_EQ(seal.Parse(SealText({}, "x")), StickSeal::READ) << "an empty seal is a seal";
}

TEST(SealFile, ACutOrDamagedSealIsUnreadableNeverASmallerOne)
{
    const std::string good = SealText({ Entry(L"a.exe", 1, 0x11), Entry(L"b\\c.dll", 2, 0x22) }, "t");
    // Offset of the two blanks after the second sum, which is just past its 64th digit. The cuts
    // below are measured from here.
    const size_t nLastSum = good.rfind("  b/c.dll");
    // Changes the first match in a copy and leaves good intact. The text sought must occur in
    // good, or replace throws out_of_range on npos.
    auto Replaced = [&](const std::string& from, const std::string& to) {
        std::string s = good;
        s.replace(s.find(from), from.size(), to);
        return s;
    };
    struct Case { const char* name; std::string bytes; };
    // The cut after a whole sum line keeps both entries intact and loses only what follows, so the
    // closing count has to be required. The cut inside a sum leaves 54 digits. In the last case
    // 0xC7 opens a two-byte UTF-8 sequence, but 0xFD cannot continue one.
    const Case cases[] = {
        { "empty file", "" },
        { "cut inside the last line", good.substr(0, good.size() - 3) },
        { "cut after a whole sum line", good.substr(0, good.find('\n', nLastSum) + 1) },
        { "cut inside a sum", good.substr(0, nLastSum - 10) },
        { "no header", good.substr(good.find('\n') + 1) },
        { "count off", Replaced("# end: 2", "# end: 3") },
        { "a sum without its size", Replaced("# size 2\n", "") },
        { "a size that is no number", Replaced("# size 2", "# size 2x") },
        { "a short sum", Replaced(std::string(64, '2'), std::string(63, '2')) },
        { "a sum that is no hex", Replaced(std::string(64, '2'), std::string(63, '2') + "g") },
        { "one blank", Replaced("  b/c.dll", " b/c.dll") },
        { "a path that climbs out", Replaced("b/c.dll", "../c.dll") },
        { "an absolute path", Replaced("b/c.dll", "/c.dll") },
        { "a drive", Replaced("b/c.dll", "C:/c.dll") },
        { "a path that is no UTF-8", Replaced("b/c.dll", "b/\xC7\xFD.dll") },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StickSeal seal;
        EXPECT_EQ(seal.Parse(c.bytes), StickSeal::UNREADABLE);
        EXPECT_FALSE(seal.Why().empty());
        // In most cases a.exe is still well formed ahead of the damage, yet not even that entry
        // may remain after a refusal.
        EXPECT_TRUE(seal.Entries().empty());
    }
}

TEST(SealFile, SealsTheKindsThatRunAndNeverData)
{
    for (const wchar_t* name : { L"a.exe", L"A.EXE", L"x.dll", L"b.bat", L"c.cmd", L"d.com", L"s.scr", L"p.cpl",
                                 L"o.ocx", L"y.sys", L"v.vbs", L"j.js", L"w.wsf", L"l.lnk", L"i.msi", L"ps.ps1",
                                 L"h.hta", L"f.pif", L"工具.Exe" })
        EXPECT_TRUE(IsSealedKind(name)) << TextFromWide(name);
    // Only the last extension counts, and it must match whole: "a.exe.log" is a log, "a.dl" is
    // merely the start of a sealed kind, and "exe" has no dot and so no extension.
    for (const wchar_t* name : { L"settings.ini", L"log.txt", L"data.db", L"readme", L"exe", L"a.exe.log",
                                 L"a.exe~", L"a.dl", L"setup.sha256" })
        EXPECT_FALSE(IsSealedKind(name)) << TextFromWide(name);
}

} // namespace
