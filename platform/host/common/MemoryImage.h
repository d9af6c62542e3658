// Program and driver images on drives that have no Linux file behind them (a FAT or NTFS stick):
// the image is read through the machine's file calls into an anonymous in-memory file, and the
// loader runs or opens that copy, as Windows maps an image from whatever volume holds it.
#pragma once

#include "host/common/UniqueFd.h"
#include "host/kernel/KernelServices.h"

#include <string>
#include <string_view>

namespace host {

// Copies the whole file at `nt_path` ("\??\F:\Korvdrv.sys") to the end of `target`.
NTSTATUS copy_image(KernelServices &kernel, std::u16string_view nt_path, int target);

// The whole file at `nt_path` ("\??\F:\Korvana.exe") in a sealed, close-on-exec memory file named
// `name`; the status of the open or read that failed otherwise.
NtResult<UniqueFd> load_image_into_memory(KernelServices &kernel, std::u16string_view nt_path, const std::string &name);

// Whether the memory image starts as a Linux executable or shared object ("\x7f" "ELF").
bool holds_elf_image(const UniqueFd &image);

// The path under which this process's loader opens the image: "/proc/self/fd/N".
std::string loader_path_of(const UniqueFd &image);

} // namespace host
