// `machine logon`: the programs a Windows log-on starts for its user, each command line of
// HKLM's and then HKCU's Software\Microsoft\Windows\CurrentVersion\Run key in the order its
// values were made.
#pragma once

#include "host/common/MachineConfig.h"
#include "host/registry/RegistryControl.h"

#include <functional>
#include <ostream>
#include <string>

namespace tools {

// The program and the argument part of a command line, read as CreateProcess reads one given
// without an application name: a quoted program ends at its closing quote; an unquoted one at
// the first blank before which the text names a file, else at the first blank. A program name
// without an extension gets ".exe".
struct RunCommand {
    std::string module;
    std::string arguments;
};
RunCommand parse_run_command(const std::string &line, const std::function<bool(const std::string &)> &is_file);

// Starts every entry and says on `out` what it started, on `errors` what it could not; true when
// all of them started.
bool run_logon(host::RegistryControl &registry, const host::MachineLayout &layout, const host::MachineConfig &config,
               std::ostream &out, std::ostream &errors);

} // namespace tools
