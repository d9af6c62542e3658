/*
 * Turns a fuzz input into a partitioned disk in memory, plugs it into the disk driver and uses its
 * file system as a program would. The input gives a volume size and a series of patches, which
 * write_disk lays over zeros between two guarded areas. If a drive letter appears, the volume is
 * queried, walked and then changed. After unplugging, the guards are compared with what was
 * written, and a broken rule ends the process through fault(). encode_volume goes the other way
 * and turns a volume image into such an input.
 */
#include "FatFuzz.h"

#include "nt/drivers/disk/DiskClass.h"
#include "nt/drivers/mountmgr/DriveNotification.h"
#include "nt/ob/HandleTable.h"

#include <ntdddisk.h>
#include <ntddk.h>

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

namespace nt::fuzzing {
namespace {

constexpr std::size_t sector_bytes = 512;
constexpr std::uint32_t guard_sectors = 63; // between the MBR and the partition, and again after it
// The MBR takes sector 0 and the guard sectors 1 to 63, so the partition starts at sector 64.
constexpr std::uint32_t partition_first_sector = 1 + guard_sectors;
constexpr std::size_t size_field = 4;
// A patch starts with four bytes of offset and two of length, both little-endian, followed by its
// data.
constexpr std::size_t patch_head = 6;
// The largest length that fits the two-byte field of a patch.
constexpr std::size_t max_patch_bytes = 0xFFFF;
constexpr std::size_t mbr_table = 446;
constexpr std::size_t mbr_mark = 510;
constexpr std::uint32_t disk_signature = 0x46555A5A;

// What one run may do at most; the file system's own loops must end by themselves.
constexpr int max_depth = 3;
constexpr int max_listed = 256;
constexpr int max_files_read = 48;
// Eight full chunks of read_chunk at most for one file, so a huge size in a directory entry cannot
// keep a run busy.
constexpr std::size_t max_read_bytes = 128 * 1024;
constexpr ULONG read_chunk = 16 * 1024;
constexpr ULONG listing_bytes = 4096;
constexpr ULONG share_all = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// Aborting makes a broken rule count as a crash, which the fuzzer reports together with the input.
// Statuses a damaged volume may well produce do not come here.
[[noreturn]] void fault(const char *what)
{
    std::fprintf(stderr, "fat fuzz: %s\n", what);
    std::abort();
}

std::uint32_t read32(const std::uint8_t *p)
{
    // The bytes are widened before the shift, because a byte of 0x80 or more moved up by 24 would
    // not fit an int.
    return p[0] | static_cast<std::uint32_t>(p[1]) << 8 | static_cast<std::uint32_t>(p[2]) << 16 |
           static_cast<std::uint32_t>(p[3]) << 24;
}

void put32(std::vector<std::uint8_t> &out, std::uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<std::uint8_t>(value >> shift));
}

std::uint8_t guard_byte(std::uint64_t offset)
{
    // The product alone repeats every 256 bytes, so the sector number is mixed in to tell sectors
    // apart. Offset 0 gives 0, while offset 512 gives 0 ^ 1 = 1. Data moved by a sector therefore
    // shows up as well as data overwritten.
    return static_cast<std::uint8_t>((offset * 131) ^ (offset >> 9));
}

// The disk lives in memory, one per process, reused by every run.
class DiskFile {
public:
    DiskFile() : fd_(memfd_create("korvana-fat-fuzz", MFD_CLOEXEC))
    {
        if (fd_ < 0)
            fault("no memory file for the disk");
    }
    ~DiskFile() { ::close(fd_); }
    DiskFile(const DiskFile &) = delete;
    DiskFile &operator=(const DiskFile &) = delete;

    // A memory file has no directory entry, so the driver is given this path to it. The path means
    // this file only inside this process and while the descriptor is open.
    std::string path() const { return "/proc/self/fd/" + std::to_string(fd_); }
    void reset(std::uint64_t size)
    {
        // Cutting the file to nothing first drops what the last run wrote; growing it again then
        // reads as zeros. Without the first call, old contents would leak into this run and make
        // it hard to repeat.
        if (::ftruncate(fd_, 0) != 0 || ::ftruncate(fd_, static_cast<off_t>(size)) != 0)
            fault("the disk could not be sized");
    }
    void write(std::uint64_t offset, const std::uint8_t *bytes, std::size_t length)
    {
        // A short transfer counts as a failure too, since the guards could not be compared after a
        // partial write.
        if (::pwrite(fd_, bytes, length, static_cast<off_t>(offset)) != static_cast<ssize_t>(length))
            fault("the disk could not be written");
    }
    std::vector<std::uint8_t> read(std::uint64_t offset, std::size_t length) const
    {
        std::vector<std::uint8_t> bytes(length);
        if (::pread(fd_, bytes.data(), length, static_cast<off_t>(offset)) != static_cast<ssize_t>(length))
            fault("the disk could not be read");
        return bytes;
    }

private:
    int fd_;
};

DiskFile &disk_file()
{
    static DiskFile file;
    return file;
}

// The disk is an MBR, a guard, the volume and a second guard. With 100 volume sectors the volume
// starts at byte 32768, the second guard at 83968, and the disk ends at 116224. The products are
// taken in 64 bits so that large sector counts do not wrap.
struct DiskLayout {
    std::uint32_t volume_sectors;
    std::uint64_t volume_offset() const { return std::uint64_t{partition_first_sector} * sector_bytes; }
    std::uint64_t volume_bytes() const { return std::uint64_t{volume_sectors} * sector_bytes; }
    std::uint64_t tail_offset() const { return volume_offset() + volume_bytes(); }
    std::uint64_t disk_bytes() const { return tail_offset() + std::uint64_t{guard_sectors} * sector_bytes; }
};

std::vector<std::uint8_t> master_boot_record(const DiskLayout &layout)
{
    std::vector<std::uint8_t> sector(sector_bytes, 0);
    std::memcpy(sector.data() + 440, &disk_signature, sizeof disk_signature);
    // Only the first of the four table entries is filled; the others stay zero, which means
    // unused.
    std::uint8_t *entry = sector.data() + mbr_table;
    entry[4] = PARTITION_HUGE;
    // The first sector and the sector count are copied in host order, so this relies on a
    // little-endian machine to match the on-disk format.
    std::memcpy(entry + 8, &partition_first_sector, 4);
    std::memcpy(entry + 12, &layout.volume_sectors, 4);
    sector[mbr_mark] = 0x55;
    sector[mbr_mark + 1] = 0xAA;
    return sector;
}

// The offset is the guard's position on the whole disk, because the pattern depends on it.
std::vector<std::uint8_t> guard(std::uint64_t offset)
{
    std::vector<std::uint8_t> bytes(std::size_t{guard_sectors} * sector_bytes);
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = guard_byte(offset + i);
    return bytes;
}

// Everything of the disk outside the partition, as it must still be after the run.
std::vector<std::uint8_t> outside_of(const DiskLayout &layout)
{
    // The three parts are joined without the volume between them: 64 sectors from the front, then
    // 63 from the tail. outside_now reads them in the same order, or the comparison would fail on
    // an untouched disk.
    std::vector<std::uint8_t> bytes = master_boot_record(layout);
    auto before = guard(sector_bytes);
    auto after = guard(layout.tail_offset());
    bytes.insert(bytes.end(), before.begin(), before.end());
    bytes.insert(bytes.end(), after.begin(), after.end());
    return bytes;
}

std::vector<std::uint8_t> outside_now(const DiskLayout &layout)
{
    std::vector<std::uint8_t> bytes = disk_file().read(0, std::size_t{partition_first_sector} * sector_bytes);
    auto after = disk_file().read(layout.tail_offset(), std::size_t{guard_sectors} * sector_bytes);
    bytes.insert(bytes.end(), after.begin(), after.end());
    return bytes;
}

std::optional<DiskLayout> write_disk(const std::uint8_t *data, std::size_t size)
{
    if (size < size_field)
        return std::nullopt;
    // The result is 1 to max_volume_sectors, so a size field of zero still gives one sector and
    // the modulo below never divides by zero.
    DiskLayout layout{1 + read32(data) % max_volume_sectors};
    DiskFile &file = disk_file();
    file.reset(layout.disk_bytes());
    auto outside = outside_of(layout);
    file.write(0, outside.data(), std::size_t{partition_first_sector} * sector_bytes);
    file.write(layout.tail_offset(), outside.data() + std::size_t{partition_first_sector} * sector_bytes,
               std::size_t{guard_sectors} * sector_bytes);
    // Fewer than six bytes left over cannot hold a patch head and are ignored. Later patches
    // overwrite earlier ones where they overlap.
    for (std::size_t at = size_field; at + patch_head <= size;) {
        std::uint64_t offset = read32(data + at) % layout.volume_bytes();
        std::size_t length = data[at + 4] | static_cast<std::size_t>(data[at + 5]) << 8;
        at += patch_head;
        // The length is cut to the input left and to the end of the volume, so a patch never
        // touches the guards. In a one-sector volume an offset field of 700 becomes 188, which
        // leaves room for 324 bytes.
        length = std::min({length, size - at, static_cast<std::size_t>(layout.volume_bytes() - offset)});
        file.write(layout.volume_offset() + offset, data + at, length);
        at += length;
    }
    return layout;
}

struct Opened {
    NTSTATUS status;
    ob::UniqueHandle handle;
};

Opened open(const std::u16string &path, ACCESS_MASK access, ULONG disposition, ULONG options)
{
    UNICODE_STRING name;
    RtlInitUnicodeString(&name, path.c_str());
    OBJECT_ATTRIBUTES attributes;
    InitializeObjectAttributes(&attributes, &name, OBJ_CASE_INSENSITIVE | OBJ_KERNEL_HANDLE, nullptr, nullptr);
    IO_STATUS_BLOCK status_block{};
    Opened opened{STATUS_UNSUCCESSFUL, {}};
    // Synchronous mode, which needs SYNCHRONIZE access, makes later calls finish before they
    // return. Their status blocks and buffers can thus live on the stack, and the file keeps a
    // position for reads without an offset.
    opened.status = ZwCreateFile(opened.handle.put(), access | SYNCHRONIZE, &attributes, &status_block, nullptr,
                                 FILE_ATTRIBUTE_NORMAL, share_all, disposition, options | FILE_SYNCHRONOUS_IO_NONALERT,
                                 nullptr, 0);
    return opened;
}

struct Entry {
    std::u16string name;
    bool directory;
};

// Every step of a walk counts against these, so that a volume of looping folders ends it too.
struct Budget {
    int listed = max_listed;
    int files_read = max_files_read;
};

std::vector<Entry> list(HANDLE directory, Budget &budget)
{
    std::vector<Entry> entries;
    std::vector<std::uint8_t> buffer(listing_bytes);
    // The scan restarts on the first query only; later ones carry on where the last stopped. The
    // loop ends when a query fails, as it does once there are no more entries, or when the budget
    // is used up.
    for (bool first = true; budget.listed > 0; first = false) {
        IO_STATUS_BLOCK status_block{};
        if (!NT_SUCCESS(ZwQueryDirectoryFile(directory, nullptr, nullptr, nullptr, &status_block, buffer.data(),
                                             listing_bytes, FileBothDirectoryInformation, FALSE, nullptr, first)))
            break;
        if (status_block.Information > listing_bytes)
            fault("a listing longer than its buffer");
        for (std::size_t at = 0; budget.listed > 0; --budget.listed) {
            // The fixed part is checked before any field is read, and the name's own length after
            // that, so a bad offset or length is reported and not followed.
            if (at + sizeof(FILE_BOTH_DIR_INFORMATION) > listing_bytes)
                fault("a listing entry outside its buffer");
            auto *entry = reinterpret_cast<const FILE_BOTH_DIR_INFORMATION *>(buffer.data() + at);
            if (at + offsetof(FILE_BOTH_DIR_INFORMATION, FileName) + entry->FileNameLength > listing_bytes)
                fault("a listed name outside its buffer");
            // FileNameLength is in bytes, and the name has no terminator to rely on.
            std::u16string name(reinterpret_cast<const char16_t *>(entry->FileName), entry->FileNameLength / 2);
            // Following these two would walk the same folder or its parent again.
            if (name != u"." && name != u"..")
                entries.push_back({name, (entry->FileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0});
            if (!entry->NextEntryOffset)
                break;
            // The offset counts from the current entry, not from the start of the buffer; zero
            // marks the last entry.
            at += entry->NextEntryOffset;
        }
    }
    return entries;
}

void read_start(const std::u16string &path)
{
    Opened file = open(path, GENERIC_READ, FILE_OPEN, FILE_NON_DIRECTORY_FILE);
    if (!NT_SUCCESS(file.status))
        return;
    std::vector<std::uint8_t> chunk(read_chunk);
    for (std::size_t done = 0; done < max_read_bytes;) {
        IO_STATUS_BLOCK status_block{};
        // With no offset given, each read goes on from the file's current position. A failure, the
        // end of the file included, finishes the loop.
        if (!NT_SUCCESS(ZwReadFile(file.handle.get(), nullptr, nullptr, nullptr, &status_block, chunk.data(), read_chunk,
                                   nullptr, nullptr)))
            return;
        if (status_block.Information > read_chunk)
            fault("a read longer than its buffer");
        // A read that succeeds with nothing would otherwise repeat for ever, as done would not
        // grow.
        if (status_block.Information == 0)
            return;
        done += status_block.Information;
    }
}

struct Found {
    std::u16string file;      // the first file the walk met
    std::u16string directory; // the first folder below the root
};

// False when the folder does not open.
bool walk(const std::u16string &path, int depth, Budget &budget, Found &found)
{
    // The handle stays open while the children are visited, so at most one folder per level is
    // open. Starting at max_depth, the walk lists the root and three levels below it.
    Opened directory = open(path, FILE_LIST_DIRECTORY, FILE_OPEN, FILE_DIRECTORY_FILE);
    if (!NT_SUCCESS(directory.status))
        return false;
    for (const Entry &entry : list(directory.handle.get(), budget)) {
        // The root already ends in a backslash, so a second one is added only below it.
        std::u16string child = path + (path.back() == u'\\' ? u"" : u"\\") + entry.name;
        if (entry.directory) {
            if (found.directory.empty())
                found.directory = child;
            // The result is ignored: a damaged subfolder does not stop the walk, and only the
            // root's own result tells the caller that the volume mounted.
            if (depth > 0)
                walk(child, depth - 1, budget, found);
        } else if (budget.files_read > 0) {
            --budget.files_read;
            if (found.file.empty())
                found.file = child;
            read_start(child);
        }
    }
    return true;
}

void query_volume(const std::u16string &root)
{
    Opened volume = open(root, FILE_READ_ATTRIBUTES, FILE_OPEN, 0);
    if (!NT_SUCCESS(volume.status))
        return;
    std::vector<std::uint8_t> buffer(512);
    for (FS_INFORMATION_CLASS type : {FileFsVolumeInformation, FileFsSizeInformation, FileFsAttributeInformation}) {
        // Cleared for each query, so that one that fails without filling it in leaves a length of
        // zero and passes the check below.
        IO_STATUS_BLOCK status_block{};
        (void)ZwQueryVolumeInformationFile(volume.handle.get(), &status_block, buffer.data(),
                                           static_cast<ULONG>(buffer.size()), type);
        if (status_block.Information > buffer.size())
            fault("volume details longer than their buffer");
    }
}

// Creates the file or replaces one of that name, then writes from offset zero. The write's status
// is ignored because a full or damaged volume may rightly refuse it.
void write_new(const std::u16string &path, std::size_t length)
{
    Opened file = open(path, GENERIC_READ | GENERIC_WRITE, FILE_OVERWRITE_IF, FILE_NON_DIRECTORY_FILE);
    if (!NT_SUCCESS(file.status))
        return;
    std::vector<std::uint8_t> bytes(length, 'w');
    IO_STATUS_BLOCK status_block{};
    LARGE_INTEGER at{};
    (void)ZwWriteFile(file.handle.get(), nullptr, nullptr, nullptr, &status_block, bytes.data(),
                      static_cast<ULONG>(bytes.size()), &at, nullptr);
}

// Each change opens its own handle and closes it on return. A file marked for deletion needs that
// close to disappear, and a path that no longer opens is skipped quietly.
template <class Record> void set_information(const std::u16string &path, ACCESS_MASK access, Record &record,
                                             ULONG length, FILE_INFORMATION_CLASS type)
{
    Opened file = open(path, access, FILE_OPEN, 0);
    if (!NT_SUCCESS(file.status))
        return;
    IO_STATUS_BLOCK status_block{};
    (void)ZwSetInformationFile(file.handle.get(), &status_block, &record, length, type);
}

void rename(const std::u16string &from, const std::u16string &to)
{
    // The buffer starts as zeros, so the rename does not replace an existing file and takes the
    // name as a full path. The record's size already includes one character, which leaves the
    // buffer slightly longer than the name needs.
    std::vector<std::uint8_t> buffer(sizeof(FILE_RENAME_INFORMATION) + to.size() * 2);
    auto *info = reinterpret_cast<FILE_RENAME_INFORMATION *>(buffer.data());
    info->FileNameLength = static_cast<ULONG>(to.size() * 2);
    std::memcpy(info->FileName, to.data(), to.size() * 2);
    set_information(from, DELETE, *info, static_cast<ULONG>(buffer.size()), FileRenameInformation);
}

void set_label(const std::u16string &root, const std::u16string &label)
{
    Opened volume = open(root, GENERIC_WRITE, FILE_OPEN, 0);
    if (!NT_SUCCESS(volume.status))
        return;
    std::vector<std::uint8_t> buffer(sizeof(FILE_FS_LABEL_INFORMATION) + label.size() * 2);
    auto *info = reinterpret_cast<FILE_FS_LABEL_INFORMATION *>(buffer.data());
    // The label's length is in bytes, without a terminator, like the rename's.
    info->VolumeLabelLength = static_cast<ULONG>(label.size() * 2);
    std::memcpy(info->VolumeLabel, label.data(), label.size() * 2);
    IO_STATUS_BLOCK status_block{};
    (void)ZwSetVolumeInformationFile(volume.handle.get(), &status_block, info, static_cast<ULONG>(buffer.size()),
                                     FileFsLabelInformation);
}

// The changes a user makes to a volume, each of them over what the walk found.
void change(const std::u16string &root, const Found &found)
{
    // The name has 32 characters and FAT keeps 13 in each long-name entry, so the file needs three
    // of those besides its short entry.
    write_new(root + u"Fuzzed file with a long name.txt", 3000);
    (void)open(root + u"New folder", GENERIC_READ, FILE_CREATE, FILE_DIRECTORY_FILE);
    if (!found.directory.empty())
        write_new(found.directory + u"\\INNER.TXT", 700);
    if (!found.file.empty()) {
        FILE_END_OF_FILE_INFORMATION end{};
        // Shortens a longer file and extends a shorter one, so both freeing and allocating
        // clusters can be reached.
        end.EndOfFile.QuadPart = 100;
        set_information(found.file, GENERIC_WRITE, end, sizeof end, FileEndOfFileInformation);
        rename(found.file, root + u"Renamed file.bin");
        FILE_DISPOSITION_INFORMATION doomed{TRUE};
        // The delete goes through the new name and so depends on the rename before it. If that was
        // refused, there is usually nothing to open and the step does nothing.
        set_information(root + u"Renamed file.bin", DELETE, doomed, sizeof doomed, FileDispositionInformation);
    }
    set_label(root, u"FUZZED");
}

} // namespace

std::vector<std::uint8_t> encode_volume(std::span<const std::uint8_t> volume)
{
    std::vector<std::uint8_t> out;
    // Rounded up to whole sectors: an image of 1000 bytes counts as 2.
    put32(out, static_cast<std::uint32_t>((volume.size() + sector_bytes - 1) / sector_bytes));
    auto zero_sector = [&](std::size_t at) {
        auto end = volume.begin() + static_cast<std::ptrdiff_t>(std::min(at + sector_bytes, volume.size()));
        return std::all_of(volume.begin() + static_cast<std::ptrdiff_t>(at), end, [](std::uint8_t b) { return b == 0; });
    };
    for (std::size_t at = 0; at < volume.size();) {
        // Zero sectors are left out, since write_disk starts from a disk of zeros. This keeps the
        // input small for a mostly empty volume.
        if (zero_sector(at)) {
            at += sector_bytes;
            continue;
        }
        std::size_t end = at;
        // A patch takes in the sectors up to the next zero one, or as many as its length field can
        // express: 127 sectors are 65024 bytes, and one more would make 65536. A longer run
        // continues in the next patch.
        while (end < volume.size() && !zero_sector(end) && end - at + sector_bytes <= max_patch_bytes)
            end += sector_bytes;
        // The last sector of the image may be partial, and stepping by whole sectors can pass its
        // end.
        end = std::min(end, volume.size());
        put32(out, static_cast<std::uint32_t>(at));
        out.push_back(static_cast<std::uint8_t>(end - at));
        out.push_back(static_cast<std::uint8_t>((end - at) >> 8));
        out.insert(out.end(), volume.begin() + static_cast<std::ptrdiff_t>(at), volume.begin() + static_cast<std::ptrdiff_t>(end));
        at = end;
    }
    return out;
}

bool fuzz_fat_volume(const std::uint8_t *data, std::size_t size)
{
    std::optional<DiskLayout> layout = write_disk(data, size);
    if (!layout)
        return false;
    bool mounted = false;
    std::optional<char16_t> letter;
    // The listener must exist before the disk is plugged in, or the letter announced for it would
    // be missed. Only the first letter is kept, so later changes do not redirect the run.
    drivers::mountmgr::DriveNotification listener([&](char16_t drive, drivers::mountmgr::DriveChange) {
        if (!letter)
            letter = drive;
    });
    const std::string path = disk_file().path();
    if (!drivers::disk::plug(path, {}).ok())
        fault("the disk did not plug in");
    // A disk that gets no letter is still unplugged and compared below; the function then returns
    // false.
    if (letter) {
        const std::u16string root = std::u16string(u"\\??\\") + *letter + u":\\";
        query_volume(root);
        Budget budget;
        Found found;
        // The walk comes before the changes so that it sees the volume as the input made it and
        // can give change() existing files and folders to work on.
        mounted = walk(root, max_depth, budget, found);
        change(root, found);
    }
    if (!drivers::disk::unplug(path).ok())
        fault("the disk did not come out");
    // Compared after unplugging, so that writes made while the disk is taken out are covered too.
    if (outside_now(*layout) != outside_of(*layout))
        fault("written outside the partition");
    return mounted;
}

} // namespace nt::fuzzing
