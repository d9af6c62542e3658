/*
 * Turns service requests and states into bytes and back. Each message is a fixed-size packed
 * record, followed in requests that carry text by the raw bytes of each string, whose lengths
 * stand in the record. Decoding reads the record first, checks its lengths and fields, and only
 * then reads the text, so a bad length is refused before it is used. Every take has to read in
 * exactly the order its put wrote.
 */
#include "host/services/ServiceCalls.h"

namespace host {

void put(wire::Writer &out, const ServiceState &state)
{
    out.put(services::ServiceStateRecord{state.service_type, state.current_state, state.controls_accepted,
                                         state.win32_exit_code});
}

// The state is assigned only after the whole record has been read, so a truncated message leaves
// it as it was.
wire::Fault take(wire::Reader &in, ServiceState &state)
{
    services::ServiceStateRecord record{};
    if (!in.take(record))
        return wire::DecodeError::truncated;
    state = {record.service_type, record.current_state, record.controls_accepted, record.win32_exit_code};
    return {};
}

} // namespace host

namespace host::services {

using wire::DecodeError;
using wire::Fault;

template <ServiceCall call>
void put(wire::Writer &out, const ServiceArguments<call> &a)
{
    out.put(ServiceRequestRecord{a.handle, a.value, wire::byte_size(a.name)});
    out.put_text(a.name);
}

template <ServiceCall call>
Fault take(wire::Reader &in, ServiceArguments<call> &a)
{
    ServiceRequestRecord record{};
    if (!in.take(record))
        return DecodeError::truncated;
    // A name has to be present exactly when the call needs one. For control_service with
    // name_bytes 3 the test is false != true, and for open_service with name_bytes 0 it is true !=
    // false; both give bad_field.
    bool name_needed = call == ServiceCall::open_service;
    if (record.name_bytes > wire::max_name_bytes || name_needed != (record.name_bytes != 0) ||
        (call == ServiceCall::open_manager && record.handle != 0))
        return DecodeError::bad_field;
    // The arguments are filled before the text is read, so after a fault they may be half set and
    // must not be used.
    a.handle = record.handle;
    a.value = record.value;
    if (!in.take_text(a.name, record.name_bytes, wire::max_name_bytes))
        return in.text_fault();
    return {};
}

// The template bodies are visible only in this source file, so each call needs its pair
// instantiated here. A new ServiceCall value without one would fail to link.
template void put(wire::Writer &, const ServiceArguments<ServiceCall::open_manager> &);
template Fault take(wire::Reader &, ServiceArguments<ServiceCall::open_manager> &);
template void put(wire::Writer &, const ServiceArguments<ServiceCall::open_service> &);
template Fault take(wire::Reader &, ServiceArguments<ServiceCall::open_service> &);
template void put(wire::Writer &, const ServiceArguments<ServiceCall::control_service> &);
template Fault take(wire::Reader &, ServiceArguments<ServiceCall::control_service> &);

void put(wire::Writer &out, const CreateServiceArguments &a)
{
    const ServiceConfig &c = a.config;
    out.put(CreateServiceRecord{a.manager, a.desired_access, c.service_type, c.start_type, c.error_control,
                                wire::byte_size(c.name), wire::byte_size(c.display_name),
                                wire::byte_size(c.binary_path)});
    out.put_text(c.name);
    out.put_text(c.display_name);
    out.put_text(c.binary_path);
}

Fault take(wire::Reader &in, CreateServiceArguments &a)
{
    CreateServiceRecord record{};
    if (!in.take(record))
        return DecodeError::truncated;
    // The display name alone may be empty; ServiceManager then shows the service name in its
    // place. An empty name or binary path is refused here.
    if (record.name_bytes == 0 || record.name_bytes > wire::max_name_bytes ||
        record.display_name_bytes > wire::max_name_bytes || record.binary_path_bytes == 0 ||
        record.binary_path_bytes > wire::max_path_bytes)
        return DecodeError::bad_field;
    a.manager = record.manager;
    a.desired_access = record.desired_access;
    a.config.service_type = record.service_type;
    a.config.start_type = record.start_type;
    a.config.error_control = record.error_control;
    // The texts are read in the order put wrote them, and the chain stops at the first failure, so
    // text_fault is asked right after the read that failed.
    if (!in.take_text(a.config.name, record.name_bytes, wire::max_name_bytes) ||
        !in.take_text(a.config.display_name, record.display_name_bytes, wire::max_name_bytes) ||
        !in.take_text(a.config.binary_path, record.binary_path_bytes, wire::max_path_bytes))
        return in.text_fault();
    return {};
}

KORV_WIRE_DEFINE_CODEC(KORV_SERVICE_CALLS)

} // namespace host::services
