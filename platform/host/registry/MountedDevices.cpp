/*
 * Collects the drive letters stored under SYSTEM\MountedDevices by walking the key's values by
 * index and keeping those whose name, type and data all fit.
 */
#include "host/registry/MountedDevices.h"

#include <winerror.h>
#include <winreg.h>

namespace host {
namespace {

constexpr std::size_t letter_value_length = drive_value_prefix.size() + 2; // "\DosDevices\X:"

bool is_letter_value(const std::string &name)
{
    // The size test comes first, so the index below stays in range: 12 characters of prefix, a
    // letter and a colon make 14. Lower-case letters are refused.
    if (name.size() != letter_value_length || !name.starts_with(drive_value_prefix) || name.back() != ':')
        return false;
    char letter = name[drive_value_prefix.size()];
    return letter >= 'A' && letter <= 'Z';
}

} // namespace

std::vector<RememberedLetter> remembered_letters(RegistryControl &registry)
{
    std::vector<RememberedLetter> letters;
    auto key = registry.open_key(registry_root::local_machine, mounted_devices_key, KEY_QUERY_VALUE);
    if (!key)
        return letters;
    for (DWORD index = 0;; ++index) {
        auto value = registry.enum_value(key.value(), index);
        // Any error ends the scan, and the letters found so far are returned.
        if (!value)
            break;
        const std::string &name = value.value().name;
        const auto &data = value.value().value.data;
        if (is_letter_value(name) && value.value().value.type == REG_BINARY && !data.empty())
            letters.push_back({name[drive_value_prefix.size()], {data.begin(), data.end()}});
    }
    registry.close_key(key.value());
    return letters;
}

} // namespace host
