/*
 * Converts between the packed date and time words of FAT and 64-bit FILETIME counts, and reads the
 * system clock. Both directions go through a day number counted from 1970, shifted by a constant
 * to the 1601 start of FILETIME. No time zone bias is applied either way. Nothing is kept between
 * calls, so they can come in any order.
 */
#include "nt/fs/fat/FileTimes.h"

#include <ntddk.h>

namespace nt::fs::fat {
namespace {

constexpr int fat_epoch_year = 1980;
constexpr int last_fat_year = fat_epoch_year + 127;
constexpr LONGLONG intervals_per_second = 10000000LL;
constexpr LONGLONG intervals_per_hundredth = intervals_per_second / 100;
constexpr LONGLONG seconds_per_day = 86400;
constexpr LONGLONG days_from_1601_to_1970 = 134774;
constexpr int seconds_per_minute = 60;
constexpr int minutes_per_hour = 60;
constexpr int hundredths_per_two_seconds = 200;

// Days since 1970-01-01 of a civil date, and back (the proleptic Gregorian calendar).
LONGLONG days_of(int year, int month, int day)
{
    // Years run from March here, which puts the leap day last and lets one formula give the month
    // starts. 1 January 1980 becomes day 306 of year 1979 and comes out as 3652.
    year -= month <= 2;
    LONGLONG era = (year >= 0 ? year : year - 399) / 400;
    LONGLONG year_of_era = year - era * 400;
    LONGLONG day_of_year = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    LONGLONG day_of_era = year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
    return era * 146097 + day_of_era - 719468;
}

void civil_of(LONGLONG days, int &year, int &month, int &day)
{
    days += 719468;
    LONGLONG era = (days >= 0 ? days : days - 146096) / 146097;
    LONGLONG day_of_era = days - era * 146097;
    // Leap days are taken out before the division by 365, or the last day of an era would spill
    // into a 401st year: day 146096 gives 145999 / 365 = 399.
    LONGLONG year_of_era = (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
    LONGLONG day_of_year = day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
    LONGLONG mp = (5 * day_of_year + 2) / 153;
    day = static_cast<int>(day_of_year - (153 * mp + 2) / 5 + 1);
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    year = static_cast<int>(year_of_era + era * 400 + (month <= 2));
}

} // namespace

LONGLONG filetime_of(u16 date, u16 time, u8 hundredths)
{
    if (date == 0)
        return 0;
    int year = fat_epoch_year + (date >> 9);
    int month = (date >> 5) & 0x0F;
    int day = date & 0x1F;
    // A zero month or day is treated like a date that was never set.
    if (month < 1 || month > 12 || day < 1)
        return 0;
    LONGLONG seconds = (days_of(year, month, day) + days_from_1601_to_1970) * seconds_per_day +
                       (time >> 11) * minutes_per_hour * seconds_per_minute + ((time >> 5) & 0x3F) * seconds_per_minute +
                       (time & 0x1F) * 2;
    // The modulo holds the fine part below two seconds: 255 counts as 55.
    return seconds * intervals_per_second + static_cast<LONGLONG>(hundredths % hundredths_per_two_seconds) * intervals_per_hundredth;
}

FatTime fat_time_of(LONGLONG filetime)
{
    LONGLONG seconds = filetime / intervals_per_second;
    LONGLONG days = seconds / seconds_per_day - days_from_1601_to_1970;
    LONGLONG in_day = seconds % seconds_per_day;
    int year = 0;
    int month = 0;
    int day = 0;
    civil_of(days, year, month, day);
    // A negative FILETIME ends here too, so its negative remainders are never packed.
    if (year < fat_epoch_year)
        return FatTime{static_cast<u16>((1 << 5) | 1), 0, 0};
    if (year > last_fat_year)
        return FatTime{static_cast<u16>((127 << 9) | (12 << 5) | 31), static_cast<u16>((23 << 11) | (59 << 5) | 29), 0};
    int hour = static_cast<int>(in_day / (minutes_per_hour * seconds_per_minute));
    int minute = static_cast<int>(in_day / seconds_per_minute % minutes_per_hour);
    int second = static_cast<int>(in_day % seconds_per_minute);
    FatTime fat{};
    fat.date = static_cast<u16>(((year - fat_epoch_year) << 9) | (month << 5) | day);
    fat.time = static_cast<u16>((hour << 11) | (minute << 5) | (second / 2));
    // The time word drops the odd second, so it is carried here: 37.25 s is 18 in the time word
    // and 125 in this byte.
    fat.tenths = static_cast<u8>((second % 2) * 100 + (filetime % intervals_per_second) / intervals_per_hundredth);
    return fat;
}

LONGLONG now()
{
    LARGE_INTEGER time;
    KeQuerySystemTime(&time);
    return time.QuadPart;
}

} // namespace nt::fs::fat
