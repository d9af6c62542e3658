// fmifs.dll's FormatEx: the arguments as Windows passes them, turned into a format request;
// the callback hears the percent as it grows and, last, whether the format succeeded.
#include "win32/fmifs/FmifsModule.h"

#include "host/common/Utf16.h"
#include "win32/fmifs/FormatVolume.h"

#include <fmifs.h>

#include <array>
#include <optional>
#include <string>

namespace win32::fmifs {
namespace {

struct FileSystemName {
    std::u16string_view name;
    FileSystemKind kind;
};
constexpr std::array<FileSystemName, 3> file_system_names{{
    {u"FAT", FileSystemKind::fat},
    {u"FAT32", FileSystemKind::fat32},
    {u"NTFS", FileSystemKind::ntfs},
}};
constexpr std::size_t drive_root_length = 3; // "E:\"

char16_t upper(char16_t c)
{
    return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - u'a' + u'A') : c;
}

std::u16string_view text_of(const WCHAR *text)
{
    return text ? std::u16string_view(text) : std::u16string_view{};
}

std::optional<FormatRequest> request_of(const WCHAR *root, const WCHAR *file_system, const WCHAR *label, BOOL quick,
                                        ULONG cluster_size)
{
    std::u16string_view drive = text_of(root);
    if (drive.size() != drive_root_length || drive[1] != u':' || drive[2] != u'\\')
        return std::nullopt;
    char16_t letter = upper(drive[0]);
    if (letter < u'A' || letter > u'Z')
        return std::nullopt;
    FormatRequest request;
    request.drive_letter = static_cast<char>(letter);
    std::u16string_view name = text_of(file_system);
    bool known = false;
    for (const FileSystemName &entry : file_system_names) {
        if (entry.name.size() != name.size())
            continue;
        bool same = true;
        for (std::size_t i = 0; i < name.size(); ++i)
            same = same && upper(name[i]) == entry.name[i];
        if (same) {
            request.file_system = entry.kind;
            known = true;
        }
    }
    if (!known)
        return std::nullopt;
    request.label = host::utf8_of(text_of(label));
    request.quick = quick != FALSE;
    request.cluster_bytes = cluster_size;
    return request;
}

VOID WINAPI FormatEx(PWCHAR DriveRoot, FMIFS_MEDIA_TYPE, PWCHAR FileSystemName, PWCHAR Label, BOOL QuickFormat,
                     ULONG ClusterSize, PFMIFSCALLBACK Callback)
{
    auto report = [&](FMIFS_PACKET_TYPE type, ULONG length, PVOID data) {
        return Callback ? Callback(type, length, data) != FALSE : true;
    };
    BOOLEAN succeeded = FALSE;
    if (auto request = request_of(DriveRoot, FileSystemName, Label, QuickFormat, ClusterSize)) {
        auto formatted = format_volume(*request, [&](unsigned percent) {
            ULONG value = percent;
            return report(FmIfsPercentCompleted, sizeof value, &value);
        });
        succeeded = formatted.ok() ? TRUE : FALSE;
    }
    report(FmIfsFinished, sizeof succeeded, &succeeded);
}

// An export is called through a pointer of its own type, as GetProcAddress's callers cast it;
// the untyped function pointer in between is the one conversion the language keeps lossless.
using UntypedFunction = void (*)();
const std::array<ModuleExport, 1> fmifs_exports{{
    {"FormatEx", reinterpret_cast<FARPROC>(reinterpret_cast<UntypedFunction>(&FormatEx))},
}};

} // namespace

const BuiltinModule fmifs_module{"fmifs.dll", fmifs_exports};

} // namespace win32::fmifs
