// The service control manager's calls. Their replies carry Win32 errors, as the service manager
// gives them.
#pragma once

#include "host/services/ServiceControl.h"
#include "host/wire/Call.h"

namespace host::services {

// Stub files every handle it gives out under this number and passes it again when it takes one
// back, so both uses have to agree.
constexpr std::uint8_t endpoint = 2;
using EndpointStatus = DWORD;

#pragma pack(push, 1)
// open_manager: handle 0; open_service: the manager and a name; control_service: the control
// code in `value`.
struct ServiceRequestRecord {
    std::uint32_t handle;
    // Carries the desired access for open_manager and open_service.
    std::uint32_t value;
    // Length in bytes of the text that follows the record; nonzero for open_service and zero for
    // the other two calls.
    std::uint32_t name_bytes;
};
// Three 4-byte fields, packed, make 12 bytes. The assertion stops the build if an edit changes the
// size both ends rely on.
static_assert(sizeof(ServiceRequestRecord) == 12);

// Three texts follow this record without separators, in the order of their length fields: name,
// display name, binary path. Only the lengths tell where one ends and the next begins.
struct CreateServiceRecord {
    std::uint32_t manager;
    std::uint32_t desired_access;
    std::uint32_t service_type;
    std::uint32_t start_type;
    std::uint32_t error_control;
    std::uint32_t name_bytes;
    std::uint32_t display_name_bytes;
    std::uint32_t binary_path_bytes;
};
static_assert(sizeof(CreateServiceRecord) == 32);

struct ServiceStateRecord {
    std::uint32_t service_type;
    std::uint32_t current_state;
    std::uint32_t controls_accepted;
    std::uint32_t win32_exit_code;
};
static_assert(sizeof(ServiceStateRecord) == 16);
#pragma pack(pop)

// Used as a template argument, so three calls with the same fields get distinct argument types and
// the decoder can apply different rules to each.
enum class ServiceCall { open_manager, open_service, control_service };
template <ServiceCall call>
struct ServiceArguments {
    std::uint32_t handle = 0;
    std::uint32_t value = 0;
    std::string name;
};
struct CreateServiceArguments {
    std::uint32_t manager = 0;
    std::uint32_t desired_access = 0;
    ServiceConfig config;
};

template <ServiceCall call>
void put(wire::Writer &out, const ServiceArguments<call> &a);
template <ServiceCall call>
wire::Fault take(wire::Reader &in, ServiceArguments<call> &a);
void put(wire::Writer &out, const CreateServiceArguments &a);
wire::Fault take(wire::Reader &in, CreateServiceArguments &a);

} // namespace host::services

namespace host {

// Declared in host, beside ServiceState, so that argument-dependent lookup finds them from
// template code in other namespaces.
void put(wire::Writer &out, const ServiceState &state);
wire::Fault take(wire::Reader &in, ServiceState &state);

} // namespace host

namespace host::services {

using wire::HandleRecord;
using wire::Nothing;

// Each row gives a call's name, its argument type and its reply type. The codec, the client proxy
// and the server routes all expand this one list, which keeps both ends in step; a new row also
// needs a Stub method to serve it.
#define KORV_SERVICE_CALLS(CALL)                                                                               \
    CALL(open_manager, ServiceArguments<ServiceCall::open_manager>, HandleRecord, socket)                    \
    CALL(create_service, CreateServiceArguments, HandleRecord, socket)                                       \
    CALL(open_service, ServiceArguments<ServiceCall::open_service>, HandleRecord, socket)                    \
    CALL(start_service, HandleRecord, ServiceState, socket)                                                  \
    CALL(control_service, ServiceArguments<ServiceCall::control_service>, ServiceState, socket)              \
    CALL(query_status, HandleRecord, ServiceState, socket)                                                   \
    CALL(delete_service, HandleRecord, Nothing, socket)                                                      \
    CALL(close_handle, HandleRecord, Nothing, socket)

KORV_WIRE_DECLARE_CALLS(KORV_SERVICE_CALLS)

} // namespace host::services
