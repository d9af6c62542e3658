// An endpoint the host serves only in tests: a call that waits in the host until the test lets
// it go, and one that answers at once. Its replies carry Win32 errors, as the registry's do.
#pragma once

#include "host/client/Proxy.h"
#include "host/registry/RegistryControl.h"
#include "host/server/Endpoint.h"

#include <windef.h>
#include <winerror.h>

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace host::testing::test_endpoint {

constexpr std::uint8_t endpoint = 0x7e;
using EndpointStatus = DWORD;

using wire::HandleRecord;
using wire::Nothing;
using wire::NumberRecord;

#pragma pack(push, 1)
// How many subkeys and values a registry key has.
struct KeyInfoRecord {
    std::uint32_t subkeys;
    std::uint32_t values;
};
static_assert(sizeof(KeyInfoRecord) == 8);
#pragma pack(pop)
KORV_WIRE_PLAIN_RECORD(KeyInfoRecord)

#define KORV_TEST_CALLS(CALL)                                                                                  \
    CALL(hold, Nothing, Nothing, socket)                                                                     \
    CALL(echo, NumberRecord, NumberRecord, socket)                                                           \
    CALL(query_key_info, HandleRecord, KeyInfoRecord, socket)

KORV_WIRE_DECLARE_CALLS(KORV_TEST_CALLS)
KORV_CLIENT_PROXY(KORV_TEST_CALLS)

// A held call waits until released; should nobody release it, it gives up after a while, so a
// test that would hang fails instead.
class Stub final : public server::Endpoint {
public:
    explicit Stub(RegistryControl &registry) : registry_(registry) {}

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
    RegistryControl &registry_;
};

} // namespace host::testing::test_endpoint
