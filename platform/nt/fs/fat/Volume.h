#pragma once

#include "nt/Result.h"
#include "nt/fs/common/DirectoryPacking.h"
#include "nt/fs/common/VolumeShell.h"
#include "nt/fs/fat/BootSector.h"
#include "nt/fs/fat/Names.h"

#include <ntifs.h>

#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace nt::fs::fat {

// The directory a name lies in, by its first cluster; fixed_root stands for the root directory
// of FAT12 and FAT16, which lies before the data clusters.
constexpr u32 fixed_root = 0;

// A file or directory some handle has open: what sharing, deletion and the entry's updates are
// decided on. The root has no entry.
// Where a node's entry lies: its directory and the short entry's offset there.
using NodeKey = std::pair<u32, u32>;
constexpr NodeKey root_key{0xFFFFFFFF, 0};

struct Node {
    NodeKey key{};
    bool is_root = false;
    u32 parent = fixed_root; // the directory holding the entry
    u32 entry_offset = 0;    // of the short entry, in bytes from the directory's start
    u32 first_offset = 0;    // of the first long-name entry, or the short entry's when there is none
    ShortEntry entry{};
    std::vector<u32> clusters; // the chain, read when the node is opened
    SHARE_ACCESS share{};
    ULONG opens = 0;
    bool delete_pending = false;

    bool is_directory() const { return is_root || (entry.attributes & attribute_directory); }
    u32 first_cluster() const { return clusters.empty() ? 0 : clusters.front(); }
};

// One open of the volume: FsContext2 of its file object.
struct OpenFile {
    Node *node = nullptr; // none for an open of the volume itself
    ACCESS_MASK access = 0;
    bool delete_on_close = false;
    std::u16string path; // below the volume, for opens relative to this one

    common::Listing listing;
};

// One mounted volume. The shell's lock guards everything here too, and is held across each
// request's reads and writes of the device, so what the directories and the FAT say stays consistent.
struct Volume final : common::MountedVolume {
    Geometry geometry{};
    std::u16string label;

    std::vector<u8> fat;             // the first copy, whole
    std::set<u32> dirty_fat_sectors; // of the copy, to be written to every copy
    u32 free_clusters = 0;
    u32 next_free = first_data_cluster;
    bool free_count_changed = false;
    std::vector<u8> fs_info;         // FAT32's FSInfo sector, read at its first update

    std::map<NodeKey, std::unique_ptr<Node>> nodes;
    std::map<PFILE_OBJECT, std::unique_ptr<OpenFile>> opens; // of files and directories

    u32 root_directory() const { return geometry.type == FatType::fat32 ? geometry.root_cluster : fixed_root; }

    // Whole sectors of the volume; a request reaching past the volume's end is refused.
    Result<void> read_sectors(u64 sector, u32 count, u8 *data);
    Result<void> write_sectors(u64 sector, u32 count, const u8 *data);

    // The FAT in memory: reads the first copy at mount, writes changed sectors to every copy.
    Result<void> load_fat();
    Result<void> flush();
    u32 fat_entry(u32 cluster) const;
    void set_fat_entry(u32 cluster, u32 value);

    // A chain from its first cluster (0 for none); a chain that loops, leaves the data clusters
    // or ends on a free or bad cluster is STATUS_FILE_CORRUPT_ERROR.
    Result<std::vector<u32>> chain_of(u32 first);
    // Grows the chain by count clusters (STATUS_DISK_FULL when they are not there).
    Result<void> extend(std::vector<u32> &chain, u32 count);
    // Gives back the clusters of the chain from position keep on.
    void truncate(std::vector<u32> &chain, std::size_t keep);
    // Fills a cluster with zeros on the disk.
    Result<void> zero_cluster(u32 cluster);

    // The shell's steps. Mounting, opening, closing, locking and dismounting are in
    // FatFileSystem.cpp, where what stays dirty is flushed as each request finishes.
    USHORT sector_size() const override { return static_cast<USHORT>(geometry.bytes_per_sector); }
    void describe(PVPB vpb) override;
    NTSTATUS open_file(PIRP irp, const common::CreateRequest &request) override;
    void clean_up_file(PFILE_OBJECT file) override;
    void forget_file(PFILE_OBJECT file) override { opens.erase(file); }
    void finish_request() override;
    NTSTATUS flush_buffers(PIRP irp, common::VolumeGuard &guard) override;
    Result<void> prepare_lock() override;
    void prepare_dismount() override;
    // Reads, writes and a file's information are in FileData.cpp, listings and the volume's
    // information in DirectoryQuery.cpp, the label in VolumeLabel.cpp.
    NTSTATUS read_write(PIRP irp, common::VolumeGuard &guard) override;
    NTSTATUS query_information(PIRP irp) override;
    NTSTATUS set_information(PIRP irp) override;
    NTSTATUS query_directory(PIRP irp) override;
    NTSTATUS query_volume(PIRP irp) override;
    NTSTATUS set_volume(PIRP irp) override;
};

// The entry of a FAT directory whose first cluster fields give the cluster.
inline u32 first_cluster_of(const ShortEntry &entry, FatType type)
{
    u32 high = type == FatType::fat32 ? static_cast<u32>(entry.first_cluster_high) << 16 : 0;
    return high | entry.first_cluster_low;
}

inline void set_first_cluster(ShortEntry &entry, u32 cluster)
{
    entry.first_cluster_high = static_cast<u16>(cluster >> 16);
    entry.first_cluster_low = static_cast<u16>(cluster & 0xFFFF);
}

} // namespace nt::fs::fat
