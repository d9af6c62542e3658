#include "nt/fs/common/DirectoryPacking.h"
#include "nt/fs/common/VolumeInformation.h"
#include "nt/fs/hostfs/FileTimes.h"
#include "nt/fs/hostfs/HeldFolder.h"
#include "nt/fs/hostfs/HostNames.h"
#include "nt/fs/hostfs/HostVolume.h"
#include "nt/rtl/Upcase.h"
#include "nt/rtl/Utf8.h"

#include <algorithm>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/statvfs.h>

namespace nt::fs::hostfs {
namespace {

constexpr ULONG bytes_per_sector = 512;
constexpr ULONG sectors_per_cluster = 8;
constexpr LONG max_component_length = 255;
constexpr std::u16string_view file_system_name = u"NTFS";
constexpr ULONG file_system_attributes = FILE_CASE_PRESERVED_NAMES | FILE_UNICODE_ON_DISK;

// The listing of a directory as NTFS orders it: "." and ".." first below the root, then the
// names by their upcased form. The folder is read through the descriptor its open holds, and
// each name is turned into the form Windows sees and upcased once, not once for every comparison
// of the sort and again for every query that packs it.
std::vector<ListedName> listing_of(const HostVolume &volume, const OpenFile &open)
{
    std::vector<std::pair<std::u16string, ListedName>> keyed;
    HostDescriptor again(::openat(open.fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    DIR *listing = again ? ::fdopendir(again.get()) : nullptr;
    if (!listing)
        return {};
    again.release(); // the listing closes it
    while (dirent *entry = ::readdir(listing)) {
        std::string_view name(entry->d_name);
        if (name == "." || name == ".." || is_sidecar_name(name))
            continue;
        std::u16string shown = rtl::utf16_of(name);
        if (!wildcard_match(open.listing.pattern, shown))
            continue;
        std::u16string key = rtl::upcased(shown);
        keyed.emplace_back(std::move(key), ListedName{std::string(name), std::move(shown)});
    }
    ::closedir(listing);
    std::sort(keyed.begin(), keyed.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    std::vector<ListedName> names;
    names.reserve(keyed.size() + 2);
    if (open.node->path != volume.root)
        for (std::string_view relative : {".", ".."})
            if (wildcard_match(open.listing.pattern, rtl::utf16_of(relative)))
                names.push_back({std::string(relative), rtl::utf16_of(relative)});
    for (auto &[key, name] : keyed)
        names.push_back(std::move(name));
    return names;
}

// The folder one query packs the entries of: its descriptor and path, whether it lies inside the
// volume (looked at once for the query, not once for each of its names), and the path of the
// entry in hand, rebuilt in place so that no entry allocates one of its own.
struct PackedFolder {
    const HostVolume &volume;
    const OpenFile &open;
    bool inside;
    std::string entry_path;

    const std::string &path_of(const std::string &host_name)
    {
        const std::string &directory = open.node->path;
        entry_path.assign(directory);
        if (host_name == "..")
            entry_path.append("/..");
        else if (host_name != ".")
            entry_path.append("/").append(host_name);
        return entry_path;
    }
};

// Writes one entry at the given place; its size, or nothing when it does not fit. An entry
// deleted since the folder was read, a dangling link and a link out of the folder are passed
// over: what lies outside the folder is not shown, not even as a name that cannot be opened.
// A name of a folder that lies inside the volume, and that is no link, lies inside too: only
// links, "." and "..", and the names of a folder that does not, are followed to where they lead,
// which costs a look at every component of the path.
std::size_t write_entry(PackedFolder &folder, const ListedName &listed, FILE_INFORMATION_CLASS type,
                        unsigned char *at, std::size_t room)
{
    bool relative = listed.host_name == "." || listed.host_name == "..";
    struct stat link {};
    if (::fstatat(folder.open.fd, listed.host_name.c_str(), &link, AT_SYMLINK_NOFOLLOW) != 0)
        return common::entry_gone;
    bool is_link = S_ISLNK(link.st_mode);
    const std::string &path = folder.path_of(listed.host_name);
    struct stat status = link;
    if ((is_link || relative || !folder.inside) &&
        (!lies_inside(folder.volume.root, path) || ::stat(path.c_str(), &status) != 0))
        return common::entry_gone;
    auto [entry, size] = common::start_entry(type, listed.name, at, room);
    if (!entry)
        return 0;
    bool beside = !is_link && !relative && folder.inside; // its kept attributes are in the folder held
    ShownMetadata shown = beside ? shown_metadata_of(folder.volume.store.read_in(folder.open.fd, listed.host_name, path), status)
                                 : shown_metadata_of(folder.volume, path, status);
    entry->CreationTime.QuadPart = shown.creation_time;
    entry->LastAccessTime.QuadPart = filetime_of(status.st_atim);
    entry->LastWriteTime.QuadPart = filetime_of(status.st_mtim);
    entry->ChangeTime.QuadPart = filetime_of(status.st_ctim);
    bool is_directory = S_ISDIR(status.st_mode);
    entry->EndOfFile.QuadPart = is_directory ? 0 : status.st_size;
    entry->AllocationSize.QuadPart = is_directory ? 0 : static_cast<LONGLONG>(status.st_blocks) * bytes_per_sector;
    entry->FileAttributes = shown.attributes;
    // A link inside the folder is listed as what it leads to, marked as a reparse point the way
    // a symbolic link is, so a walk of the tree can tell it from a folder of its own.
    if (is_link)
        entry->FileAttributes = (entry->FileAttributes & ~FILE_ATTRIBUTE_NORMAL) | FILE_ATTRIBUTE_REPARSE_POINT;
    return size;
}

} // namespace

NTSTATUS HostVolume::query_directory(PIRP irp)
{
    HostVolume &volume = *this;
    auto query = common::take_directory_query(irp, volume.files, [](const OpenFile &open) { return open.directory; });
    if (!query)
        return complete(irp, query.error());
    FILE_INFORMATION_CLASS type = query->type;
    OpenFile &open = *query->open;
    // The folder is read when a listing begins; the place in it is the count of entries given.
    if (query->first)
        open.entries = listing_of(volume, open);
    PackedFolder folder{volume, open, lies_inside(volume.root, open.node->path), {}};
    auto packed = common::pack_entries(irp, query->first, open.entries.size(), open.listing.next_entry,
                                       [&](std::size_t index, unsigned char *at, std::size_t room) {
                                           return write_entry(folder, open.entries[index], type, at, room);
                                       });
    return complete(irp, packed.status, packed.bytes);
}

NTSTATUS HostVolume::query_volume(PIRP irp)
{
    PIO_STACK_LOCATION stack = IoGetCurrentIrpStackLocation(irp);
    ULONG length = stack->Parameters.QueryVolume.Length;
    switch (stack->Parameters.QueryVolume.FsInformationClass) {
    case FileFsVolumeInformation: {
        struct stat status {};
        FILE_FS_VOLUME_INFORMATION info{};
        if (::stat(root.c_str(), &status) == 0)
            info.VolumeCreationTime.QuadPart = filetime_of(status.st_mtim);
        info.VolumeSerialNumber = serial;
        return common::answer_volume_label(irp, length, info, label);
    }
    case FileFsSizeInformation: {
        struct statvfs host {};
        if (::statvfs(root.c_str(), &host) != 0)
            return complete(irp, STATUS_UNEXPECTED_IO_ERROR);
        FILE_FS_SIZE_INFORMATION info{};
        ULONGLONG cluster = static_cast<ULONGLONG>(bytes_per_sector) * sectors_per_cluster;
        info.TotalAllocationUnits.QuadPart = static_cast<LONGLONG>(host.f_blocks * host.f_frsize / cluster);
        info.AvailableAllocationUnits.QuadPart = static_cast<LONGLONG>(host.f_bavail * host.f_frsize / cluster);
        info.SectorsPerAllocationUnit = sectors_per_cluster;
        info.BytesPerSector = bytes_per_sector;
        return common::answer(irp, length, info);
    }
    case FileFsAttributeInformation:
        return common::answer_file_system(irp, length, file_system_attributes, max_component_length, file_system_name);
    default:
        return complete(irp, STATUS_INVALID_PARAMETER);
    }
}

} // namespace nt::fs::hostfs
