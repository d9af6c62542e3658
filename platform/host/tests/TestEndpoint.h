// An endpoint the host serves only in tests: a call that waits in the host until the test lets
// it go, and one that answers at once. Its replies carry Win32 errors, as the registry's do.
#pragma once

#include "host/client/Proxy.h"
#include "host/server/Endpoint.h"

#include <windef.h>
#include <winerror.h>

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace host::testing::test_endpoint {

constexpr std::uint8_t endpoint = 0x7e;
using EndpointStatus = DWORD;

using wire::Nothing;
using wire::NumberRecord;

#define KORV_TEST_CALLS(CALL)                                                                                  \
    CALL(hold, Nothing, Nothing, socket)                                                                     \
    CALL(echo, NumberRecord, NumberRecord, socket)

KORV_WIRE_DECLARE_CALLS(KORV_TEST_CALLS)
KORV_CLIENT_PROXY(KORV_TEST_CALLS)

// A held call waits until released; should nobody release it, it gives up after a while, so a
// test that would hang fails instead.
class Stub final : public server::Endpoint {
public:
    KORV_SERVER_HANDLERS(KORV_TEST_CALLS)
    void release(std::uint64_t) override {}

    void wait_until_held();
    // Whether the held call was still waiting when it was let go.
    bool let_go();

private:
    static constexpr std::chrono::seconds give_up_after{20};
    std::mutex lock_;
    std::condition_variable changed_;
    bool held_ = false, let_go_ = false, gave_up_ = false;
};

} // namespace host::testing::test_endpoint
