// What every program of a machine may hear: the drive letters the mount manager gives and takes,
// the WM_DEVICECHANGE broadcasts programs send to all top-level windows, and the shell's change
// notifications (SHChangeNotify). A program registers a listener; the kernel host keeps one
// BroadcastControl for the machine, and a test process may hold one of its own.
#pragma once

#include "host/broadcasts/DriveChanges.h"
#include "host/kernel/KernelServices.h"
#include "host/services/ServiceControl.h"
#include "host/windows/WindowPush.h"

#include <windef.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <variant>

namespace host {

// A WM_DEVICECHANGE broadcast of a volume: the event (DBT_*), and the record's unit mask and flags.
struct DeviceBroadcast {
    std::uint32_t event = 0;
    std::uint32_t unit_mask = 0;
    std::uint16_t flags = 0;
};

// One SHChangeNotify: the event (SHCNE_*), the kind of its items (SHCNF_IDLIST, SHCNF_PATHA,
// SHCNF_PRINTERA or SHCNF_DWORD) and the items' bytes: ANSI text for paths and printers, an item
// id list with its terminator, or a DWORD's four bytes. An absent item is empty.
struct ShellChange {
    std::int32_t event = 0;
    std::uint32_t item_kind = 0;
    std::string item1;
    std::string item2;
};

// A window push goes only to the watches of the process it names (DriveBroadcast.h).
using Broadcast = std::variant<DriveChange, DeviceBroadcast, ShellChange, WindowPush>;
// Called in whichever thread sent the broadcast, or on a receiving thread; it must not destroy
// its own watch.
using BroadcastListener = std::function<void(const Broadcast &broadcast)>;

class BroadcastControl {
public:
    virtual ~BroadcastControl() = default;
    // ERROR_SUCCESS once every listener has been given the broadcast, or the error.
    virtual DWORD send_device_broadcast(const DeviceBroadcast &broadcast) = 0;
    virtual DWORD notify_shell_change(const ShellChange &change) = 0;
    // Tells `listener` of every broadcast from now on, drive changes included, while the watch lives.
    virtual NtResult<std::unique_ptr<DriveWatch>> watch_broadcasts(BroadcastListener listener) = 0;
};

} // namespace host
