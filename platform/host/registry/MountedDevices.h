// SYSTEM\MountedDevices: for each drive letter, the unique id of the volume it was last given to,
// kept while the volume is away, so that it gets its letter back when it returns.
#pragma once

#include "host/registry/RegistryControl.h"

#include <cstddef>
#include <string_view>
#include <vector>

namespace host {

constexpr std::string_view mounted_devices_key = "SYSTEM\\MountedDevices";
constexpr std::string_view drive_value_prefix = "\\DosDevices\\";

struct RememberedLetter {
    char letter;
    std::vector<std::byte> unique_id;
};

// The letters the machine's registry remembers ("\DosDevices\X:" values with data).
std::vector<RememberedLetter> remembered_letters(RegistryControl &registry);

} // namespace host
