// The key containers of the machine's users. A container is known by its name within its user's
// store; it holds no key pairs here, since nothing asks for one, so the store only records that
// the container was made.
#pragma once

#include "win32/HandleTable.h"

#include <filesystem>
#include <string>

namespace win32::crypt {

class KeyContainers {
public:
    KeyContainers(const std::filesystem::path &machine, const std::string &user);

    // False for a name too long for the store to keep.
    bool can_hold(const std::string &container) const;
    bool exists(const std::string &container) const;
    // True when made; NTE_EXISTS when it was made before.
    Result<bool> create(const std::string &container) const;

private:
    std::filesystem::path file_of(const std::string &container) const;

    std::filesystem::path store_;
};

} // namespace win32::crypt
