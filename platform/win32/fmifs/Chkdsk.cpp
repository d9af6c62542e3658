// fmifs.dll's Chkdsk: the drive checked, and repaired when asked, by the standard checker. The
// callback hears the percent as it grows, FmIfsCantLock when the volume is in use (it is left
// alone then) and, last, FmIfsFinished with whether the volume is clean at the end.
//
// The checkers read the whole volume every time, so "check only if dirty" checks anyway, and
// "scan drive" has no surface to scan on an image; verbose output is not passed on.
#include "win32/fmifs/FmifsExports.h"

#include "win32/fmifs/CheckVolume.h"
#include "win32/fmifs/FileSystemNames.h"

#include <optional>

namespace win32::fmifs {
namespace {

std::optional<CheckRequest> request_of(const WCHAR *root, const WCHAR *file_system, BOOL correct_errors)
{
    auto letter = drive_letter_of(text_of(root), false);
    auto kind = file_system_named(text_of(file_system));
    if (!letter || !kind)
        return std::nullopt;
    return CheckRequest{*letter, *kind, correct_errors != FALSE};
}

} // namespace

VOID WINAPI Chkdsk(PWCHAR DriveRoot, PWCHAR FileSystemName, BOOL CorrectErrors, BOOL, BOOL, BOOL, PVOID, PVOID,
                   PFMIFSCALLBACK Callback)
{
    auto report = [&](FMIFS_PACKET_TYPE type, ULONG length, PVOID data) {
        return Callback ? Callback(type, length, data) != FALSE : true;
    };
    BOOLEAN clean = FALSE;
    if (auto request = request_of(DriveRoot, FileSystemName, CorrectErrors)) {
        auto checked = check_volume(*request, [&](unsigned percent) {
            ULONG value = percent;
            return report(FmIfsPercentCompleted, sizeof value, &value);
        });
        if (!checked && checked.error() == FormatError::lock_refused)
            report(FmIfsCantLock, 0, nullptr);
        clean = checked.ok() && checked.value() ? TRUE : FALSE;
    }
    report(FmIfsFinished, sizeof clean, &clean);
}

} // namespace win32::fmifs
