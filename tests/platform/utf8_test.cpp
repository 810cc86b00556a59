/*
 * Checks UTF-8 conversion both ways, and that malformed bytes decode to no value.
 */
#include "platform/utf8.h"

#include <gtest/gtest.h>

TEST(Utf8, DecodesCodePoints)
{
    EXPECT_EQ(platform::DecodeUtf8("aмк€😀"), std::u32string(U"aмк€😀"));
    EXPECT_EQ(platform::DecodeUtf8(""), std::u32string());
    EXPECT_EQ(platform::EncodeUtf8(U"aмк€😀"), "aмк€😀");
}

TEST(Utf8, RefusesMalformedBytes)
{
    // For example, \xed\xa0\x80 would give the surrogate U+D800, and \xc0\xaf an overlong slash.
    for (const char* bad : {"\x80", "\xc3", "\xc0\xaf", "\xe0\x80\xaf", "\xed\xa0\x80", "\xf4\x90\x80\x80",
                            "\xf8\x88\x80\x80\x80", "a\xd0"})
        EXPECT_FALSE(platform::DecodeUtf8(bad)) << bad;
}
