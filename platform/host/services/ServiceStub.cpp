/*
 * Serves the service calls that arrive from clients by passing them to services_. The handles that
 * services_ returns are filed in the caller's own table, and the client gets the table's number
 * instead. Later calls turn that number back into the service manager's handle first, and answer
 * ERROR_INVALID_HANDLE when the caller has no such entry.
 */
#include "host/services/ServiceStub.h"

#include <winerror.h>

namespace host::services {

using server::Caller;
using wire::Out;

KORV_SERVER_ROUTES(Stub, KORV_SERVICE_CALLS)

DWORD Stub::give_handle(Caller &caller, const WinResult<ServiceHandle> &opened, Out<HandleRecord> &reply)
{
    // A failed open files nothing and leaves the reply unset; the error travels as the call's
    // status.
    if (!opened)
        return opened.error();
    reply.give({caller.handles.insert(endpoint, opened.value())});
    return ERROR_SUCCESS;
}

DWORD Stub::open_manager(Caller &caller, const ServiceArguments<ServiceCall::open_manager> &arguments,
                         Out<HandleRecord> &reply)
{
    return give_handle(caller, services_.open_manager(arguments.value), reply);
}

DWORD Stub::create_service(Caller &caller, const CreateServiceArguments &arguments, Out<HandleRecord> &reply)
{
    // Manager and service handles are filed under the same endpoint, so this lookup does not tell
    // them apart; ServiceManager refuses a service handle used as a manager.
    auto manager = target(caller, arguments.manager);
    if (!manager)
        return ERROR_INVALID_HANDLE;
    return give_handle(caller, services_.create_service(*manager, arguments.config, arguments.desired_access), reply);
}

DWORD Stub::open_service(Caller &caller, const ServiceArguments<ServiceCall::open_service> &arguments,
                         Out<HandleRecord> &reply)
{
    auto manager = target(caller, arguments.handle);
    if (!manager)
        return ERROR_INVALID_HANDLE;
    // For this call the request's value field holds the desired access.
    return give_handle(caller, services_.open_service(*manager, arguments.name, arguments.value), reply);
}

DWORD Stub::start_service(Caller &caller, const HandleRecord &arguments, Out<ServiceState> &reply)
{
    auto service = target(caller, arguments.handle);
    // The whole result goes to reply.give, which yields the status to return.
    return service ? reply.give(services_.start_service(*service)) : ERROR_INVALID_HANDLE;
}

DWORD Stub::control_service(Caller &caller, const ServiceArguments<ServiceCall::control_service> &arguments,
                            Out<ServiceState> &reply)
{
    auto service = target(caller, arguments.handle);
    return service ? reply.give(services_.control_service(*service, arguments.value)) : ERROR_INVALID_HANDLE;
}

DWORD Stub::query_status(Caller &caller, const HandleRecord &arguments, Out<ServiceState> &reply)
{
    auto service = target(caller, arguments.handle);
    return service ? reply.give(services_.query_status(*service)) : ERROR_INVALID_HANDLE;
}

DWORD Stub::delete_service(Caller &caller, const HandleRecord &arguments, Out<Nothing> &)
{
    auto service = target(caller, arguments.handle);
    return service ? services_.delete_service(*service) : ERROR_INVALID_HANDLE;
}

DWORD Stub::close_handle(Caller &caller, const HandleRecord &arguments, Out<Nothing> &)
{
    // The endpoint has to be the one give_handle filed the handle under. The stored value is cast
    // back to ServiceHandle before the service manager closes its own side.
    auto service = caller.handles.take(arguments.handle, endpoint);
    return service ? services_.close_handle(static_cast<ServiceHandle>(*service)) : ERROR_INVALID_HANDLE;
}

} // namespace host::services
