// One notification as a registered window is given it: the event and two item id lists in this
// process's memory. A window of the old delivery gets the address of the two lists; one of
// SHCNRF_NewDelivery gets a handle to the notification and reads it under a lock
// (SHChangeNotification_Lock / _Unlock).
#pragma once

#include "win32/HandleTable.h"
#include "win32/shell32/ShellEvents.h"

#include <array>

namespace win32::shell {

class ChangeNotification final : public HandleObject {
public:
    explicit ChangeNotification(ShellEvent event);
    ChangeNotification(const ChangeNotification &) = delete;
    ChangeNotification &operator=(const ChangeNotification &) = delete;

    LONG event() const { return event_.event; }
    // The two lists, a null pointer for an item the event does not name.
    LPITEMIDLIST *items() { return items_.data(); }

private:
    ShellEvent event_;
    std::array<LPITEMIDLIST, 2> items_;
};

} // namespace win32::shell
