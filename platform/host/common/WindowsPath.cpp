/*
 * Maps a Windows path to a Linux path by finding the drive's folder and then walking the rest one
 * name at a time, matching each against what is on disk. linux_path_of works on names alone and
 * leaves links unresolved; linux_path_inside_drive builds on it, follows the links and checks
 * where they end. Neither requires the file to exist.
 */
#include "host/common/WindowsPath.h"

#include <algorithm>
#include <cctype>

namespace host {
namespace {

namespace fs = std::filesystem;

bool same_name(const std::string &a, const std::string &b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
               return std::tolower(x) == std::tolower(y);
           });
}

// The entry of `folder` whose name matches `name` without case, else `name` as it is.
fs::path child(const fs::path &folder, const std::string &name)
{
    std::error_code error;
    // The exact spelling wins, so in a folder holding both Data and data each stays reachable; the
    // scan is for names that differ in case.
    if (fs::exists(folder / name, error))
        return folder / name;
    for (const auto &entry : fs::directory_iterator(folder, error))
        if (same_name(entry.path().filename().string(), name))
            return entry.path();
    return folder / name;
}

} // namespace

// Looks at the letter and colon only, so "C:" passes here while linux_path_of turns it down for
// lack of a separator.
bool on_folder_drive(const MachineConfig &config, const std::string &windows_path)
{
    if (windows_path.size() < 2 || windows_path[1] != ':')
        return false;
    // Only the path's letter is raised to upper case, so the configured letters must already be
    // upper case to match.
    char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(windows_path[0])));
    return std::any_of(config.drives.begin(), config.drives.end(),
                       [&](const DriveConfig &drive) { return drive.letter == letter; });
}

std::optional<fs::path> linux_path_of(const MachineLayout &layout, const host::MachineConfig &config,
                                      const std::string &windows_path)
{
    if (windows_path.size() < 3 || windows_path[1] != ':' || (windows_path[2] != '\\' && windows_path[2] != '/'))
        return std::nullopt;
    char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(windows_path[0])));
    auto drive = std::find_if(config.drives.begin(), config.drives.end(),
                              [&](const DriveConfig &d) { return d.letter == letter; });
    if (drive == config.drives.end())
        return std::nullopt;
    fs::path path = layout.root / drive->folder;
    std::string rest = windows_path.substr(3);
    size_t start = 0;
    while (start < rest.size()) {
        size_t end = rest.find_first_of("\\/", start);
        if (end == std::string::npos)
            end = rest.size();
        std::string part = rest.substr(start, end - start);
        // Refused rather than resolved, so the walk can never climb above the drive's folder by
        // name.
        if (part == "..")
            return std::nullopt;
        // Doubled separators and "." add nothing: C:\a\\.\b walks a, then b.
        if (!part.empty() && part != ".")
            path = child(path, part);
        start = end + 1;
    }
    return path;
}

std::optional<fs::path> linux_path_inside_drive(const MachineLayout &layout, const MachineConfig &config,
                                                const std::string &windows_path)
{
    auto path = linux_path_of(layout, config, windows_path);
    if (!path)
        return std::nullopt;
    char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(windows_path[0])));
    // This finds the same drive again; linux_path_of has already failed if there is none.
    auto drive = std::find_if(config.drives.begin(), config.drives.end(),
                              [&](const DriveConfig &d) { return d.letter == letter; });
    std::error_code error;
    // weakly_canonical resolves the part that exists and keeps the remaining names, so a file yet
    // to be created still gets a path.
    fs::path folder = fs::weakly_canonical(layout.root / drive->folder, error);
    fs::path real = fs::weakly_canonical(*path, error);
    if (error)
        return std::nullopt;
    // The comparison goes name by name, not by characters: with the folder /m/C, the path /m/C2/x
    // stops at C against C2 and is refused, though the text /m/C is a prefix of it. The drive's
    // folder itself passes.
    auto [in_folder, in_real] = std::mismatch(folder.begin(), folder.end(), real.begin(), real.end());
    if (in_folder != folder.end())
        return std::nullopt;
    return real;
}

} // namespace host
