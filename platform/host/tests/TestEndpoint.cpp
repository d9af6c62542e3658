/*
 * Serves three test calls: one that blocks until the test releases it, one that returns its
 * argument, and one that counts a registry key's children. The blocking call and the test meet
 * through three flags under one lock: the test waits until the call is held, then lets it go and
 * learns whether it had already given up.
 */
#include "TestEndpoint.h"

#include "host/registry/RegistryCalls.h"

namespace host::testing::test_endpoint {

KORV_WIRE_DEFINE_CODEC(KORV_TEST_CALLS)
KORV_SERVER_ROUTES(Stub, KORV_TEST_CALLS)

DWORD Stub::hold(server::Caller &, const Nothing &, wire::Out<Nothing> &)
{
    std::unique_lock guard(lock_);
    held_ = true;
    changed_.notify_all();
    // Waiting frees the lock, so let_go can take it. The flags are not reset: once let go, a later
    // hold returns at once.
    if (!changed_.wait_for(guard, give_up_after, [&] { return let_go_; }))
        gave_up_ = true;
    return ERROR_SUCCESS;
}

DWORD Stub::echo(server::Caller &, const NumberRecord &arguments, wire::Out<NumberRecord> &reply)
{
    reply.give(arguments);
    return ERROR_SUCCESS;
}

// A key the client opened through the registry's endpoint, or a predefined one.
DWORD Stub::query_key_info(server::Caller &caller, const HandleRecord &arguments, wire::Out<KeyInfoRecord> &reply)
{
    auto opened = caller.handles.find(arguments.handle, registry::endpoint);
    if (!opened && !is_registry_root(arguments.handle))
        return ERROR_INVALID_HANDLE;
    auto key = static_cast<RegistryHandle>(opened ? *opened : arguments.handle);
    KeyInfoRecord info{0, 0};
    // The count doubles as the next index: with three subkeys, indexes 0 to 2 succeed, 3 fails,
    // and 3 is the answer.
    while (registry_.enum_key(key, info.subkeys))
        ++info.subkeys;
    while (registry_.enum_value(key, info.values))
        ++info.values;
    reply.give(info);
    return ERROR_SUCCESS;
}

void Stub::wait_until_held()
{
    std::unique_lock guard(lock_);
    changed_.wait(guard, [&] { return held_; });
}

bool Stub::let_go()
{
    std::lock_guard guard(lock_);
    let_go_ = true;
    changed_.notify_all();
    return !gave_up_;
}

} // namespace host::testing::test_endpoint
