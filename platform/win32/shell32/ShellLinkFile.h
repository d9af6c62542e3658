// A shell link (.lnk) file: the header, the link information with the target's local path and
// volume, and the counted strings, in the published shell link binary format. Strings are kept
// as the programs see them, in the machine's ANSI code page (UTF-8), and written as UTF-16.
#pragma once

#include <windef.h>

#include <optional>
#include <span>
#include <string>
#include <vector>

namespace win32::shell {

// The volume a target lives on, as the link remembers it.
struct LinkVolume {
    DWORD drive_type = 0;
    DWORD serial_number = 0;
    std::string label;
};

// What the link remembers of its target when it was set: the target's find data.
struct LinkTarget {
    std::string path; // "C:\Program Files\Korvana\Korvana.exe"; empty for none
    LinkVolume volume;
    DWORD attributes = 0;
    FILETIME creation_time{};
    FILETIME access_time{};
    FILETIME write_time{};
    DWORD file_size = 0;
};

struct ShellLinkData {
    LinkTarget target;
    std::string description;
    std::string working_directory;
    std::string arguments;
    std::string icon_location;
    int icon_index = 0;
    DWORD show_command = 1; // SW_SHOWNORMAL
    WORD hot_key = 0;
};

std::vector<BYTE> encode_shell_link(const ShellLinkData &link);
// Takes any bytes: a file that is not a whole, consistent shell link gives nothing, and no
// offset in it is followed past its end.
std::optional<ShellLinkData> decode_shell_link(std::span<const BYTE> file);

// The texts a link can hold: its counts are 16 bits wide.
bool fits_link_string(const std::string &text);

} // namespace win32::shell
