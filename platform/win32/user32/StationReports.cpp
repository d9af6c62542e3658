/*
 * Creation and change reports hand the station link a snapshot copied from the window model, while
 * destruction hands over only the handle. The model guard is released when the snapshot returns,
 * before the link is called.
 */
#include "win32/user32/StationReports.h"

#include "win32/user32/StationLink.h"
#include "win32/user32/WindowModel.h"

#include <optional>

namespace win32::ui {
namespace {

std::optional<TopLevelWindow> listing_of(HWND handle)
{
    auto guard = lock_model();
    auto window = WindowModel::instance().find(handle);
    // An unknown handle, or a window not directly under the desktop, gives no listing, so callers
    // send nothing.
    if (!window || window->parent != WindowModel::instance().desktop())
        return std::nullopt;
    return TopLevelWindow{handle, window->thread_id, window->window_class->name, window->text,
                          (window->style & WS_VISIBLE) != 0};
}

} // namespace

void report_created(HWND window)
{
    if (StationLink *link = station_link())
        if (auto listing = listing_of(window))
            link->window_created(*listing);
}

void report_changed(HWND window)
{
    if (StationLink *link = station_link())
        if (auto listing = listing_of(window))
            link->window_changed(*listing);
}

void report_destroyed(HWND window)
{
    if (StationLink *link = station_link())
        link->window_destroyed(window);
}

} // namespace win32::ui
