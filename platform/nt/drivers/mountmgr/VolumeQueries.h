#pragma once

#include "nt/Result.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace nt::drivers::mountmgr {

struct VolumeIdentity {
    std::vector<unsigned char> unique_id;
    std::u16string device_name;           // as the volume names itself
    std::optional<char16_t> suggested;    // a drive letter the volume asks for
};

// Asks the volume for its unique id, its name and the link it suggests, each with a head-sized
// buffer first and then with the room the head said, as the system's clients do. A volume that
// suggests nothing, or something other than a drive letter, gets no suggestion.
Result<VolumeIdentity> query_volume(std::u16string_view device_name);

// "\DosDevices\E:", "\??\e:" and "\GLOBAL??\E:" all name drive E.
std::optional<char16_t> letter_of_link(std::u16string_view link);
std::u16string link_of_letter(char16_t letter);

} // namespace nt::drivers::mountmgr
