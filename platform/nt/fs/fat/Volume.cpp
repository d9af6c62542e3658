/*
 * Keeps the first copy of a volume's file allocation table in memory and does all cluster work on
 * it: following, growing and cutting chains. load_fat has to run before any of that. Changes touch
 * only the memory copy and note which sectors became dirty; flush then writes those sectors to
 * every copy on disk and, on FAT32, updates the FSInfo sector. Sector reads and writes are checked
 * against the volume size and sent to the device below as synchronous requests.
 */
#include "nt/fs/fat/Volume.h"

#include "nt/io/IoManager.h"

#include <cstring>

namespace nt::fs::fat {
namespace {

// These are the lowest values that end a chain; anything from here up does, so compare with >= and
// not with the mark that set_fat_entry is given.
constexpr u32 fat12_end_of_chain = 0xFF8;
constexpr u32 fat16_end_of_chain = 0xFFF8;
constexpr u32 fat32_end_of_chain = 0x0FFFFFF8;
constexpr u32 fat12_mask = 0xFFF;
constexpr u32 fat16_mask = 0xFFFF;
constexpr u32 free_cluster = 0;

u32 end_of_chain_of(FatType type)
{
    switch (type) {
    case FatType::fat12:
        return fat12_end_of_chain;
    case FatType::fat16:
        return fat16_end_of_chain;
    case FatType::fat32:
        return fat32_end_of_chain;
    }
    return fat32_end_of_chain;
}

u32 end_of_chain_mark(FatType type)
{
    switch (type) {
    case FatType::fat12:
        return fat12_mask;
    case FatType::fat16:
        return fat16_mask;
    case FatType::fat32:
        return fat32_cluster_mask;
    }
    return fat32_cluster_mask;
}

Result<void> transfer(PDEVICE_OBJECT target, UCHAR major, u64 byte_offset, u32 length, void *data)
{
    LARGE_INTEGER offset;
    offset.QuadPart = static_cast<LONGLONG>(byte_offset);
    IO_STATUS_BLOCK status_block{};
    PIRP irp = IoBuildSynchronousFsdRequest(major, target, data, length, &offset, nullptr, &status_block);
    if (!irp)
        return fail(STATUS_INSUFFICIENT_RESOURCES);
    // The status block and offset live on this stack frame, so the request has to be finished
    // before the function returns.
    NTSTATUS status = io::call_and_wait(target, irp);
    if (!NT_SUCCESS(status))
        return fail(status);
    return {};
}

} // namespace

Result<void> Volume::read_sectors(u64 sector, u32 count, u8 *data)
{
    // The sum is taken in 64 bits. A range past the end of the volume is refused before a request
    // is built, as it points to bad numbers on the disk.
    if (sector + count > geometry.total_sectors)
        return fail(STATUS_DISK_CORRUPT_ERROR);
    return transfer(target, IRP_MJ_READ, sector * geometry.bytes_per_sector, count * geometry.bytes_per_sector, data);
}

Result<void> Volume::write_sectors(u64 sector, u32 count, const u8 *data)
{
    if (sector + count > geometry.total_sectors)
        return fail(STATUS_DISK_CORRUPT_ERROR);
    // The request builder takes a plain pointer for both directions; for a write the buffer is
    // only read.
    return transfer(target, IRP_MJ_WRITE, sector * geometry.bytes_per_sector, count * geometry.bytes_per_sector,
                    const_cast<u8 *>(data));
}

Result<void> Volume::load_fat()
{
    fat.assign(static_cast<std::size_t>(geometry.fat_sectors) * geometry.bytes_per_sector, 0);
    if (auto read = read_sectors(geometry.reserved_sectors, geometry.fat_sectors, fat.data()); !read)
        return read;
    // Free clusters are counted from the table itself, so extend can rely on the number whatever
    // FSInfo says.
    free_clusters = 0;
    for (u32 cluster = first_data_cluster; cluster < geometry.cluster_count + first_data_cluster; ++cluster)
        if (fat_entry(cluster) == free_cluster)
            ++free_clusters;
    return {};
}

// The cluster indexes the table directly, so it must be below cluster_count + 2; chain_of checks
// each link before it asks.
u32 Volume::fat_entry(u32 cluster) const
{
    switch (geometry.type) {
    case FatType::fat12: {
        // An entry takes a byte and a half, so neighbours share a byte. Cluster 2 is the low 12
        // bits of bytes 3 and 4, cluster 3 the high 12 bits of bytes 4 and 5.
        std::size_t at = cluster + cluster / 2;
        u32 pair = fat[at] | static_cast<u32>(fat[at + 1]) << 8;
        return cluster & 1 ? pair >> 4 : pair & fat12_mask;
    }
    case FatType::fat16: {
        std::size_t at = static_cast<std::size_t>(cluster) * 2;
        return fat[at] | static_cast<u32>(fat[at + 1]) << 8;
    }
    case FatType::fat32: {
        u32 value = 0;
        std::memcpy(&value, fat.data() + static_cast<std::size_t>(cluster) * 4, sizeof value);
        return value & fat32_cluster_mask;
    }
    }
    return 0;
}

void Volume::set_fat_entry(u32 cluster, u32 value)
{
    std::size_t at = 0;
    std::size_t bytes = 2;
    switch (geometry.type) {
    case FatType::fat12: {
        at = cluster + cluster / 2;
        u32 pair = fat[at] | static_cast<u32>(fat[at + 1]) << 8;
        // The four bits that belong to the neighbouring entry are kept: the lowest for an odd
        // cluster, the highest for an even one.
        pair = cluster & 1 ? (pair & 0x000F) | (value & fat12_mask) << 4 : (pair & 0xF000) | (value & fat12_mask);
        fat[at] = static_cast<u8>(pair);
        fat[at + 1] = static_cast<u8>(pair >> 8);
        break;
    }
    case FatType::fat16:
        at = static_cast<std::size_t>(cluster) * 2;
        fat[at] = static_cast<u8>(value);
        fat[at + 1] = static_cast<u8>(value >> 8);
        break;
    case FatType::fat32: {
        // The top four bits are reserved and stay as they were.
        at = static_cast<std::size_t>(cluster) * 4;
        bytes = 4;
        u32 old = 0;
        std::memcpy(&old, fat.data() + at, sizeof old);
        u32 merged = (old & ~fat32_cluster_mask) | (value & fat32_cluster_mask);
        std::memcpy(fat.data() + at, &merged, sizeof merged);
        break;
    }
    }
    dirty_fat_sectors.insert(static_cast<u32>(at / geometry.bytes_per_sector));
    // A FAT12 entry can straddle two sectors. With 512-byte sectors cluster 341 lies in bytes 511
    // and 512, so both sectors 0 and 1 have to be written. Otherwise both inserts name the same
    // sector.
    dirty_fat_sectors.insert(static_cast<u32>((at + bytes - 1) / geometry.bytes_per_sector));
}

Result<void> Volume::flush()
{
    // Sector numbers count from the start of a table, so one number serves each copy. A failed
    // write returns with the set untouched, and the next flush writes all of it again.
    for (u32 sector : dirty_fat_sectors)
        for (u32 copy = 0; copy < geometry.fat_count; ++copy)
            if (auto written = write_sectors(geometry.reserved_sectors + static_cast<u64>(copy) * geometry.fat_sectors + sector,
                                             1, fat.data() + static_cast<std::size_t>(sector) * geometry.bytes_per_sector);
                !written)
                return written;
    dirty_fat_sectors.clear();
    if (free_count_changed && geometry.type == FatType::fat32 && geometry.fs_info_sector) {
        // Nobody else writes the sector while the volume is mounted, so it is read once.
        if (fs_info.empty()) {
            // Read into a local first, so that a failed read leaves fs_info empty and the next
            // flush tries again.
            std::vector<u8> sector(geometry.bytes_per_sector);
            if (auto read = read_sectors(geometry.fs_info_sector, 1, sector.data()); !read)
                return read;
            fs_info = std::move(sector);
        }
        FsInfoSector info;
        std::memcpy(&info, fs_info.data(), sizeof info);
        // A sector that is not an FSInfo sector is left alone.
        if (info.lead_signature == fs_info_lead_signature && info.structure_signature == fs_info_structure_signature) {
            info.free_count = free_clusters;
            info.next_free = next_free;
            // Only the structure is copied back; the rest of a sector larger than 512 bytes is
            // written as it was read.
            std::memcpy(fs_info.data(), &info, sizeof info);
            if (auto written = write_sectors(geometry.fs_info_sector, 1, fs_info.data()); !written)
                return written;
        }
    }
    free_count_changed = false;
    return {};
}

Result<std::vector<u32>> Volume::chain_of(u32 first)
{
    std::vector<u32> chain;
    // A first cluster of 0 means nothing is allocated, as for an empty file, and is not an error.
    if (first == 0)
        return chain;
    u32 end = end_of_chain_of(geometry.type);
    u32 cluster = first;
    while (true) {
        // No chain can hold more clusters than the volume has, so reaching that count with a link
        // still to follow means the chain loops. A link that is not a data cluster is caught here
        // on the next turn, before it is used as an index.
        if (!geometry.is_data_cluster(cluster) || chain.size() >= geometry.cluster_count)
            return fail(STATUS_FILE_CORRUPT_ERROR);
        chain.push_back(cluster);
        u32 next = fat_entry(cluster);
        if (next >= end)
            return chain;
        cluster = next;
    }
}

Result<void> Volume::extend(std::vector<u32> &chain, u32 count)
{
    // Checked before anything changes, so a full disk leaves the chain and the table as they were.
    if (count > free_clusters)
        return fail(STATUS_DISK_FULL);
    u32 mark = end_of_chain_mark(geometry.type);
    u32 first = first_data_cluster;
    u32 limit = geometry.cluster_count + first_data_cluster;
    // The scan goes on from where the last one stopped; a hint outside the valid range falls back
    // to the first cluster.
    u32 cluster = next_free >= first && next_free < limit ? next_free : first;
    for (u32 found = 0, scanned = 0; found < count; ++scanned) {
        if (scanned >= geometry.cluster_count)
            return fail(STATUS_DISK_CORRUPT_ERROR); // the free count said there were more
        if (fat_entry(cluster) == free_cluster) {
            // The new cluster becomes the end of the chain before the old end is linked to it, so
            // the chain is terminated after each round. Its contents are not cleared; zero_cluster
            // does that. For a chain that was empty, the caller has to record the new first
            // cluster.
            set_fat_entry(cluster, mark);
            if (!chain.empty())
                set_fat_entry(chain.back(), cluster);
            chain.push_back(cluster);
            --free_clusters;
            ++found;
        }
        // Wraps round, so clusters before the starting point are seen too: with 100 clusters, 101
        // is followed by 2.
        cluster = cluster + 1 < limit ? cluster + 1 : first;
    }
    next_free = cluster;
    free_count_changed = true;
    return {};
}

void Volume::truncate(std::vector<u32> &chain, std::size_t keep)
{
    if (keep >= chain.size())
        return;
    // Keeping 1 of the chain 5, 6, 7 frees 6 and 7 and makes 5 the new end. Keeping 0 empties the
    // chain, and the first cluster recorded elsewhere is then stale.
    for (std::size_t i = keep; i < chain.size(); ++i) {
        set_fat_entry(chain[i], free_cluster);
        ++free_clusters;
    }
    chain.resize(keep);
    if (!chain.empty())
        set_fat_entry(chain.back(), end_of_chain_mark(geometry.type));
    free_count_changed = true;
}

Result<void> Volume::zero_cluster(u32 cluster)
{
    std::vector<u8> zeros(geometry.cluster_bytes(), 0);
    // Goes to the device at once, unlike changes to the table, which wait for flush.
    return write_sectors(geometry.sector_of_cluster(cluster), geometry.sectors_per_cluster, zeros.data());
}

} // namespace nt::fs::fat
