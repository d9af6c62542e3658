// The machine's registry as a program sees it through the host.
#pragma once

#include "host/registry/RegistryProxy.h"

namespace host {

class RemoteRegistry : public RegistryControl {
public:
    explicit RemoteRegistry(client::Connection &connection) : proxy_(connection) {}

    WinResult<RegistryHandle> open_key(RegistryHandle parent, std::string_view path, DWORD access) override;
    WinResult<CreatedKey> create_key(RegistryHandle parent, std::string_view path, DWORD options,
                                     DWORD access) override;
    WinResult<RegistryValue> query_value(RegistryHandle key, std::string_view name) override;
    DWORD set_value(RegistryHandle key, std::string_view name, DWORD type, std::span<const std::byte> data) override;
    DWORD delete_value(RegistryHandle key, std::string_view name) override;
    DWORD delete_key(RegistryHandle parent, std::string_view path) override;
    WinResult<SubkeyEntry> enum_key(RegistryHandle key, DWORD index) override;
    WinResult<NamedValue> enum_value(RegistryHandle key, DWORD index) override;
    DWORD close_key(RegistryHandle key) override;

private:
    registry::Proxy proxy_;
};

} // namespace host
