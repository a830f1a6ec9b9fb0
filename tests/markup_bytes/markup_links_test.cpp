// Link opening at byte level: which targets are application commands, and
// the command line that hands a target to the .htm handler.
#include "controls/markup_label/markup_links.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(AppCommandText, NamesTheCommandAfterAppInAnyCaseOrAfterAQuote)
{
    const struct { const char* target; const char* command; } cases[] = {
        { "APP:close", "close" },
        { "app:Close", "Close" },
        { "aPp:", "" },
        { "\"APP:close\"", "close\"" },
        { "\"app:x", "x" },
        { "APP", nullptr },
        { " APP:x", nullptr },
        { "\"\"APP:x", nullptr },
        { "x APP:y", nullptr },
        { "http://app:80/", nullptr },
        { "", nullptr },
    };
    for (const auto& c : cases) {
        const char* pszCommand = AppCommandText(c.target);
        if (!c.command)
            EXPECT_EQ(nullptr, pszCommand) << c.target;
        else
            EXPECT_STREQ(c.command, pszCommand) << c.target;
    }
    EXPECT_EQ(nullptr, AppCommandText(nullptr));
}

// The command line, or "REFUSED".
std::string Built(const std::string& strTemplate, const std::string& strTarget)
{
    CString strCommand("left over");
    BOOL bBuilt = BuildHandlerCommandLine(strTemplate.c_str(), strTarget.c_str(), strCommand);
    if (!bBuilt) {
        EXPECT_TRUE(strCommand.IsEmpty()) << strTarget;
        return "REFUSED";
    }
    return std::string(strCommand, static_cast<size_t>(strCommand.GetLength()));
}

TEST(HandlerCommandLine, TemplateIsCutAtItsPlaceholderAndTheTargetQuoted)
{
    const struct { const char* tmpl; const char* target; const char* command; } cases[] = {
        { "\"C:\\h.exe\" \"%1\"", "a b.htm", "\"C:\\h.exe\"  \"a b.htm\"" },
        { "\"C:\\h.exe\" \"%1\" -new", "t", "\"C:\\h.exe\"  \"t\"" },
        { "C:\\h.exe %1 -x", "t", "C:\\h.exe  \"t\"" },
        // The quoted placeholder is looked for first, wherever it stands.
        { "h %1 \"%1\"", "t", "h %1  \"t\"" },
        { "h -open", "t", "h -open \"t\"" },
        { "", "t", " \"t\"" },
        { "h", "", "h \"\"" },
        { "h \xD6\xD0 %1", "\xCE\xC4.htm", "h \xD6\xD0  \"\xCE\xC4.htm\"" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.command, Built(c.tmpl, c.target)) << c.tmpl << " / " << c.target;
}

// Without doubling, the standard argument rules read backslash-quote as a
// quote inside the argument: Z:\docs\folder\ would arrive as Z:\docs\folder".
TEST(HandlerCommandLine, BackslashesBeforeTheClosingQuoteAreDoubled)
{
    const struct { const char* target; const char* command; } cases[] = {
        { "Z:\\docs\\folder\\", "h \"Z:\\docs\\folder\\\\\"" },
        { "Z:\\a\\\\", "h \"Z:\\a\\\\\\\\\"" },
        { "\\", "h \"\\\\\"" },
        { "Z:\\docs\\page.htm", "h \"Z:\\docs\\page.htm\"" },
        { "Z:\\a\\ b", "h \"Z:\\a\\ b\"" },
        // 0x5C as the second byte of a double-byte character is no backslash.
        { "Z:\\\x81\x5C", "h \"Z:\\\x81\x5C\"" },
        { "Z:\\\x81\x5C\\", "h \"Z:\\\x81\x5C\\\\\"" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.command, Built("h", c.target)) << c.target;
}

TEST(HandlerCommandLine, TargetsWithAQuoteAreRefused)
{
    for (const char* pszTarget : { "a\" -evil \"b", "\"quoted\"", "\"", "end\"" })
        EXPECT_EQ("REFUSED", Built("h \"%1\"", pszTarget)) << pszTarget;
}

// "h.exe", blank, the quoted target and the terminator take 9 bytes more
// than the target; a doubled backslash takes one more.
TEST(HandlerCommandLine, CommandLineAndTerminatorMustFitIn520Bytes)
{
    const struct { size_t bytes; bool trailingBackslash; } cases[] = {
        { 519, false }, { 520, false }, { 521, false }, { 520, true }, { 521, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.bytes << " bytes, backslash " << c.trailingBackslash);
        std::string strTarget(c.bytes - 9 - (c.trailingBackslash ? 1 : 0), 'y');
        if (c.trailingBackslash)
            strTarget.back() = '\\';
        std::string strCommand = Built("h.exe", strTarget);
        if (c.bytes <= 520) {
            EXPECT_EQ(c.bytes, strCommand.size() + 1);
            EXPECT_EQ("h.exe \"" + strTarget + (c.trailingBackslash ? "\\\"" : "\""), strCommand);
        } else {
            EXPECT_EQ("REFUSED", strCommand);
        }
    }
}

}  // namespace
