// A command line as Windows writes one: the module path first, in quotes when it has a blank,
// then each argument, quoted when it is empty or has blanks or quotes in it.
#pragma once

#include <string>
#include <vector>

namespace host {

std::string windows_command_line(const std::string &module, const std::vector<std::string> &arguments);

// The arguments of a Windows command line's argument part, as the C runtime splits them: blanks
// part them, quotes group, 2n backslashes before a quote are n backslashes and the quote works,
// 2n+1 are n and a quote taken as it is; other backslashes are themselves.
std::vector<std::string> split_windows_arguments(const std::string &text);

} // namespace host
