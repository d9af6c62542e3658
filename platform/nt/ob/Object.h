#pragma once

#include <ntddk.h>

#include <atomic>
#include <cstddef>
#include <string>
#include <utility>

// An object type: what happens when an object's last handle closes and when its last reference goes.
struct _OBJECT_TYPE {
    const char *name;
    void (*on_last_handle)(void *body); // may be null
    void (*on_delete)(void *body);      // may be null; the memory is freed after it
};

namespace nt::ob {

class Directory;

// Every kernel object is a header followed by its body; the Windows-facing calls see only the body.
struct alignas(16) Header {
    std::atomic<LONG> pointer_count{1};
    std::atomic<LONG> handle_count{0};
    const _OBJECT_TYPE *type = nullptr;
    Directory *directory = nullptr; // the directory that names the object, while it has a name
    std::u16string name;            // as given, for display; lookups compare upcased
};

Header *header_of(const void *body);
const _OBJECT_TYPE *type_of(const void *body);

// A zero-filled body of the given size, with one reference for the caller; null when the pool is
// exhausted, unless the kernel cannot go on without the object (must_succeed).
void *create(const _OBJECT_TYPE *type, std::size_t body_size, ULONG tag, bool must_succeed = false);

void reference(void *body);
void dereference(void *body);

std::size_t live_objects();

// A counted reference to an object, given back when it goes out of scope.
class ObjectRef {
public:
    ObjectRef() = default;
    // Takes over a reference the caller already holds.
    static ObjectRef adopt(void *body) { return ObjectRef(body); }
    // Takes a new reference.
    static ObjectRef share(void *body)
    {
        reference(body);
        return ObjectRef(body);
    }

    ObjectRef(ObjectRef &&other) noexcept : body_(std::exchange(other.body_, nullptr)) {}
    ObjectRef &operator=(ObjectRef &&other) noexcept
    {
        if (this != &other) {
            reset();
            body_ = std::exchange(other.body_, nullptr);
        }
        return *this;
    }
    ObjectRef(const ObjectRef &) = delete;
    ObjectRef &operator=(const ObjectRef &) = delete;
    ~ObjectRef() { reset(); }

    void reset()
    {
        if (body_)
            dereference(std::exchange(body_, nullptr));
    }
    // Hands the reference to the caller.
    void *release() { return std::exchange(body_, nullptr); }

    void *get() const { return body_; }
    template <class T>
    T *as() const
    {
        return static_cast<T *>(body_);
    }
    const _OBJECT_TYPE *type() const { return type_of(body_); }
    explicit operator bool() const { return body_ != nullptr; }

private:
    explicit ObjectRef(void *body) : body_(body) {}
    void *body_ = nullptr;
};

// The object types the kernel knows.
extern _OBJECT_TYPE directory_type;
extern _OBJECT_TYPE symbolic_link_type;
extern _OBJECT_TYPE device_type;
extern _OBJECT_TYPE driver_type;
extern _OBJECT_TYPE file_type;
extern _OBJECT_TYPE thread_type;
extern _OBJECT_TYPE vpb_type;

} // namespace nt::ob
