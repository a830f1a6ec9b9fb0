// String resources arrive whole and in GBK, whatever their length.
#include "launcher/resource_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string Bytes(const CString& s) { return std::string(static_cast<LPCSTR>(s), s.GetLength()); }

TEST(ResourceText, StringsArriveWholeInGbk)
{
    std::string strLong;
    for (int i = 0; i < 100; ++i)
        strLong += "资源文字";
    strLong += "末尾";
    struct Case { UINT nID; std::string expected; };
    const Case cases[] = {
        { 101, "关于 Kestrin移动存储安全程序(&A)..." },
        { 40001, strLong },  // tests/launch/long_text.rc
        { 40002, "" },       // no such string
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nID);
        EXPECT_EQ(Bytes(LoadResourceString(c.nID)), c.expected);
    }
}

} // namespace
