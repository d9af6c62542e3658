// A whole check: the volume locked, copied to a scratch image, repaired there by the standard
// checker, and what the repair changed written back before the volume is let go.
#pragma once

#include "win32/fmifs/FormatRequest.h"

namespace win32::fmifs {

struct CheckRequest {
    char drive_letter = 'A';
    FileSystemKind file_system = FileSystemKind::fat;
    bool repair = true; // false: only look
};

// True when the volume is clean at the end. A volume some other handle holds open is refused
// with lock_refused: the check never takes a volume from under its users.
FormatResult<bool> check_volume(const CheckRequest &request, const ProgressSink &progress);

} // namespace win32::fmifs
