#pragma once

#include "nt/Result.h"
#include "nt/ob/Object.h"

#include <mutex>
#include <unordered_map>
#include <utility>

namespace nt::ob {

// The kernel's handle table: what the Zw calls and ObReferenceObjectByHandle look handles up in.
class HandleTable {
public:
    HandleTable() = default;
    HandleTable(const HandleTable &) = delete;
    HandleTable &operator=(const HandleTable &) = delete;

    HANDLE insert(ObjectRef object, ACCESS_MASK granted);
    Result<void> close(HANDLE handle);
    Result<ObjectRef> reference(HANDLE handle, const _OBJECT_TYPE *type, ACCESS_MASK *granted = nullptr);
    void close_all();
    std::size_t size();

private:
    struct Entry {
        void *body;
        ACCESS_MASK granted;
    };
    std::mutex lock_;
    std::unordered_map<ULONG_PTR, Entry> entries_;
    ULONG_PTR next_ = handle_step;
    static constexpr ULONG_PTR handle_step = 4; // handle values are multiples of four
};

// A kernel handle that is closed when it goes out of scope.
class UniqueHandle {
public:
    UniqueHandle() = default;
    explicit UniqueHandle(HANDLE handle) : handle_(handle) {}
    UniqueHandle(UniqueHandle &&other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}
    UniqueHandle &operator=(UniqueHandle &&other) noexcept
    {
        if (this != &other) {
            reset();
            handle_ = std::exchange(other.handle_, nullptr);
        }
        return *this;
    }
    ~UniqueHandle() { reset(); }

    HANDLE get() const { return handle_; }
    HANDLE *put()
    {
        reset();
        return &handle_;
    }
    void reset()
    {
        if (handle_)
            ZwClose(std::exchange(handle_, nullptr));
    }
    explicit operator bool() const { return handle_ != nullptr; }

private:
    HANDLE handle_ = nullptr;
};

} // namespace nt::ob
