#pragma once

#include "nt/fs/hostfs/HeldFolder.h"

#include <ntdef.h>

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unordered_map>
#include <utility>
#include <vector>

namespace nt::fs::hostfs {

// What a listing shows of an entry besides its name.
struct ShownEntry {
    LONGLONG creation_time;
    LONGLONG last_access_time;
    LONGLONG last_write_time;
    LONGLONG change_time;
    LONGLONG end_of_file;
    LONGLONG allocation_size;
    ULONG attributes;
};

// A name of a listed folder: as the host has it, as Windows sees it, and, for a plain file of no
// other name, what was shown of it when the folder was read.
struct ListedName {
    std::string host_name;
    std::u16string name;
    std::optional<ShownEntry> shown;
};

// A folder as it was read: "." and ".." first below the root, then its names in NTFS order.
// It is current while the host told of no change in the folder since it was read.
struct FolderListing {
    std::vector<ListedName> names;
    bool current = false;
};

// The folders read lately, each watched through the host's change notification from before it
// was read, so that a folder listed again is not read again, nor are its plain files looked at
// again, unless something in it changed. Any change of its names or of a file in it (created,
// removed, renamed, written, read, its attributes or times set) makes a folder's listing no longer
// current. What is shown of folders, links, "." and "..", and of files with more names than one,
// is never kept: those change without the folder hearing of it. The host's news are taken before
// a listing is used, and a change the host made before the news were taken is among them.
class FolderListings {
public:
    FolderListings();

    // The listing of the folder held open by `fd` when it is still current. Folders are told
    // apart by what they are, not by the path that reached them, which a link may lead elsewhere.
    std::shared_ptr<FolderListing> find(int fd);
    // A listing to be filled for the folder held open by `fd`, watched from now on; it is not
    // current when the folder could not be watched.
    std::shared_ptr<FolderListing> start(int fd);
    // Whether the listing is still current once the host's news are taken.
    bool still_current(const FolderListing &listing);

private:
    void take_news();
    void forget(int watch);
    void forget_all();

    // A folder's device and inode.
    using Identity = std::pair<dev_t, ino_t>;
    struct IdentityHash {
        std::size_t operator()(const Identity &identity) const
        {
            return std::hash<dev_t>{}(identity.first) * 31 + std::hash<ino_t>{}(identity.second);
        }
    };
    static std::optional<Identity> identity_of(int fd);

    HostDescriptor news_;
    std::unordered_map<int, std::shared_ptr<FolderListing>> by_watch_;
    std::unordered_map<Identity, int, IdentityHash> watch_of_;
    std::unordered_map<int, Identity> folder_of_;
};

} // namespace nt::fs::hostfs
