/*
 * Converts dates to 64-bit tick counts and back, and checks that impossible dates are refused and
 * that the local time converts. The conversions run over tables, with the year or date printed on
 * failure to tell which row failed.
 */
#include "win32/kernel32/FileTime.h"

#include <windows.h>

#include <gtest/gtest.h>

namespace {

// Ticks are units of 100 ns since the start of 1601. A SYSTEMTIME puts the day of the week before
// the day, so {2000, 2, 2, 29, ...} is Tuesday 29 February.
struct KnownDate {
    SYSTEMTIME time;
    ULONGLONG ticks;
};

TEST(FileTime, KnownDatesConvertBothWays)
{
    const KnownDate dates[] = {
        {{1601, 1, 1, 1, 0, 0, 0, 0}, 0},
        {{1970, 1, 4, 1, 0, 0, 0, 0}, 116444736000000000ULL},
        {{2000, 2, 2, 29, 12, 34, 56, 789}, 125963012967890000ULL},
        {{2026, 12, 5, 18, 23, 59, 59, 999}, 134421119999990000ULL},
    };
    for (const KnownDate &d : dates) {
        FILETIME stamp;
        ASSERT_TRUE(SystemTimeToFileTime(&d.time, &stamp)) << d.time.wYear;
        EXPECT_EQ(win32::ticks_of(stamp), d.ticks) << d.time.wYear;

        SYSTEMTIME back;
        ASSERT_TRUE(FileTimeToSystemTime(&stamp, &back));
        EXPECT_EQ(back.wYear, d.time.wYear);
        EXPECT_EQ(back.wMonth, d.time.wMonth);
        EXPECT_EQ(back.wDay, d.time.wDay);
        EXPECT_EQ(back.wDayOfWeek, d.time.wDayOfWeek);
        EXPECT_EQ(back.wHour, d.time.wHour);
        EXPECT_EQ(back.wMinute, d.time.wMinute);
        EXPECT_EQ(back.wSecond, d.time.wSecond);
        EXPECT_EQ(back.wMilliseconds, d.time.wMilliseconds);
    }
}

TEST(FileTime, ImpossibleDatesAreRefused)
{
    // Each row breaks one limit: a year before 1601, 29 February in a common year, month 13, hour
    // 24, millisecond 1000.
    const SYSTEMTIME bad[] = {
        {1600, 12, 0, 31, 0, 0, 0, 0},
        {2001, 2, 0, 29, 0, 0, 0, 0},
        {2020, 13, 0, 1, 0, 0, 0, 0},
        {2020, 1, 0, 1, 24, 0, 0, 0},
        {2020, 1, 0, 1, 0, 0, 0, 1000},
    };
    for (const SYSTEMTIME &t : bad) {
        FILETIME stamp{};
        // Cleared so that the error of the row before cannot pass for this row's.
        SetLastError(0);
        EXPECT_FALSE(SystemTimeToFileTime(&t, &stamp)) << t.wYear << "-" << t.wMonth << "-" << t.wDay;
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    }
}

TEST(FileTime, LocalTimeIsTodayAndConverts)
{
    SYSTEMTIME now;
    GetLocalTime(&now);
    EXPECT_GE(now.wYear, 2024);
    FILETIME stamp;
    EXPECT_TRUE(SystemTimeToFileTime(&now, &stamp));
}

} // namespace
