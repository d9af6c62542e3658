// Binding and connecting the machine's Unix socket by its path, whatever the length of the path:
// an address holds little more than a hundred bytes, so a longer path is reached through a
// descriptor of its folder, as /proc/self/fd/N/NAME.
#pragma once

#include <filesystem>

namespace host {

// Both false with errno set, as bind and connect are.
bool bind_socket(int socket, const std::filesystem::path &path);
bool connect_socket(int socket, const std::filesystem::path &path);

} // namespace host
