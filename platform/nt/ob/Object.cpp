/*
 * Creates, counts and destroys kernel objects, each a header and a body in one pool block. Callers
 * hold body pointers, and the header is found by stepping back a fixed distance. An object starts
 * with one reference; dropping the last one runs the type's delete callback and frees the block. A
 * global count tracks the objects alive.
 */
#include "nt/ob/Object.h"

#include "nt/mm/Pool.h"

#include <cstring>
#include <new>

namespace nt::ob {
namespace {

std::atomic<std::size_t> object_count{0};

} // namespace

Header *header_of(const void *body)
{
    return reinterpret_cast<Header *>(const_cast<char *>(static_cast<const char *>(body)) - sizeof(Header));
}

const _OBJECT_TYPE *type_of(const void *body)
{
    return header_of(body)->type;
}

void *create(const _OBJECT_TYPE *type, std::size_t body_size, ULONG tag, bool must_succeed)
{
    std::size_t bytes = sizeof(Header) + body_size;
    void *block = must_succeed ? mm::allocate_must_succeed(bytes, tag) : ExAllocatePoolWithTag(NonPagedPool, bytes, tag);
    if (!block)
        return nullptr;
    // The header is constructed but the body is only zeroed; a body type with a constructor needs
    // placement new by the caller.
    auto *header = new (block) Header{};
    header->type = type;
    void *body = static_cast<char *>(block) + sizeof(Header);
    std::memset(body, 0, body_size);
    object_count.fetch_add(1, std::memory_order_relaxed);
    return body;
}

// The caller must already hold a reference or a lock that keeps the object alive.
void reference(void *body)
{
    header_of(body)->pointer_count.fetch_add(1, std::memory_order_relaxed);
}

void dereference(void *body)
{
    Header *header = header_of(body);
    // Going from 2 to 1 keeps the object, from 1 to 0 deletes it, and from 0 to -1 is a bug check.
    LONG remaining = header->pointer_count.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (remaining > 0)
        return;
    if (remaining < 0)
        KeBugCheckEx(0x18 /* REFERENCE_BY_POINTER */, reinterpret_cast<ULONG_PTR>(body), 0, 0, 0);
    // The callback comes first, while body and header are both intact; the header's destructor
    // then frees its name string before the block goes back to the pool.
    if (header->type->on_delete)
        header->type->on_delete(body);
    header->~Header();
    ExFreePool(header);
    object_count.fetch_sub(1, std::memory_order_relaxed);
}

std::size_t live_objects()
{
    return object_count.load();
}

} // namespace nt::ob

LONG_PTR ObfReferenceObject(PVOID Object)
{
    nt::ob::Header *header = nt::ob::header_of(Object);
    return header->pointer_count.fetch_add(1, std::memory_order_relaxed) + 1;
}

LONG_PTR ObfDereferenceObject(PVOID Object)
{
    LONG_PTR before = nt::ob::header_of(Object)->pointer_count.load();
    nt::ob::dereference(Object);
    return before - 1;
}

NTSTATUS ObReferenceObjectByPointer(PVOID Object, ACCESS_MASK, POBJECT_TYPE ObjectType, KPROCESSOR_MODE)
{
    // A null type accepts any object. A mismatch returns before the count is changed.
    if (ObjectType && nt::ob::type_of(Object) != ObjectType)
        return STATUS_OBJECT_TYPE_MISMATCH;
    nt::ob::reference(Object);
    return STATUS_SUCCESS;
}
