// What every way of running the driver in a test starts from: a container written as the program
// writes one, the mount request Korvana sends for it, and the container read back as it lies on
// the host.
#pragma once

#include "common/VolDrvControl.h"

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace korvdrv::testing {

// The command that writes the container at path; sector k holds SectorPattern(k).
inline std::string make_container_command(const std::filesystem::path &path, int program_chain,
                                          const std::string &password, uint64_t sectors)
{
    return std::string(MAKE_VOLUME_PROGRAM) + " '" + path.string() + "' " + std::to_string(program_chain) + " '" +
           password + "' " + std::to_string(sectors);
}

inline MountRequest mount_request(const std::string &path, const std::string &password, uint32_t drive)
{
    MountRequest request{};
    for (std::size_t i = 0; i < path.size(); i++)
        request.VolumePath[i] = static_cast<char16_t>(path[i]);
    std::memcpy(request.Password, password.data(), password.size());
    request.PasswordLength = static_cast<uint32_t>(password.size());
    request.DriveNumber = drive;
    request.UseMountManager = 1;
    return request;
}

inline std::vector<uint8_t> read_container(const std::filesystem::path &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

} // namespace korvdrv::testing
