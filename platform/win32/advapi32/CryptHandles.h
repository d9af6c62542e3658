// The handles of one kind of CryptoAPI object a process holds: providers, hashes or keys.
#pragma once

#include <windef.h>

#include <map>
#include <memory>
#include <mutex>

namespace win32::crypt {

template <typename T>
class CryptHandles {
public:
    ULONG_PTR insert(std::shared_ptr<T> object)
    {
        std::lock_guard guard(lock_);
        ULONG_PTR handle = next_++;
        objects_.emplace(handle, std::move(object));
        return handle;
    }

    std::shared_ptr<T> find(ULONG_PTR handle) const
    {
        std::lock_guard guard(lock_);
        auto found = objects_.find(handle);
        return found == objects_.end() ? nullptr : found->second;
    }

    // A call still using the object keeps it until the call returns.
    bool erase(ULONG_PTR handle)
    {
        std::lock_guard guard(lock_);
        return objects_.erase(handle) != 0;
    }

private:
    mutable std::mutex lock_;
    ULONG_PTR next_ = 1;
    std::map<ULONG_PTR, std::shared_ptr<T>> objects_;
};

} // namespace win32::crypt
