/*
 * Holds one writer function for the process and calls it for each snapshot; the release store
 * pairs with the acquire load between threads.
 */
#include "win32/user32/WindowSnapshot.h"

#include <atomic>

namespace win32::ui {
namespace {
std::atomic<SnapshotWriter> installed_writer{nullptr};
}

void set_snapshot_writer(SnapshotWriter writer)
{
    installed_writer.store(writer, std::memory_order_release);
}

bool write_snapshot(HWND window, const std::string &path)
{
    SnapshotWriter writer = installed_writer.load(std::memory_order_acquire);
    return writer && writer(window, path);
}

} // namespace win32::ui
