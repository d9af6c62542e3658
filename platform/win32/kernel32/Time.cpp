/*
 * Converts between clock readings, calendar fields and FILETIME ticks. GetLocalTime and
 * GetSystemTime share fill_now, which reads the real-time clock, and from_civil splits the moment
 * into fields for them and for FileTimeToSystemTime. SystemTimeToFileTime goes the other way and
 * checks its fields first. GetTickCount stands apart: it reads the process's own clock, the one
 * Sleep waits on.
 */
#include "win32/Clock.h"
#include "win32/kernel32/FileTime.h"

#include <windows.h>

#include <chrono>
#include <ctime>

using namespace win32;

namespace {

constexpr WORD first_year = 1601;
constexpr WORD last_year = 30827;
constexpr std::uint64_t ticks_per_millisecond = 10'000;

SYSTEMTIME from_civil(const std::chrono::sys_time<std::chrono::milliseconds> &when)
{
    using namespace std::chrono;
    // floor rounds towards the past, which keeps the time of day from going negative before 1970:
    // -1 ms becomes 1969-12-31 23:59:59.999.
    const auto day = floor<days>(when);
    const year_month_day date{day};
    const hh_mm_ss time{when - day};
    // The weekday sits between month and day in SYSTEMTIME, and both encodings count from Sunday
    // as 0.
    return {static_cast<WORD>(static_cast<int>(date.year())),
            static_cast<WORD>(static_cast<unsigned>(date.month())),
            static_cast<WORD>(weekday{day}.c_encoding()),
            static_cast<WORD>(static_cast<unsigned>(date.day())),
            static_cast<WORD>(time.hours().count()),
            static_cast<WORD>(time.minutes().count()),
            static_cast<WORD>(time.seconds().count()),
            static_cast<WORD>(time.subseconds().count())};
}

void fill_now(LPSYSTEMTIME out, bool local)
{
    using namespace std::chrono;
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    long long offset = 0;
    if (local) {
        tm parts{};
        localtime_r(&now.tv_sec, &parts);
        // Seconds east of UTC, daylight saving included; adding them lets from_civil split local
        // time as if it were UTC.
        offset = parts.tm_gmtoff;
    }
    const sys_time<milliseconds> when{seconds{now.tv_sec + offset} + milliseconds{now.tv_nsec / 1'000'000}};
    *out = from_civil(when);
}

} // namespace

void WINAPI GetLocalTime(LPSYSTEMTIME lpSystemTime)
{
    fill_now(lpSystemTime, true);
}

void WINAPI GetSystemTime(LPSYSTEMTIME lpSystemTime)
{
    fill_now(lpSystemTime, false);
}

BOOL WINAPI SystemTimeToFileTime(const SYSTEMTIME *lpSystemTime, LPFILETIME lpFileTime)
{
    using namespace std::chrono;
    const SYSTEMTIME &t = *lpSystemTime;
    const year_month_day date{year{t.wYear}, month{t.wMonth}, day{t.wDay}};
    // date.ok() refuses days such as 30 February. wDayOfWeek is not looked at.
    if (t.wYear < first_year || t.wYear > last_year || !date.ok() || t.wHour > 23 || t.wMinute > 59 ||
        t.wSecond > 59 || t.wMilliseconds > 999) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const auto since_1601 = sys_days{date} - sys_days{year{first_year} / January / 1};
    const std::uint64_t seconds_total = static_cast<std::uint64_t>(since_1601.count()) * 86'400 +
                                        t.wHour * 3'600u + t.wMinute * 60u + t.wSecond;
    *lpFileTime = to_filetime(seconds_total * ticks_per_second + t.wMilliseconds * ticks_per_millisecond);
    return TRUE;
}

BOOL WINAPI FileTimeToSystemTime(const FILETIME *lpFileTime, LPSYSTEMTIME lpSystemTime)
{
    using namespace std::chrono;
    const std::uint64_t ticks = ticks_of(*lpFileTime);
    // Refuses values with the top bit set, which would be negative as a signed count.
    if (ticks >> 63) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Whole milliseconds only: 19'999 ticks give 1 ms.
    const sys_time<milliseconds> when{sys_days{year{first_year} / January / 1} +
                                      milliseconds{ticks / ticks_per_millisecond}};
    *lpSystemTime = from_civil(when);
    return TRUE;
}

DWORD WINAPI GetTickCount()
{
    return win32::clock().now();
}
