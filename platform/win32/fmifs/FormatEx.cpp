// fmifs.dll's FormatEx: the arguments as Windows passes them, turned into a format request;
// the callback hears the percent as it grows and, last, whether the format succeeded.
#include "win32/fmifs/FmifsExports.h"

#include "host/common/Utf16.h"
#include "win32/fmifs/FileSystemNames.h"
#include "win32/fmifs/FormatVolume.h"

#include <optional>
#include <string>

namespace win32::fmifs {
namespace {

std::optional<FormatRequest> request_of(const WCHAR *root, const WCHAR *file_system, const WCHAR *label, BOOL quick,
                                        ULONG cluster_size)
{
    // `true` demands the trailing backslash, so "C:" alone gives no request.
    auto letter = drive_letter_of(text_of(root), true);
    auto kind = file_system_named(text_of(file_system));
    if (!letter || !kind)
        return std::nullopt;
    FormatRequest request;
    request.drive_letter = *letter;
    request.file_system = *kind;
    request.label = host::utf8_of(text_of(label));
    request.quick = quick != FALSE;
    request.cluster_bytes = cluster_size;
    return request;
}

} // namespace

VOID WINAPI FormatEx(PWCHAR DriveRoot, FMIFS_MEDIA_TYPE, PWCHAR FileSystemName, PWCHAR Label, BOOL QuickFormat,
                     ULONG ClusterSize, PFMIFSCALLBACK Callback)
{
    // With no callback the answer is true, so the format simply runs on. A callback's FALSE
    // becomes false, which format_volume turns into a cancelled error when it comes at the start
    // or right after the tool's run.
    auto report = [&](FMIFS_PACKET_TYPE type, ULONG length, PVOID data) {
        return Callback ? Callback(type, length, data) != FALSE : true;
    };
    // Stays FALSE when the arguments make no request; the finishing packet goes out in that case
    // too.
    BOOLEAN succeeded = FALSE;
    if (auto request = request_of(DriveRoot, FileSystemName, Label, QuickFormat, ClusterSize)) {
        auto formatted = format_volume(*request, [&](unsigned percent) {
            // The packet carries a pointer, so the percent needs a ULONG of its own, valid only
            // during the call.
            ULONG value = percent;
            return report(FmIfsPercentCompleted, sizeof value, &value);
        });
        succeeded = formatted.ok() ? TRUE : FALSE;
    }
    // The callback's answer is ignored here, since nothing is left to stop.
    report(FmIfsFinished, sizeof succeeded, &succeeded);
}

} // namespace win32::fmifs
