// How the drives folder shows a drive: "Local Disk (C:)", "Removable Disk (F:)", "CD Drive (D:)",
// or the volume's label in place of the kind when it has one, "KORVKEY (F:)".
#pragma once

#include <shobjidl.h>
#include <windef.h>

#include <string>

namespace win32::shell {

// "C:\" for 'C'.
std::string drive_root(char letter);
std::string drive_display_name(char letter);
// "Local Disk", "Removable Disk", "CD Drive", ... for a GetDriveTypeA type.
std::string drive_kind_name(UINT type);
SFGAOF drive_attributes(char letter);

} // namespace win32::shell
