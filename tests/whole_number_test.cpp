// Reading whole numbers out of typed and stored texts: the sort's numeric mode and the check
// that keeps anything but a number out of an unquoted place in a statement.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "whole_number.h"

namespace orv {
namespace {

TEST(WholeNumber, OnlyAWholeNumberWithBlanksAroundItPasses) {
    struct Case {
        const char* typed;
        std::optional<int> expected;
    };
    const Case cases[] = {
        {"42", 42},
        {" 42 ", 42},
        {"\t-7\n", -7},
        {"+3", 3},
        {"0", 0},
        {"-2147483648", std::numeric_limits<int>::min()},
        {"2147483648", {}},
        {"99999999999999999999", {}},
        {"", {}},
        {"   ", {}},
        {"-", {}},
        {"1.5", {}},
        {"1,5", {}},
        {"1 OR 1=1", {}},
        {"1; DROP TABLE worker", {}},
        {"1)", {}},
        {"0x10", {}},
        {"5 6", {}},
        {"(SELECT 1)", {}},
        {"1e3", {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(parseWholeNumber(c.typed), c.expected) << "'" << c.typed << "'";
    }
}

TEST(WholeNumber, TheLeadingNumberOfAnyText) {
    struct Case {
        const char* text;
        std::int64_t expected;
    };
    const Case cases[] = {
        {"12abc", 12},
        {"abc", 0},
        {"  -5x", -5},
        {"2013-12-23", 2013},
        {"", 0},
        {"- 5", 0},
        {"99999999999999999999", std::numeric_limits<std::int64_t>::max()},
        {"-99999999999999999999", std::numeric_limits<std::int64_t>::min()},
        {"-9223372036854775808", std::numeric_limits<std::int64_t>::min()},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(leadingWholeNumber(c.text), c.expected) << "'" << c.text << "'";
    }
}

}  // namespace
}  // namespace orv
