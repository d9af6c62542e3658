// The handles one client holds: numbers of its own, each naming a target of one endpoint (a
// kernel handle, a service manager's, a registry key). Every lane of the client uses the table
// at once, so it locks; the lock is held only around the table, never while a call is answered.
#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

namespace host::server {

class Handles {
public:
    std::uint32_t insert(std::uint8_t endpoint, std::uint64_t target);
    std::optional<std::uint64_t> find(std::uint32_t handle, std::uint8_t endpoint) const;
    // Removes the handle; its target for the endpoint to release.
    std::optional<std::uint64_t> take(std::uint32_t handle, std::uint8_t endpoint);
    std::size_t size() const;
    // Every handle left, as (endpoint, target), the table emptied.
    std::vector<std::pair<std::uint8_t, std::uint64_t>> take_all();

private:
    struct Entry {
        std::uint8_t endpoint;
        std::uint64_t target;
    };

    mutable std::mutex lock_;
    std::unordered_map<std::uint32_t, Entry> entries_;
    std::uint32_t next_ = 4;
};

} // namespace host::server
