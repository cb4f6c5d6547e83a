#include "output/quotedText.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// What a terminal would act on is escaped; what it only shows is not.
TEST(QuotedTextTest, EscapesWhatATerminalWouldActOn)
{
    const struct {
        std::string typed;
        const char* shown;
    } cases[] = {
        {"10x10", "'10x10'"},
        {"", "''"},
        {"it's", "'it's'"},
        {"10x10\r", "'10x10\\r'"},
        {"--\x1b[2J\x1b[31mred", "'--\\x1b[2J\\x1b[31mred'"},
        {"\x1b]0;title\a", "'\\x1b]0;title\\a'"},
        {"1\n2", "'1\\n2'"},
        {"\t\b\v\f", "'\\t\\b\\v\\f'"},
        {std::string("a\0b", 3), "'a\\x00b'"},
        {"\x7f", "'\\x7f'"},
        {"a\\x1b", "'a\\\\x1b'"},
        // UTF-8: letters stay; C1 controls, line separators and direction overrides do not.
        {"gr\xc3\xb6\xc3\x9f" "e \xe2\x82\xac \xf0\x9f\x8c\xb2", "'gr\xc3\xb6\xc3\x9f" "e \xe2\x82\xac \xf0\x9f\x8c\xb2'"},
        {"\xc2\x9b" "31m", "'\\xc2\\x9b31m'"},
        {"a\xe2\x80\xa8" "b", "'a\\xe2\\x80\\xa8b'"},
        {"\xe2\x80\xae" "gnp.exe", "'\\xe2\\x80\\xaegnp.exe'"},
        // Bytes that are not UTF-8: stray, cut short, overlong, a surrogate, past U+10FFFF.
        {"\x9b", "'\\x9b'"},
        {"\xff\xfe", "'\\xff\\xfe'"},
        {"\xe2\x82", "'\\xe2\\x82'"},
        {"\xc0\xaf", "'\\xc0\\xaf'"},
        {"\xed\xa0\x80", "'\\xed\\xa0\\x80'"},
        {"\xf4\x90\x80\x80", "'\\xf4\\x90\\x80\\x80'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        EXPECT_EQ(quoted(c.typed), c.shown);
    }
}

// Whatever is typed, the text shown is one line of bytes a terminal only prints.
TEST(QuotedTextTest, EveryByteGivesOneLineWithoutControls)
{
    for (int byte = 0; byte < 256; ++byte) {
        const std::string shown = quoted(std::string(1, char(byte)) + "x");
        for (const char c : shown) {
            const unsigned char u = static_cast<unsigned char>(c);
            EXPECT_TRUE(u >= 0x20 && u < 0x7f) << "byte " << byte << " shown as " << shown;
        }
    }
}

}  // namespace
