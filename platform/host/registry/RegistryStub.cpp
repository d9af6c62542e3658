/*
 * Answers a client's registry calls by translating the handle it sent into a registry handle and
 * passing the call on to registry_. Opening or creating a key puts the registry's handle in the
 * caller's table and replies with the table's number; later calls turn that number back through
 * key(), and close_key takes it out of the table. Calls on an unknown handle end with
 * ERROR_INVALID_HANDLE without reaching the registry.
 */
#include "host/registry/RegistryStub.h"

#include <winerror.h>

namespace host::registry {

using server::Caller;
using wire::Out;

// Calls are numbered from 1 in table order, so call 1 runs the first line's handler; reordering
// the table renumbers the calls for clients too.
KORV_SERVER_ROUTES(Stub, KORV_REGISTRY_CALLS)

RegistryHandle Stub::key(Caller &caller, std::uint32_t handle) const
{
    // Predefined keys are never entered in the table, so they must be recognised before the
    // lookup.
    if (is_registry_root(handle))
        return handle;
    auto found = caller.handles.find(handle, endpoint);
    // Zero means "no such handle" to the handlers, which test for it before they touch the
    // registry.
    return found ? static_cast<RegistryHandle>(*found) : 0;
}

DWORD Stub::open_key(Caller &caller, const KeyArguments<false> &arguments, Out<HandleRecord> &reply)
{
    RegistryHandle parent = key(caller, arguments.handle);
    if (parent == 0)
        return ERROR_INVALID_HANDLE;
    auto opened = registry_.open_key(parent, arguments.path, arguments.access);
    if (!opened)
        return opened.error();
    // The entry is tagged with this endpoint, so the number does not resolve when looked up for
    // another one.
    reply.give({caller.handles.insert(endpoint, opened.value())});
    return ERROR_SUCCESS;
}

DWORD Stub::create_key(Caller &caller, const KeyArguments<true> &arguments, Out<CreatedKey> &reply)
{
    RegistryHandle parent = key(caller, arguments.handle);
    if (parent == 0)
        return ERROR_INVALID_HANDLE;
    auto created = registry_.create_key(parent, arguments.path, arguments.options, arguments.access);
    if (!created)
        return created.error();
    reply.give({caller.handles.insert(endpoint, created.value().handle), created.value().disposition});
    return ERROR_SUCCESS;
}

DWORD Stub::close_key(Caller &caller, const HandleRecord &arguments, Out<Nothing> &)
{
    // A root has no table entry to take; without this branch closing one would fail as an invalid
    // handle.
    if (is_registry_root(arguments.handle))
        return registry_.close_key(arguments.handle);
    // The entry goes before the key is closed, so of two lanes closing the same number only one
    // gets the target and the other is told the handle is invalid.
    auto closed = caller.handles.take(arguments.handle, endpoint);
    return closed ? registry_.close_key(static_cast<RegistryHandle>(*closed)) : ERROR_INVALID_HANDLE;
}

DWORD Stub::query_value(Caller &caller, const NameArguments &arguments, Out<RegistryValue> &reply)
{
    RegistryHandle opened = key(caller, arguments.handle);
    return opened ? reply.give(registry_.query_value(opened, arguments.name)) : ERROR_INVALID_HANDLE;
}

DWORD Stub::set_value(Caller &caller, const SetValueArguments &arguments, Out<Nothing> &)
{
    RegistryHandle opened = key(caller, arguments.handle);
    return opened ? registry_.set_value(opened, arguments.name, arguments.type, arguments.data) : ERROR_INVALID_HANDLE;
}

DWORD Stub::delete_value(Caller &caller, const NameArguments &arguments, Out<Nothing> &)
{
    RegistryHandle opened = key(caller, arguments.handle);
    return opened ? registry_.delete_value(opened, arguments.name) : ERROR_INVALID_HANDLE;
}

// The name here may be a path below the opened key, as RemoteRegistry sends its path in this
// field.
DWORD Stub::delete_key(Caller &caller, const NameArguments &arguments, Out<Nothing> &)
{
    RegistryHandle opened = key(caller, arguments.handle);
    return opened ? registry_.delete_key(opened, arguments.name) : ERROR_INVALID_HANDLE;
}

DWORD Stub::enum_key(Caller &caller, const RegistryIndexRecord &arguments, Out<SubkeyEntry> &reply)
{
    RegistryHandle opened = key(caller, arguments.handle);
    return opened ? reply.give(registry_.enum_key(opened, arguments.index)) : ERROR_INVALID_HANDLE;
}

DWORD Stub::enum_value(Caller &caller, const RegistryIndexRecord &arguments, Out<NamedValue> &reply)
{
    RegistryHandle opened = key(caller, arguments.handle);
    return opened ? reply.give(registry_.enum_value(opened, arguments.index)) : ERROR_INVALID_HANDLE;
}

} // namespace host::registry
