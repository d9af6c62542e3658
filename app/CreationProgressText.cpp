/*
 * Turns the speed and the remaining seconds of a running creation into display text.
 */
#include "app/DlgWizVolFormat.h"

#define SECONDS_PER_HOUR 3600
#define SECONDS_PER_MINUTE 60

CString CreationSpeedText(WPARAM kilobytesPerSecond)
{
    double megabytes = kilobytesPerSecond / 1024.0;
    CString text;
    // 1536 KB gives 1.50 MB/Sec; exactly 1024 MB still prints as megabytes, since only more than
    // that changes to GB.
    if (megabytes > 1024)
        text.Format("%.2f GB", megabytes / 1024);
    else
        text.Format("%.2f MB", megabytes);
    return text + "/Sec";
}

static CString TwoDigits(unsigned value, LPCSTR after)
{
    CString text;
    text.Format(value < 10 ? "0%u%s" : "%u%s", value, after);
    return text;
}

CString CreationTimeLeftText(WPARAM seconds)
{
    unsigned total = static_cast<unsigned>(seconds);
    CString text;
    // 3725 seconds give 01:02:05: one hour, then 125 left for two minutes and five seconds.
    text.Format("%s%s%s", static_cast<LPCSTR>(TwoDigits(total / SECONDS_PER_HOUR, ":")),
                static_cast<LPCSTR>(TwoDigits(total % SECONDS_PER_HOUR / SECONDS_PER_MINUTE, ":")),
                static_cast<LPCSTR>(TwoDigits(total % SECONDS_PER_MINUTE, "")));
    return text;
}
