/*
 * Formats each window as one line of text, its handle as 16 zero-padded hex digits, the form in
 * which window operands are read back; an empty list gives an empty string.
 */
#include "machine/WindowListing.h"

#include <cstdio>

namespace tools {

std::string describe_windows(const std::vector<host::StationWindow> &windows)
{
    std::string text;
    for (const host::StationWindow &window : windows) {
        char handle[32];
        std::snprintf(handle, sizeof(handle), "%016llx", static_cast<unsigned long long>(window.window));
        text += std::string(handle) + " process " + std::to_string(window.process) + " class " + window.class_name +
                " title \"" + window.title + "\"" + (window.visible ? " visible" : " hidden") + "\n";
    }
    return text;
}

} // namespace tools
