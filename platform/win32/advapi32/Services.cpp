// The service control manager calls: thin translations onto the machine's service manager.
#include "win32/KernelPort.h"

#include <windows.h>

#include <cstring>

using namespace win32;

namespace {

// The one database name accepted besides null. The comparison is by strcmp, so case matters.
constexpr const char *active_database = "ServicesActive";

// Handles are the service manager's own numbers widened to pointer size. They point at nothing and
// must only be passed back through as_service_handle.
SC_HANDLE as_sc_handle(host::ServiceHandle handle)
{
    return reinterpret_cast<SC_HANDLE>(static_cast<ULONG_PTR>(handle));
}

host::ServiceHandle as_service_handle(SC_HANDLE handle)
{
    auto value = reinterpret_cast<ULONG_PTR>(handle);
    // A value too wide for a service handle becomes 0 instead of being cut down. Cutting
    // 0x100000005 to 32 bits would give 5, which may be someone's open handle.
    return value > UINT32_MAX ? 0 : static_cast<host::ServiceHandle>(value);
}

// The port stays alive for the call even if another thread replaces it meanwhile.
std::shared_ptr<KernelPort> port_or_fail()
{
    // Callers need only test the result: the last error is already set when there is no port.
    auto port = kernel_port();
    if (!port)
        SetLastError(ERROR_NOT_READY);
    return port;
}

// Turns a result into the Windows convention: a handle, or null with the error as last error.
SC_HANDLE give_handle(const host::WinResult<host::ServiceHandle> &opened)
{
    if (!opened) {
        SetLastError(opened.error());
        return nullptr;
    }
    return as_sc_handle(opened.value());
}

// A null out is allowed, for calls that have no status to give back. On failure out is not
// written.
BOOL give_status(const host::WinResult<host::ServiceState> &state, LPSERVICE_STATUS out)
{
    if (!state) {
        SetLastError(state.error());
        return FALSE;
    }
    if (out) {
        // The fields not set below, the service-specific exit code, checkpoint and wait hint, read
        // as zero and not as the caller's old memory.
        std::memset(out, 0, sizeof(*out));
        out->dwServiceType = state.value().service_type;
        out->dwCurrentState = state.value().current_state;
        out->dwControlsAccepted = state.value().controls_accepted;
        out->dwWin32ExitCode = state.value().win32_exit_code;
    }
    return TRUE;
}

// For manager calls that answer with a bare error code. Success leaves the last error as it was.
BOOL give_error(DWORD error)
{
    if (error == ERROR_SUCCESS)
        return TRUE;
    SetLastError(error);
    return FALSE;
}

bool is_this_machine(LPCSTR machine)
{
    // Null and "" both mean the local machine. A name is refused even if it happens to be this
    // machine's own.
    return machine == nullptr || *machine == '\0';
}

} // namespace

SC_HANDLE WINAPI OpenSCManagerA(LPCSTR lpMachineName, LPCSTR lpDatabaseName, DWORD dwDesiredAccess)
{
    // Arguments are judged before the port is fetched, so a bad one gets its own error even while
    // no port is there.
    if (!is_this_machine(lpMachineName)) {
        SetLastError(RPC_S_SERVER_UNAVAILABLE);
        return nullptr;
    }
    if (lpDatabaseName && std::strcmp(lpDatabaseName, active_database) != 0) {
        SetLastError(ERROR_DATABASE_DOES_NOT_EXIST);
        return nullptr;
    }
    auto port = port_or_fail();
    return port ? give_handle(port->services().open_manager(dwDesiredAccess)) : nullptr;
}

SC_HANDLE WINAPI CreateServiceA(SC_HANDLE hSCManager, LPCSTR lpServiceName, LPCSTR lpDisplayName,
                                DWORD dwDesiredAccess, DWORD dwServiceType, DWORD dwStartType, DWORD dwErrorControl,
                                LPCSTR lpBinaryPathName, LPCSTR, LPDWORD, LPCSTR, LPCSTR, LPCSTR)
{
    // The name and the path are both required, and the name is reported first when both are null.
    // The parameters left unnamed in the signature are not used, and nothing is written through
    // the LPDWORD.
    if (lpServiceName == nullptr) {
        SetLastError(ERROR_INVALID_NAME);
        return nullptr;
    }
    if (lpBinaryPathName == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto port = port_or_fail();
    if (!port)
        return nullptr;
    // The display name may be left out; it then goes to the manager as an empty string.
    host::ServiceConfig config{lpServiceName, lpDisplayName ? lpDisplayName : "", dwServiceType, dwStartType,
                               dwErrorControl, lpBinaryPathName};
    return give_handle(port->services().create_service(as_service_handle(hSCManager), config, dwDesiredAccess));
}

SC_HANDLE WINAPI OpenServiceA(SC_HANDLE hSCManager, LPCSTR lpServiceName, DWORD dwDesiredAccess)
{
    if (lpServiceName == nullptr) {
        SetLastError(ERROR_INVALID_NAME);
        return nullptr;
    }
    auto port = port_or_fail();
    return port ? give_handle(
                      port->services().open_service(as_service_handle(hSCManager), lpServiceName, dwDesiredAccess))
                : nullptr;
}

// A driver takes no arguments; what a caller passes is ignored, as Windows does for drivers.
BOOL WINAPI StartServiceA(SC_HANDLE hService, DWORD, LPCSTR *)
{
    auto port = port_or_fail();
    // Starting has no status structure to fill, so give_status gets null and only passes on
    // success or the error.
    return port ? give_status(port->services().start_service(as_service_handle(hService)), nullptr) : FALSE;
}

BOOL WINAPI ControlService(SC_HANDLE hService, DWORD dwControl, LPSERVICE_STATUS lpServiceStatus)
{
    // The status written is the one the manager returns with the control's result, so no separate
    // query is needed.
    auto port = port_or_fail();
    return port ? give_status(port->services().control_service(as_service_handle(hService), dwControl),
                              lpServiceStatus)
                : FALSE;
}

BOOL WINAPI QueryServiceStatus(SC_HANDLE hService, LPSERVICE_STATUS lpServiceStatus)
{
    // give_status would accept null and report success, yet the status is all this call has to
    // deliver, so null is refused up front.
    if (lpServiceStatus == nullptr) {
        SetLastError(ERROR_INVALID_ADDRESS);
        return FALSE;
    }
    auto port = port_or_fail();
    return port ? give_status(port->services().query_status(as_service_handle(hService)), lpServiceStatus) : FALSE;
}

BOOL WINAPI DeleteService(SC_HANDLE hService)
{
    auto port = port_or_fail();
    return port ? give_error(port->services().delete_service(as_service_handle(hService))) : FALSE;
}

BOOL WINAPI CloseServiceHandle(SC_HANDLE hSCObject)
{
    // Manager and service handles both end here, as they share one type and one close call.
    auto port = port_or_fail();
    return port ? give_error(port->services().close_handle(as_service_handle(hSCObject))) : FALSE;
}
