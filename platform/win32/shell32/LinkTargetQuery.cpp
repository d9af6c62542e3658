/*
 * Gathers what a link records about its target: the path, the volume it is on and the file's find
 * data. Each query fills only its own fields, so a target that cannot be found still gives a
 * result.
 */
#include "win32/shell32/ShellLink.h"

#include <windows.h>

namespace win32::shell {
namespace {

constexpr size_t drive_root_length = 3; // "C:\"

void take_find_data(const std::string &path, LinkTarget &target)
{
    // A pattern would find some other file; a link to one records no find data.
    if (path.find_first_of("*?") != std::string::npos)
        return;
    WIN32_FIND_DATAA found{};
    HANDLE search = FindFirstFileA(path.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return;
    FindClose(search);
    target.attributes = found.dwFileAttributes;
    target.creation_time = found.ftCreationTime;
    target.access_time = found.ftLastAccessTime;
    target.write_time = found.ftLastWriteTime;
    target.file_size = found.nFileSizeLow;
}

LinkVolume volume_of(const std::string &path)
{
    // "C:\Folder\a.txt" gives "C:\", the root form with its backslash that the volume calls
    // expect.
    std::string root = path.substr(0, drive_root_length);
    LinkVolume volume;
    volume.drive_type = GetDriveTypeA(root.c_str());
    char label[MAX_PATH + 1] = {};
    DWORD serial = 0;
    // On failure the serial number and label keep their defaults, while the drive type stays.
    if (GetVolumeInformationA(root.c_str(), label, sizeof(label), &serial, nullptr, nullptr, nullptr, 0)) {
        volume.serial_number = serial;
        volume.label = label;
    }
    return volume;
}

} // namespace

LinkTarget query_link_target(const std::string &path)
{
    LinkTarget target;
    target.path = path;
    target.volume = volume_of(path);
    take_find_data(path, target);
    return target;
}

} // namespace win32::shell
