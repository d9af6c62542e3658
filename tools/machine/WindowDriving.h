// `machine ui controls|click|type|key|choose|menu|snapshot WINDOW ...`: a tool's requests to a
// window of the session, handed by the station to the process that owns it. The window is named
// by its handle as `ui windows` prints it, or by its title.
#pragma once

#include "host/windows/RemoteWindowStation.h"

#include <iosfwd>
#include <string>
#include <vector>

namespace tools {

// Whether `verb` is one of these requests.
bool is_drive_verb(const std::string &verb);
// The usage lines of the requests.
extern const char *const drive_usage;
// Performs `operands` (the verb first) and prints what the program answered; the exit status.
int drive_window(host::RemoteWindowStation &station, const std::vector<std::string> &operands, std::ostream &out,
                 std::ostream &errors);

} // namespace tools
