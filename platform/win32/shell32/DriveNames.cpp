#include "win32/shell32/DriveNames.h"

#include <windows.h>

#include <string_view>

namespace win32::shell {
namespace {

std::string_view kind_of(UINT type)
{
    switch (type) {
    case DRIVE_REMOVABLE:
        return "Removable Disk";
    case DRIVE_CDROM:
        return "CD Drive";
    case DRIVE_REMOTE:
        return "Network Drive";
    case DRIVE_RAMDISK:
        return "RAM Disk";
    default:
        return "Local Disk";
    }
}

std::string volume_label(const std::string &root)
{
    char label[MAX_PATH + 1] = {};
    if (!GetVolumeInformationA(root.c_str(), label, sizeof label, nullptr, nullptr, nullptr, nullptr, 0))
        return {};
    return label;
}

} // namespace

std::string drive_kind_name(UINT type)
{
    return std::string(kind_of(type));
}

std::string drive_root(char letter)
{
    return std::string(1, letter) + ":\\";
}

std::string drive_display_name(char letter)
{
    std::string root = drive_root(letter);
    std::string label = volume_label(root);
    std::string shown = label.empty() ? drive_kind_name(GetDriveTypeA(root.c_str())) : label;
    return shown + " (" + std::string(1, letter) + ":)";
}

// Every drive is a folder of the file system that holds folders; one whose medium can go says
// so, and a CD can be neither renamed nor dropped on.
SFGAOF drive_attributes(char letter)
{
    SFGAOF attributes = SFGAO_CANLINK | SFGAO_HASPROPSHEET | SFGAO_STORAGEANCESTOR | SFGAO_FILESYSANCESTOR |
                        SFGAO_FOLDER | SFGAO_FILESYSTEM | SFGAO_HASSUBFOLDER;
    UINT type = GetDriveTypeA(drive_root(letter).c_str());
    if (type == DRIVE_REMOVABLE || type == DRIVE_CDROM)
        attributes |= SFGAO_REMOVABLE;
    if (type != DRIVE_CDROM)
        attributes |= SFGAO_CANRENAME | SFGAO_DROPTARGET;
    return attributes;
}

} // namespace win32::shell
