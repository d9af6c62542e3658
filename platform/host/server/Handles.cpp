/*
 * Keeps a client's handle numbers in a locked map from number to endpoint and target. A lookup
 * must name the endpoint the handle was made for, and a mismatch looks just like an unknown
 * number.
 */
#include "host/server/Handles.h"

namespace host::server {

std::uint32_t Handles::insert(std::uint8_t endpoint, std::uint64_t target)
{
    std::lock_guard guard(lock_);
    // Multiples of four, as Windows numbers handles; wrapping would take a billion opens.
    std::uint32_t handle = next_;
    // Numbers are not reused after a close, so a stale handle finds nothing instead of a newer
    // target.
    next_ += 4;
    entries_.emplace(handle, Entry{endpoint, target});
    return handle;
}

std::optional<std::uint64_t> Handles::find(std::uint32_t handle, std::uint8_t endpoint) const
{
    std::lock_guard guard(lock_);
    auto it = entries_.find(handle);
    if (it == entries_.end() || it->second.endpoint != endpoint)
        return std::nullopt;
    return it->second.target;
}

std::optional<std::uint64_t> Handles::take(std::uint32_t handle, std::uint8_t endpoint)
{
    std::lock_guard guard(lock_);
    auto it = entries_.find(handle);
    if (it == entries_.end() || it->second.endpoint != endpoint)
        return std::nullopt;
    // Copied out first, since erasing invalidates the iterator.
    std::uint64_t target = it->second.target;
    entries_.erase(it);
    return target;
}

std::size_t Handles::size() const
{
    std::lock_guard guard(lock_);
    return entries_.size();
}

// The order is the hash map's, not that of opening; the caller must release the targets.
std::vector<std::pair<std::uint8_t, std::uint64_t>> Handles::take_all()
{
    std::lock_guard guard(lock_);
    std::vector<std::pair<std::uint8_t, std::uint64_t>> all;
    for (const auto &[handle, entry] : entries_)
        all.emplace_back(entry.endpoint, entry.target);
    entries_.clear();
    return all;
}

} // namespace host::server
