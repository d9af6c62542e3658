// The session's top-level windows as `machine ui windows` and `machine logoff` print them: one
// line each, handle, process, class, title in quotes, and whether it is visible.
#pragma once

#include "host/windows/Station.h"

#include <string>
#include <vector>

namespace tools {

std::string describe_windows(const std::vector<host::StationWindow> &windows);

} // namespace tools
