/*
 * Keeps the driver services in memory and starts or stops them by loading and unloading drivers in
 * the kernel. A client opens a manager handle, uses it to create or open a service, and passes the
 * resulting service handle to the other calls. Rights are settled when a handle is opened and
 * stored with it; later calls test only those stored rights. Two maps, one of services and one of
 * handles, are tied together by the service key and a count of open handles, and lock_ guards
 * both. Deleting only marks a service: its entry goes when a handle is closed and it is stopped
 * with no handles left.
 */
#include "host/services/ServiceManager.h"

#include "host/common/StatusMapping.h"
#include "host/common/Utf16.h"

#include <winerror.h>
#include <winsvc.h>

#include <algorithm>
#include <cctype>

namespace host {
namespace {

// What a user who is not an administrator may still be granted.
constexpr DWORD manager_rights_for_everyone =
    SC_MANAGER_CONNECT | SC_MANAGER_ENUMERATE_SERVICE | SC_MANAGER_QUERY_LOCK_STATUS | READ_CONTROL;
// Starting, stopping, reconfiguring and deleting are absent, so open_service refuses an ordinary
// user who asks for any of them.
constexpr DWORD service_rights_for_everyone = SERVICE_QUERY_CONFIG | SERVICE_QUERY_STATUS |
                                              SERVICE_ENUMERATE_DEPENDENTS | SERVICE_INTERROGATE |
                                              SERVICE_USER_DEFINED_CONTROL | READ_CONTROL;
constexpr DWORD max_service_name = 256;

// Generic rights in a request stand for the object's specific ones.
DWORD map_generic(DWORD access, DWORD all_access, DWORD read, DWORD write, DWORD execute)
{
    // The generic bits are cleared first, so a stored mask holds none of them and can be compared
    // directly with specific rights. For a service, GENERIC_READ alone (0x80000000) becomes 0x8D:
    // query config 0x1, query status 0x4, enumerate dependents 0x8 and interrogate 0x80.
    DWORD mapped = access & ~(GENERIC_READ | GENERIC_WRITE | GENERIC_EXECUTE | GENERIC_ALL | MAXIMUM_ALLOWED);
    if (access & (GENERIC_ALL | MAXIMUM_ALLOWED))
        mapped |= all_access;
    if (access & GENERIC_READ)
        mapped |= read;
    if (access & GENERIC_WRITE)
        mapped |= write;
    if (access & GENERIC_EXECUTE)
        mapped |= execute;
    return mapped;
}

// With this mapping an ordinary user may open the manager with GENERIC_READ, but GENERIC_WRITE
// brings in SC_MANAGER_CREATE_SERVICE and is denied.
DWORD manager_rights(DWORD access)
{
    return map_generic(access, SC_MANAGER_ALL_ACCESS, SC_MANAGER_ENUMERATE_SERVICE | SC_MANAGER_QUERY_LOCK_STATUS,
                       SC_MANAGER_CREATE_SERVICE | SC_MANAGER_MODIFY_BOOT_CONFIG,
                       SC_MANAGER_CONNECT | SC_MANAGER_LOCK);
}

DWORD service_rights(DWORD access)
{
    return map_generic(access, SERVICE_ALL_ACCESS,
                       SERVICE_QUERY_CONFIG | SERVICE_QUERY_STATUS | SERVICE_INTERROGATE |
                           SERVICE_ENUMERATE_DEPENDENTS,
                       SERVICE_CHANGE_CONFIG,
                       SERVICE_START | SERVICE_STOP | SERVICE_PAUSE_CONTINUE | SERVICE_USER_DEFINED_CONTROL);
}

// Gives the map key under which names differing only in case meet: "KorvDrv" and "korvdrv" both
// become "KORVDRV". The lambda takes unsigned char because toupper is undefined for negative
// values, which bytes above 127 can be as plain char.
std::string key_of(std::string_view name)
{
    std::string key(name);
    std::transform(key.begin(), key.end(), key.begin(), [](unsigned char c) { return std::toupper(c); });
    return key;
}

bool valid_name(std::string_view name)
{
    return !name.empty() && name.size() <= max_service_name && name.find_first_of("/\\") == std::string_view::npos;
}

// "C:\dir\x.sys" is a DOS path the kernel finds under \??; a path that already starts at the root of
// the namespace ("\SystemRoot\...", "\??\...") goes as it is.
std::u16string nt_image_path(const std::string &binary_path)
{
    std::u16string path = utf16_of(binary_path);
    if (!path.empty() && path[0] == u'\\')
        return path;
    return u"\\??\\" + path;
}

} // namespace

// The kernel is held by reference and has to outlive the manager. The administrator flag is fixed
// for the manager's lifetime, which is why open_manager can read it before taking the lock.
ServiceManager::ServiceManager(KernelServices &kernel, bool administrator)
    : kernel_(kernel), administrator_(administrator)
{
}

// The caller holds lock_. A service handle's key has to be in services_ already, since at() throws
// otherwise; the count is raised before the handle, and the key with it, is moved into the map.
ServiceHandle ServiceManager::insert_handle(OpenHandle handle)
{
    ServiceHandle value = next_handle_++;
    if (!handle.service_key.empty())
        ++services_.at(handle.service_key).open_handles;
    handles_.emplace(value, std::move(handle));
    return value;
}

WinResult<ServiceHandle> ServiceManager::open_manager(DWORD desired_access)
{
    // Connecting is granted whatever was asked, so a request for 0 yields a handle holding
    // SC_MANAGER_CONNECT.
    DWORD rights = manager_rights(desired_access) | SC_MANAGER_CONNECT;
    if (!administrator_ && (rights & ~manager_rights_for_everyone))
        return platform::fail<DWORD>(ERROR_ACCESS_DENIED);
    std::lock_guard guard(lock_);
    return insert_handle({{}, rights});
}

WinResult<ServiceHandle> ServiceManager::create_service(ServiceHandle manager, const ServiceConfig &config,
                                                        DWORD desired_access)
{
    std::lock_guard guard(lock_);
    auto it = handles_.find(manager);
    // A nonempty key marks a service handle, which cannot stand in for a manager.
    if (it == handles_.end() || !it->second.service_key.empty())
        return platform::fail<DWORD>(ERROR_INVALID_HANDLE);
    // No separate administrator check is needed: open_manager gives this right to administrators
    // only.
    if (!(it->second.granted & SC_MANAGER_CREATE_SERVICE))
        return platform::fail<DWORD>(ERROR_ACCESS_DENIED);
    if (!valid_name(config.name))
        return platform::fail<DWORD>(ERROR_INVALID_NAME);
    // Only the two driver types are accepted, compared for equality, so a type combined with other
    // flags is refused. The start type and error control are unsigned and need just an upper
    // bound.
    bool driver = config.service_type == SERVICE_KERNEL_DRIVER || config.service_type == SERVICE_FILE_SYSTEM_DRIVER;
    if (!driver || config.start_type > SERVICE_DISABLED || config.error_control > SERVICE_ERROR_CRITICAL ||
        config.binary_path.empty())
        return platform::fail<DWORD>(ERROR_INVALID_PARAMETER);
    std::string key = key_of(config.name);
    // A service marked for deletion still holds its name until it is stopped and its last handle
    // is closed; the error tells the caller which case it met.
    if (auto existing = services_.find(key); existing != services_.end())
        return platform::fail<DWORD>(existing->second.marked_for_delete ? ERROR_SERVICE_MARKED_FOR_DELETE
                                                                         : ERROR_SERVICE_EXISTS);
    Service service;
    service.config = config;
    if (service.config.display_name.empty())
        service.config.display_name = config.name;
    services_.emplace(key, std::move(service));
    // The service has to be in the map before this call, which counts the creator's handle as its
    // first. The creator gets the rights it asked for without a further check.
    return insert_handle({key, service_rights(desired_access)});
}

WinResult<ServiceHandle> ServiceManager::open_service(ServiceHandle manager, std::string_view name,
                                                      DWORD desired_access)
{
    std::lock_guard guard(lock_);
    auto it = handles_.find(manager);
    if (it == handles_.end() || !it->second.service_key.empty())
        return platform::fail<DWORD>(ERROR_INVALID_HANDLE);
    if (!valid_name(name))
        return platform::fail<DWORD>(ERROR_INVALID_NAME);
    std::string key = key_of(name);
    // Existence is tested before rights, so an unknown name gives ERROR_SERVICE_DOES_NOT_EXIST to
    // any user. A service marked for deletion can still be opened, which leaves a way to stop one
    // that is running.
    if (!services_.count(key))
        return platform::fail<DWORD>(ERROR_SERVICE_DOES_NOT_EXIST);
    DWORD rights = service_rights(desired_access);
    if (!administrator_ && (rights & ~service_rights_for_everyone))
        return platform::fail<DWORD>(ERROR_ACCESS_DENIED);
    return insert_handle({key, rights});
}

// Called with lock_ held. The pointer leads into handles_ and is good only until that entry is
// erased or the lock is released.
WinResult<ServiceManager::OpenHandle *> ServiceManager::find_service_handle(ServiceHandle handle, DWORD needed)
{
    auto it = handles_.find(handle);
    if (it == handles_.end() || it->second.service_key.empty())
        return platform::fail<DWORD>(ERROR_INVALID_HANDLE);
    // Every needed bit has to be granted; a partial match is denied.
    if ((it->second.granted & needed) != needed)
        return platform::fail<DWORD>(ERROR_ACCESS_DENIED);
    return &it->second;
}

// Only two states are reported, with no pending ones in between, and stop is accepted only while
// running. The exit code keeps its default of 0.
ServiceState ServiceManager::state_of(const Service &service)
{
    ServiceState state;
    state.service_type = service.config.service_type;
    state.current_state = service.running ? SERVICE_RUNNING : SERVICE_STOPPED;
    state.controls_accepted = service.running ? SERVICE_ACCEPT_STOP : 0;
    return state;
}

WinResult<ServiceState> ServiceManager::start_service(ServiceHandle handle)
{
    // The lock is held through the driver load, so two starts cannot both find the service stopped
    // and load it twice. Other calls that need the lock wait meanwhile.
    std::lock_guard guard(lock_);
    auto open = find_service_handle(handle, SERVICE_START);
    if (!open)
        return platform::fail(open.error());
    Service &service = services_.at(open.value()->service_key);
    if (service.marked_for_delete)
        return platform::fail<DWORD>(ERROR_SERVICE_MARKED_FOR_DELETE);
    if (service.running)
        return platform::fail<DWORD>(ERROR_SERVICE_ALREADY_RUNNING);
    if (service.config.start_type == SERVICE_DISABLED)
        return platform::fail<DWORD>(ERROR_SERVICE_DISABLED);
    // The driver name uses the spelling given at creation, not the upper-cased key.
    // control_service builds the same string, and the two have to match for the unload to find the
    // driver.
    NTSTATUS status =
        kernel_.load_driver(u"\\Driver\\" + utf16_of(service.config.name), nt_image_path(service.config.binary_path));
    if (!NT_SUCCESS(status))
        return platform::fail(win32_error_of(status));
    // Set only after a successful load, so a failed start leaves the service stopped and free to
    // be tried again.
    service.running = true;
    return state_of(service);
}

WinResult<ServiceState> ServiceManager::control_service(ServiceHandle handle, DWORD control)
{
    std::lock_guard guard(lock_);
    DWORD needed = control == SERVICE_CONTROL_STOP ? SERVICE_STOP : SERVICE_INTERROGATE;
    // Other control codes are refused before the handle is looked up, so they give this error even
    // with a bad handle.
    if (control != SERVICE_CONTROL_STOP && control != SERVICE_CONTROL_INTERROGATE)
        return platform::fail<DWORD>(ERROR_INVALID_SERVICE_CONTROL);
    auto open = find_service_handle(handle, needed);
    if (!open)
        return platform::fail(open.error());
    std::string key = open.value()->service_key;
    Service &service = services_.at(key);
    if (!service.running)
        return platform::fail<DWORD>(ERROR_SERVICE_NOT_ACTIVE);
    if (control == SERVICE_CONTROL_STOP) {
        NTSTATUS status = kernel_.unload_driver(u"\\Driver\\" + utf16_of(service.config.name));
        // A driver without an unload routine cannot be stopped.
        if (status == STATUS_INVALID_DEVICE_REQUEST)
            return platform::fail<DWORD>(ERROR_INVALID_SERVICE_CONTROL);
        if (!NT_SUCCESS(status))
            return platform::fail(win32_error_of(status));
        // Reached only when the unload succeeded; after any failure the service still counts as
        // running. A service marked for deletion is not removed here, because the handle in use
        // still counts as open.
        service.running = false;
    }
    return state_of(service);
}

WinResult<ServiceState> ServiceManager::query_status(ServiceHandle handle)
{
    std::lock_guard guard(lock_);
    auto open = find_service_handle(handle, SERVICE_QUERY_STATUS);
    if (!open)
        return platform::fail(open.error());
    return state_of(services_.at(open.value()->service_key));
}

DWORD ServiceManager::delete_service(ServiceHandle handle)
{
    std::lock_guard guard(lock_);
    auto open = find_service_handle(handle, DELETE);
    if (!open)
        return open.error();
    Service &service = services_.at(open.value()->service_key);
    if (service.marked_for_delete)
        return ERROR_SERVICE_MARKED_FOR_DELETE;
    // Nothing is unloaded or erased yet: this handle is itself open, so removal waits at least
    // until it is closed. From now on start_service refuses the service.
    service.marked_for_delete = true;
    return ERROR_SUCCESS;
}

DWORD ServiceManager::close_handle(ServiceHandle handle)
{
    std::lock_guard guard(lock_);
    auto it = handles_.find(handle);
    if (it == handles_.end())
        return ERROR_INVALID_HANDLE;
    // The key is moved out first because erasing the entry destroys it. It is empty for a manager
    // handle, which has no count to lower.
    std::string key = std::move(it->second.service_key);
    handles_.erase(it);
    if (!key.empty()) {
        --services_.at(key).open_handles;
        // Has to follow the decrement, or the last handle would still be counted and a deleted
        // service would stay.
        forget_if_done(key);
    }
    return ERROR_SUCCESS;
}

// The caller holds lock_. A deleted service that is still running stays even with no handles,
// since its entry is the record that the driver is loaded and its name taken.
void ServiceManager::forget_if_done(const std::string &key)
{
    auto it = services_.find(key);
    if (it != services_.end() && it->second.marked_for_delete && !it->second.running && it->second.open_handles == 0)
        services_.erase(it);
}

} // namespace host
