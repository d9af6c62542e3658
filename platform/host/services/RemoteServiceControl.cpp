/*
 * Forwards each service control operation through a proxy over the given connection, then turns
 * the answer into a WinResult, or into a plain error code for the two calls that return only a
 * DWORD, with handles passed on unchanged and no service state kept on this side.
 */
#include "host/services/RemoteServiceControl.h"

#include "host/client/WinAnswers.h"

namespace host {

using client::error_of;
using client::win_handle_of;
using client::win_reply_of;

WinResult<ServiceHandle> RemoteServiceControl::open_manager(DWORD desired_access)
{
    // The handle has to be 0: decoding refuses an open_manager request that carries any other.
    return win_handle_of(proxy_.open_manager({0, desired_access, {}}));
}

WinResult<ServiceHandle> RemoteServiceControl::create_service(ServiceHandle manager, const ServiceConfig &config,
                                                              DWORD desired_access)
{
    return win_handle_of(proxy_.create_service({manager, desired_access, config}));
}

WinResult<ServiceHandle> RemoteServiceControl::open_service(ServiceHandle manager, std::string_view name,
                                                            DWORD desired_access)
{
    return win_handle_of(proxy_.open_service({manager, desired_access, std::string(name)}));
}

WinResult<ServiceState> RemoteServiceControl::start_service(ServiceHandle service)
{
    return win_reply_of(proxy_.start_service({service}));
}

WinResult<ServiceState> RemoteServiceControl::control_service(ServiceHandle service, DWORD control)
{
    // The name stays empty because decoding accepts a name for open_service alone and answers
    // bad_field for one sent here.
    return win_reply_of(proxy_.control_service({service, control, {}}));
}

WinResult<ServiceState> RemoteServiceControl::query_status(ServiceHandle service)
{
    return win_reply_of(proxy_.query_status({service}));
}

DWORD RemoteServiceControl::delete_service(ServiceHandle service)
{
    return error_of(proxy_.delete_service({service}));
}

DWORD RemoteServiceControl::close_handle(ServiceHandle handle)
{
    return error_of(proxy_.close_handle({handle}));
}

} // namespace host
