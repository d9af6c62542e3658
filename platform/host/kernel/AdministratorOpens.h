// What a program of a user without administrator rights may not open or move, as Windows keeps it
// from a standard user: the machine's disks and volumes for their data (an open that only asks about
// the device is anyone's), and changes inside the system's folder, C:\WINDOWS. Names are taken as
// the kernel takes them, DOS names followed to their targets, so no other spelling of a disk or of
// the folder gets past.
#pragma once

#include "host/kernel/KernelServices.h"

#include <string_view>

namespace host::kernel {

// Whether only an administrator may make this open.
bool open_needs_administrator(KernelServices &kernel, const CreateFileRequest &request);
// Whether a file renamed to `target` lands inside the system's folder.
bool inside_system_folder(KernelServices &kernel, std::u16string_view target);

} // namespace host::kernel
