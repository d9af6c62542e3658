// A command line as Windows writes one: the module path first, in quotes when it has a blank,
// then each argument, quoted when it is empty or has blanks or quotes in it.
#pragma once

#include <string>
#include <vector>

namespace host {

std::string windows_command_line(const std::string &module, const std::vector<std::string> &arguments);

} // namespace host
