// A whole format: the volume opened and measured, the file system made on a scratch image by
// the standard tool, and the image written over the locked volume.
#pragma once

#include "win32/fmifs/FormatRequest.h"

namespace win32::fmifs {

FormatStep format_volume(const FormatRequest &request, const ProgressSink &progress);

} // namespace win32::fmifs
