/*
 * Holds the process-wide pointers through which the model, the station's client side and the drive
 * server find one another. Each is null until set, so callers check it. Release stores pair with
 * acquire loads, and nothing is owned: an installed object must outlive its last user.
 */
#include "win32/user32/StationLink.h"

#include <atomic>

namespace win32::ui {

namespace {

std::atomic<StationLink *> installed_link{nullptr};
std::atomic<WindowDelivery *> installed_delivery{nullptr};
std::atomic<DriveServer *> installed_drive_server{nullptr};

} // namespace

void set_station_link(StationLink *link)
{
    installed_link.store(link, std::memory_order_release);
}

StationLink *station_link()
{
    return installed_link.load(std::memory_order_acquire);
}

void set_window_delivery(WindowDelivery *delivery)
{
    installed_delivery.store(delivery, std::memory_order_release);
}

WindowDelivery *window_delivery()
{
    return installed_delivery.load(std::memory_order_acquire);
}

void set_drive_server(DriveServer *server)
{
    installed_drive_server.store(server, std::memory_order_release);
}

DriveServer *drive_server()
{
    return installed_drive_server.load(std::memory_order_acquire);
}

} // namespace win32::ui
