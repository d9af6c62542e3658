// Debian's file-system makers run on the scratch image: mkfs.fat for FAT and FAT32, mkntfs for
// NTFS, with the arguments that give the volume what FormatEx was asked for.
#pragma once

#include "win32/fmifs/FormatRequest.h"

#include <string>
#include <vector>

namespace win32::fmifs {

// The tool's command line, its name first.
FormatResult<std::vector<std::string>> tool_command(const FormatRequest &request, const DeviceShape &shape,
                                                    const std::string &image_path);

// Runs the command, found on PATH or in the system folders, its output discarded.
FormatStep run_tool(const std::vector<std::string> &command);
// The same, answering the tool's exit status: the checkers tell "repaired" from "clean" by it.
FormatResult<int> run_tool_for_status(const std::vector<std::string> &command);

} // namespace win32::fmifs
