// `machine ui tray`: the session's notification-area icons listed, and one of them clicked as a
// person clicks it.
#pragma once

#include "host/windows/RemoteWindowStation.h"

#include <iosfwd>
#include <string>
#include <vector>

namespace tools {

// One line an icon: its window, its id, its process, whether it has an icon and its tip.
std::string describe_tray(const std::vector<host::TrayIcon> &icons);
// `tray` lists; `tray click|dblclick|rclick ID [WINDOW]` acts on the icon of that id (of that
// window, given as the listing shows it, when two windows use the id). The exit status.
int run_tray_command(host::RemoteWindowStation &station, const std::vector<std::string> &operands);

} // namespace tools
