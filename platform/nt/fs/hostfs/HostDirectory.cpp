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

// The folder one query lists: the volume, the open, whether the folder lies inside the volume
// (looked at once for the query, not once for each of its names), and the path of the entry in
// hand, rebuilt in place so that no entry allocates one of its own.
struct ListedFolder {
    HostVolume &volume;
    const OpenFile &open;
    bool inside;
    std::string entry_path;

    const std::string &path_of(const std::string &host_name)
    {
        entry_path.assign(open.node->path);
        if (host_name == "..")
            entry_path.append("/..");
        else if (host_name != ".")
            entry_path.append("/").append(host_name);
        return entry_path;
    }
};

// What an entry shows, looked at now; none when it went since the folder was read, is a
// dangling link or a link out of the folder: what lies outside the folder is not shown, not even
// as a name that cannot be opened. A name of a folder that lies inside the volume, and that is no
// link, lies inside too: only links, "." and "..", and the names of a folder that does not, are
// followed to where they lead, which costs a look at every component of the path. `keepable`
// tells a plain file of one name, whose listing the folder hears of every change of.
std::optional<ShownEntry> look_at(ListedFolder &folder, const std::string &host_name, bool *keepable = nullptr)
{
    bool relative = host_name == "." || host_name == "..";
    struct stat link {};
    if (::fstatat(folder.open.fd, host_name.c_str(), &link, AT_SYMLINK_NOFOLLOW) != 0)
        return std::nullopt;
    bool is_link = S_ISLNK(link.st_mode);
    const std::string &path = folder.path_of(host_name);
    struct stat status = link;
    // "." is the folder itself, whose place this query looked at already.
    bool known_inside = host_name == "." && folder.inside;
    if ((is_link || relative || !folder.inside) &&
        ((!known_inside && !lies_inside(folder.volume.root, path)) || ::stat(path.c_str(), &status) != 0))
        return std::nullopt;
    bool beside = !is_link && !relative && folder.inside; // its kept attributes are in the folder held
    ShownMetadata kept = beside ? shown_metadata_of(folder.volume.store.read_in(folder.open.fd, host_name, path), status)
                                : shown_metadata_of(folder.volume, path, status);
    bool is_directory = S_ISDIR(status.st_mode);
    ShownEntry shown{kept.creation_time,
                     filetime_of(status.st_atim),
                     filetime_of(status.st_mtim),
                     filetime_of(status.st_ctim),
                     is_directory ? 0 : status.st_size,
                     is_directory ? 0 : static_cast<LONGLONG>(status.st_blocks) * bytes_per_sector,
                     kept.attributes};
    // A link inside the folder is listed as what it leads to, marked as a reparse point the way
    // a symbolic link is, so a walk of the tree can tell it from a folder of its own.
    if (is_link)
        shown.attributes = (shown.attributes & ~FILE_ATTRIBUTE_NORMAL) | FILE_ATTRIBUTE_REPARSE_POINT;
    if (keepable)
        *keepable = beside && S_ISREG(status.st_mode) && status.st_nlink == 1;
    return shown;
}

// Reads the folder as NTFS orders it: "." and ".." first below the root, then the names by their
// upcased form. The folder is read through the descriptor its open holds, each name is turned into
// the form Windows sees and upcased once, and the plain files, which the listing's type of each
// name tells apart, are looked at as they are read, so a listing read again shows them unlooked.
void read_folder(ListedFolder &folder, FolderListing &listing)
{
    std::vector<std::pair<std::u16string, ListedName>> keyed;
    HostDescriptor again(::openat(folder.open.fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    DIR *entries = again ? ::fdopendir(again.get()) : nullptr;
    if (!entries)
        return;
    again.release(); // the listing closes it
    while (dirent *entry = ::readdir(entries)) {
        std::string_view name(entry->d_name);
        if (name == "." || name == ".." || is_sidecar_name(name))
            continue;
        ListedName listed{std::string(name), rtl::utf16_of(name), std::nullopt};
        if (entry->d_type == DT_REG || entry->d_type == DT_UNKNOWN) {
            bool keepable = false;
            auto shown = look_at(folder, listed.host_name, &keepable);
            if (shown && keepable)
                listed.shown = shown;
        }
        std::u16string key = rtl::upcased(listed.name);
        keyed.emplace_back(std::move(key), std::move(listed));
    }
    ::closedir(entries);
    std::sort(keyed.begin(), keyed.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    listing.names.reserve(keyed.size() + 2);
    if (folder.open.node->path != folder.volume.root)
        for (const char *relative : {".", ".."})
            listing.names.push_back({relative, rtl::utf16_of(relative), std::nullopt});
    for (auto &[key, name] : keyed)
        listing.names.push_back(std::move(name));
}

// The folder's listing as it stands: the one read before while it is current, else read anew.
std::shared_ptr<const FolderListing> listing_of(ListedFolder &folder)
{
    if (auto kept = folder.volume.listings.find(folder.open.fd); kept && folder.inside)
        return kept;
    std::shared_ptr<FolderListing> listing = folder.volume.listings.start(folder.open.fd);
    read_folder(folder, *listing);
    return listing;
}

// Writes one entry at the given place; its size, or nothing when it does not fit. What was kept
// of it is shown while its folder's listing is current, else it is looked at now.
std::size_t write_entry(ListedFolder &folder, const ListedName &listed, bool current, FILE_INFORMATION_CLASS type,
                        unsigned char *at, std::size_t room)
{
    std::optional<ShownEntry> shown = current && listed.shown ? listed.shown : look_at(folder, listed.host_name);
    if (!shown)
        return common::entry_gone;
    auto [entry, size] = common::start_entry(type, listed.name, at, room);
    if (!entry)
        return 0;
    entry->CreationTime.QuadPart = shown->creation_time;
    entry->LastAccessTime.QuadPart = shown->last_access_time;
    entry->LastWriteTime.QuadPart = shown->last_write_time;
    entry->ChangeTime.QuadPart = shown->change_time;
    entry->EndOfFile.QuadPart = shown->end_of_file;
    entry->AllocationSize.QuadPart = shown->allocation_size;
    entry->FileAttributes = shown->attributes;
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
    ListedFolder folder{volume, open, lies_inside(volume.root, open.node->path), {}};
    // The folder is read when a listing begins; the place in it is the count of entries given.
    if (query->first) {
        open.listed = listing_of(folder);
        open.entries.clear();
        for (std::size_t index = 0; index < open.listed->names.size(); ++index)
            if (wildcard_match(open.listing.pattern, open.listed->names[index].name))
                open.entries.push_back(index);
    }
    bool current = folder.inside && volume.listings.still_current(*open.listed);
    auto packed = common::pack_entries(irp, query->first, open.entries.size(), open.listing.next_entry,
                                       [&](std::size_t index, unsigned char *at, std::size_t room) {
                                           return write_entry(folder, open.listed->names[open.entries[index]], current,
                                                              type, at, room);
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
