#include "base/Result.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using platform::Result;

constexpr int not_found = 2;
constexpr int denied = 5;

Result<int, int> parse_digit(char c)
{
    if (c < '0' || c > '9')
        return platform::fail(not_found);
    return c - '0';
}

Result<void, int> check_allowed(bool allowed)
{
    if (!allowed)
        return platform::fail(denied);
    return {};
}

// Both forms propagate through the macro; the value form gives its value to the expression.
Result<int, int> sum_of_digits(const std::string &text, bool allowed)
{
    PLATFORM_TRY(check_allowed(allowed));
    int sum = 0;
    for (char c : text)
        sum += PLATFORM_TRY(parse_digit(c));
    return sum;
}

TEST(Result, PropagatesTheFirstFailureAndOtherwiseGivesTheValue)
{
    struct Case {
        std::string text;
        bool allowed;
        bool ok;
        int value_or_error;
    } cases[] = {
        {"123", true, true, 6},
        {"", true, true, 0},
        {"1x3", true, false, not_found},
        {"123", false, false, denied},
        {"x", false, false, denied},
    };
    for (const Case &c : cases) {
        auto result = sum_of_digits(c.text, c.allowed);
        ASSERT_EQ(result.ok(), c.ok) << c.text;
        EXPECT_EQ(c.ok ? result.value() : result.error(), c.value_or_error) << c.text;
    }
}

TEST(Result, AnOkResultReportsTheSuccessCode)
{
    EXPECT_EQ(parse_digit('7').error(), 0);
    EXPECT_EQ(check_allowed(true).error(), 0);
    EXPECT_TRUE(check_allowed(true));
    EXPECT_FALSE(check_allowed(false));
}

TEST(Result, MoveOnlyValuesLeaveByMove)
{
    auto make = []() -> Result<std::unique_ptr<int>, int> { return std::make_unique<int>(42); };
    auto forward = [&]() -> Result<std::unique_ptr<int>, int> { return PLATFORM_TRY(make()); };
    auto result = forward();
    ASSERT_TRUE(result);
    EXPECT_EQ(**result, 42);
    std::unique_ptr<int> taken = std::move(result).value();
    EXPECT_EQ(*taken, 42);
}

} // namespace
