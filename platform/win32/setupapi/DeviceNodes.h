// Device instance handles of this process. A handle names a device instance id, for as long as
// the process runs; whether the device is still there is asked of the machine at every call.
#pragma once

#include "host/pnp/DeviceTree.h"

#include <cfgmgr32.h>

#include <optional>
#include <string>

namespace win32::setupapi {

// The machine's device tree now; none when the machine cannot be reached.
std::optional<host::DeviceTree> current_device_tree();

DEVINST handle_of_instance(const std::string &instance_id);
// The id a handle was given for; none for a number no call gave out.
std::optional<std::string> instance_of_handle(DEVINST handle);

// The node behind a handle in `tree`: CR_INVALID_DEVNODE for a handle never given out,
// CR_NO_SUCH_DEVNODE for a device that is gone.
struct NodeLookup {
    CONFIGRET result = CR_SUCCESS;
    int index = -1;
};
NodeLookup find_node(const host::DeviceTree &tree, DEVINST handle);

} // namespace win32::setupapi
