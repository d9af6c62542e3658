/*
 * Maps handle values to objects and the access granted when each handle was made. An entry owns
 * one pointer reference and one handle count; closing it gives back both, while a lookup hands out
 * a further reference that outlives the handle. The table's lock is dropped before an object's
 * callbacks run, so they may use the table again. The Zw and Ob calls at the end work on the
 * current kernel's table.
 */
#include "nt/ob/HandleTable.h"

#include "nt/Kernel.h"

#include <vector>

namespace nt::ob {
namespace {

void last_handle_gone(void *body)
{
    Header *header = header_of(body);
    // fetch_sub returns the count before the drop, so 1 means that this was the last handle. The
    // caller must still hold a reference, since the callback uses the body.
    if (header->handle_count.fetch_sub(1) == 1 && header->type->on_last_handle)
        header->type->on_last_handle(body);
}

} // namespace

// Takes over the caller's reference, which must not be empty; close gives it back.
HANDLE HandleTable::insert(ObjectRef object, ACCESS_MASK granted)
{
    void *body = object.release();
    header_of(body)->handle_count.fetch_add(1);
    std::lock_guard guard(lock_);
    // Values run 4, 8, 12 and are not reused after a close, so a stale handle fails its lookup.
    // Zero is not issued, which lets UniqueHandle use null for no handle.
    ULONG_PTR value = next_;
    next_ += handle_step;
    entries_.emplace(value, Entry{body, granted});
    return reinterpret_cast<HANDLE>(value);
}

Result<void> HandleTable::close(HANDLE handle)
{
    void *body = nullptr;
    {
        std::lock_guard guard(lock_);
        auto found = entries_.find(reinterpret_cast<ULONG_PTR>(handle));
        if (found == entries_.end())
            return fail(STATUS_INVALID_HANDLE);
        body = found->second.body;
        entries_.erase(found);
    }
    last_handle_gone(body);
    dereference(body);
    return {};
}

Result<ObjectRef> HandleTable::reference(HANDLE handle, const _OBJECT_TYPE *type, ACCESS_MASK *granted)
{
    std::lock_guard guard(lock_);
    auto found = entries_.find(reinterpret_cast<ULONG_PTR>(handle));
    if (found == entries_.end())
        return fail(STATUS_INVALID_HANDLE);
    if (type && type_of(found->second.body) != type)
        return fail(STATUS_OBJECT_TYPE_MISMATCH);
    if (granted)
        *granted = found->second.granted;
    // The new reference is taken under the lock; otherwise a concurrent close could free the
    // object first.
    return ObjectRef::share(found->second.body);
}

void HandleTable::close_all()
{
    // The values are collected first because close takes the lock itself and erases from the map.
    // A handle closed by another thread in between just yields an ignored error.
    std::vector<ULONG_PTR> open;
    {
        std::lock_guard guard(lock_);
        for (auto &[value, entry] : entries_)
            open.push_back(value);
    }
    for (ULONG_PTR value : open)
        (void)close(reinterpret_cast<HANDLE>(value));
}

std::size_t HandleTable::size()
{
    std::lock_guard guard(lock_);
    return entries_.size();
}

} // namespace nt::ob

NTSTATUS ZwClose(HANDLE Handle)
{
    return nt::Kernel::current().handles().close(Handle).error();
}

NTSTATUS ObReferenceObjectByHandle(HANDLE Handle, ACCESS_MASK DesiredAccess, POBJECT_TYPE ObjectType,
                                   KPROCESSOR_MODE AccessMode, PVOID *Object,
                                   POBJECT_HANDLE_INFORMATION HandleInformation)
{
    ACCESS_MASK granted = 0;
    auto object = nt::Kernel::current().handles().reference(Handle, ObjectType, &granted);
    if (!object)
        return object.error();
    // Kernel-mode callers are trusted with any access, as the system trusts them.
    if (AccessMode == UserMode && (granted & DesiredAccess) != DesiredAccess)
        return STATUS_ACCESS_DENIED;
    if (HandleInformation) {
        HandleInformation->HandleAttributes = 0;
        HandleInformation->GrantedAccess = granted;
    }
    *Object = object->release();
    return STATUS_SUCCESS;
}
