// The system's view of the registry: the same keys, with the rights of the system whatever the
// user's, for the host's own work (plug and play keeping its keys) on the user's behalf.
#include "host/registry/Registry.h"

namespace host {
namespace {

// Set while a call of the system's view runs on this thread.
thread_local bool acting_as_system = false;

class SystemScope {
public:
    SystemScope() : outer_(acting_as_system) { acting_as_system = true; }
    ~SystemScope() { acting_as_system = outer_; }
    SystemScope(const SystemScope &) = delete;
    SystemScope &operator=(const SystemScope &) = delete;

private:
    bool outer_;
};

} // namespace

bool Registry::may_change(Hive hive) const
{
    return administrator_ || acting_as_system || hive == Hive::user;
}

WinResult<RegistryHandle> Registry::SystemView::open_key(RegistryHandle parent, std::string_view path, DWORD access)
{
    SystemScope scope;
    return registry_.open_key(parent, path, access);
}

WinResult<CreatedKey> Registry::SystemView::create_key(RegistryHandle parent, std::string_view path, DWORD options,
                                                       DWORD access)
{
    SystemScope scope;
    return registry_.create_key(parent, path, options, access);
}

WinResult<RegistryValue> Registry::SystemView::query_value(RegistryHandle key, std::string_view name)
{
    SystemScope scope;
    return registry_.query_value(key, name);
}

DWORD Registry::SystemView::set_value(RegistryHandle key, std::string_view name, DWORD type,
                                      std::span<const std::byte> data)
{
    SystemScope scope;
    return registry_.set_value(key, name, type, data);
}

DWORD Registry::SystemView::delete_value(RegistryHandle key, std::string_view name)
{
    SystemScope scope;
    return registry_.delete_value(key, name);
}

DWORD Registry::SystemView::delete_key(RegistryHandle parent, std::string_view path)
{
    SystemScope scope;
    return registry_.delete_key(parent, path);
}

WinResult<SubkeyEntry> Registry::SystemView::enum_key(RegistryHandle key, DWORD index)
{
    SystemScope scope;
    return registry_.enum_key(key, index);
}

WinResult<NamedValue> Registry::SystemView::enum_value(RegistryHandle key, DWORD index)
{
    SystemScope scope;
    return registry_.enum_value(key, index);
}

DWORD Registry::SystemView::close_key(RegistryHandle key)
{
    SystemScope scope;
    return registry_.close_key(key);
}

} // namespace host
