/*
 * Checks how command-line texts become ints. Texts within the int range must be accepted and give
 * the value atoi gives, and numbers beyond it must be refused. The same refused texts then go
 * through readCommandLineValue, which takes a name and inclusive limits and returns a message,
 * empty when the number is accepted.
 */
#include "process/commandLineNumber.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

// Within the int range a number reads as atoi reads it.
TEST(CommandLineNumberTest, ReadsAsAtoiWithinTheIntRange)
{
    const char* const texts[] = {"0",           "7",         "-7",       "+7",          "  \t\n12",   "12abc",
                                 "abc",         "",          "+-3",      "0x10",        "2147483647", "-2147483648",
                                 "0002147483647", "  -000012x", "-",     "3 4",         "1e5"};
    for (const char* text : texts) {
        SCOPED_TRACE(std::string("'") + text + "'");
        // No text in the list reads as 99, so a reader that leaves value alone is caught, even on
        // "abc" and "", which must give 0.
        int value = 99;
        EXPECT_TRUE(readCommandLineNumber(text, value));
        EXPECT_EQ(value, std::atoi(text));
    }
}

TEST(CommandLineNumberTest, RefusesNumbersOutsideTheIntRangeNamingTheEndPassed)
{
    const struct {
        const char* text;
        const char* problem;
    } cases[] = {
        {"2147483648", "maxTreeDepth is out of range: it must be at most 2147483647"},
        {"4294967297", "maxTreeDepth is out of range: it must be at most 2147483647"},
        {"12345678901234567890123456", "maxTreeDepth is out of range: it must be at most 2147483647"},
        {" +99999999999abc", "maxTreeDepth is out of range: it must be at most 2147483647"},
        {"-2147483649", "maxTreeDepth is out of range: it must be at least -2147483648"},
        {"\t-99999999999999999999999", "maxTreeDepth is out of range: it must be at least -2147483648"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        int value = 99;
        EXPECT_FALSE(readCommandLineNumber(c.text, value));
        // A refusal writes nothing to value.
        EXPECT_EQ(value, 99);
        EXPECT_EQ(readCommandLineValue("maxTreeDepth", c.text, -2147483647 - 1, 2147483647, value), c.problem);
    }
    int value = 0;
    // 4294967297 is 2^32 + 1: cut to 32 bits it would be 1 and pass these limits, so the range
    // must be judged before narrowing.
    EXPECT_EQ(readCommandLineValue("numFenceElements", "4294967297", 1, 1000000, value),
              "numFenceElements is out of range: it must be at most 1000000");
    EXPECT_EQ(readCommandLineValue("numFenceElements", "-4294967297", 1, 1000000, value),
              "numFenceElements is out of range: it must be at least 1");
    EXPECT_EQ(readCommandLineValue("numFenceElements", "42", 1, 1000000, value), "");
    EXPECT_EQ(value, 42);
}

}  // namespace
