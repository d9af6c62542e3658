// What a window registered for the shell's notifications hears: every SHChangeNotify of the
// machine, and the shell's own events for drives — a letter given or taken, media put in or taken
// out — which Windows raises on the system's device broadcasts.
#pragma once

#include "host/broadcasts/Broadcasts.h"
#include "win32/shell32/ItemIdLists.h"

#include <optional>
#include <string>
#include <vector>

namespace win32::shell {

struct ShellItem {
    IdListBytes id_list;              // empty when the event names no item
    std::optional<std::string> path;  // when it names one of the file system
};

struct ShellEvent {
    LONG event;
    ShellItem item1;
    ShellItem item2;
};

std::vector<ShellEvent> shell_events_of(const host::Broadcast &heard);

} // namespace win32::shell
