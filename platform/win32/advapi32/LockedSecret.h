// One value of key material in memory kept out of swap and wiped before it is freed.
#pragma once

#include <openssl/crypto.h>

#include <sys/mman.h>

#include <memory>
#include <type_traits>

namespace win32::crypt {

template <typename T>
class LockedSecret {
    static_assert(std::is_trivially_destructible_v<T>, "the bytes are wiped in place, so T owns nothing");

public:
    LockedSecret() : value_(std::make_unique<T>())
    {
        // A process over its locking limit still works; the value just may reach swap.
        locked_ = mlock(value_.get(), sizeof(T)) == 0;
    }
    ~LockedSecret()
    {
        OPENSSL_cleanse(value_.get(), sizeof(T));
        if (locked_)
            munlock(value_.get(), sizeof(T));
    }
    LockedSecret(const LockedSecret &) = delete;
    LockedSecret &operator=(const LockedSecret &) = delete;

    T &get() { return *value_; }
    const T &get() const { return *value_; }

private:
    std::unique_ptr<T> value_;
    bool locked_ = false;
};

} // namespace win32::crypt
