// A window's picture as the backing draws it, written as a PNG file: what a test or a tool keeps
// of what a person would see. Only a backing that paints can take one; it installs its writer.
#pragma once

#include <windef.h>

#include <string>

namespace win32::ui {

using SnapshotWriter = bool (*)(HWND window, const std::string &path);

// Null: no backing that paints, so no picture.
void set_snapshot_writer(SnapshotWriter writer);
// On the thread that runs the backing; false when there is no writer or it could not write.
bool write_snapshot(HWND window, const std::string &path);

} // namespace win32::ui
