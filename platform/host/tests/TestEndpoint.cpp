#include "TestEndpoint.h"

namespace host::testing::test_endpoint {

KORV_WIRE_DEFINE_CODEC(KORV_TEST_CALLS)
KORV_SERVER_ROUTES(Stub, KORV_TEST_CALLS)

DWORD Stub::hold(server::Caller &, const Nothing &, wire::Out<Nothing> &)
{
    std::unique_lock guard(lock_);
    held_ = true;
    changed_.notify_all();
    if (!changed_.wait_for(guard, give_up_after, [&] { return let_go_; }))
        gave_up_ = true;
    return ERROR_SUCCESS;
}

DWORD Stub::echo(server::Caller &, const NumberRecord &arguments, wire::Out<NumberRecord> &reply)
{
    reply.give(arguments);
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
