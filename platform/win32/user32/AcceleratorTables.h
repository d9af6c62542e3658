// The accelerator tables of this process, by handle.
#pragma once

#include <windows.h>

#include <optional>
#include <vector>

namespace win32::ui {

HACCEL add_accelerator_table(std::vector<ACCEL> entries);
// The table's entries, or none with ERROR_INVALID_ACCEL_HANDLE set.
std::optional<std::vector<ACCEL>> accelerator_entries(HACCEL table);
bool remove_accelerator_table(HACCEL table);

} // namespace win32::ui
