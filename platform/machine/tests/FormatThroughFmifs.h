// A quick format of a mounted drive through fmifs.dll's FormatEx, as a program calls it: the
// library loaded by name and freed afterwards, and the format's outcome taken from its callback.
#pragma once

#include <windows.h>

#include <fmifs.h>

#include <string>

namespace machine::testing {

// The callback has no context argument: what the format in progress said at its end.
inline BOOLEAN fmifs_format_succeeded = FALSE;

inline BOOLEAN WINAPI note_format_outcome(FMIFS_PACKET_TYPE type, ULONG, PVOID data)
{
    if (type == FmIfsFinished)
        fmifs_format_succeeded = *static_cast<BOOLEAN *>(data);
    return TRUE;
}

// Formats drive `letter` with `file_system` in clusters of `cluster_bytes` (0: the library's
// choice); true when FormatEx was found and said it succeeded.
inline bool format_through_fmifs(char16_t letter, std::u16string file_system, std::u16string label,
                                 ULONG cluster_bytes)
{
    fmifs_format_succeeded = FALSE;
    HMODULE library = LoadLibraryA("fmifs.dll");
    auto format_ex = reinterpret_cast<PFORMATEX>(reinterpret_cast<void (*)()>(GetProcAddress(library, "FormatEx")));
    if (format_ex) {
        std::u16string root{letter, u':', u'\\'};
        format_ex(root.data(), FmMediaFixed, file_system.data(), label.data(), TRUE, cluster_bytes,
                  note_format_outcome);
    }
    FreeLibrary(library);
    return format_ex && fmifs_format_succeeded;
}

} // namespace machine::testing
