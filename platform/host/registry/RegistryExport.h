// A listing of registry keys in the form of a REGEDIT4 file: each key as [HKEY_...\path], then its
// values ("name"=..., @ for the default value), its subkeys after it.
#pragma once

#include "host/registry/RegistryControl.h"

#include <string>
#include <string_view>

namespace host {

// The key `spec` names ("HKCU", "HKEY_LOCAL_MACHINE\Software", "hkcr\.qvd") and everything
// below it; an empty `spec` lists HKEY_LOCAL_MACHINE and HKEY_CURRENT_USER.
WinResult<std::string> export_registry(RegistryControl &registry, std::string_view spec);

} // namespace host
