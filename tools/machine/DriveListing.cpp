/*
 * Builds the text report on a machine's drives by questioning the kernel services about each
 * letter and then each attached disk. The pass over the letters opens the volume for its device
 * number and its root for the file system, and notes which hard disks turned up behind a letter.
 * The pass over the disks uses those notes to pick the ones that need a reason for having no
 * letter. Objects are opened through a holder that closes them at the end of its scope. A query
 * that fails gives an empty optional, which becomes a fallback phrase in the line, so one bad
 * volume does not end the report.
 */
#include "machine/DriveListing.h"

#include "host/common/Utf16.h"
#include "machine/StatusWords.h"

#include <ntdddisk.h>
#include <ntddstor.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <optional>
#include <sstream>

namespace tools {
namespace {

namespace fs = std::filesystem;

// Full sharing keeps these short-lived opens from conflicting with programs that already read,
// write or delete on the same object.
constexpr ULONG share_all = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
// Room for the fixed part of a volume record and the longest name a volume gives.
constexpr ULONG volume_record_bytes = 1024;
// Partition entries a layout answer has room for: more than an MBR disk holds.
constexpr std::size_t layout_entries = 128;
// The partition number a floppy reports: it has no partitions.
constexpr ULONG floppy_partition = 0xFFFFFFFF;

const char *drive_type_name(host::DriveType type)
{
    // There is no default case, so a compiler with switch warnings on can point out an enumerator
    // added later.
    switch (type) {
    case host::DriveType::removable:
        return "removable";
    case host::DriveType::fixed:
        return "fixed";
    case host::DriveType::remote:
        return "remote";
    case host::DriveType::cdrom:
        return "cdrom";
    case host::DriveType::ramdisk:
        return "ramdisk";
    case host::DriveType::no_root:
    case host::DriveType::unknown:
        break;
    }
    return "unknown";
}

// A kernel object opened to be asked about, closed with its holder. Asking for attributes only
// reaches a device without mounting a file system on it.
class Opened {
public:
    Opened(host::KernelServices &kernel, std::u16string path, ULONG options) : kernel_(kernel)
    {
        // Synchronous I/O requires SYNCHRONIZE in the access mask, so the two flags must stay
        // together.
        auto opened = kernel.create_file(
            {std::move(path), FILE_READ_ATTRIBUTES | SYNCHRONIZE, 0, share_all, FILE_OPEN, options | FILE_SYNCHRONOUS_IO_NONALERT});
        // A failed open does not throw: the status keeps the reason and the handle stays 0, so
        // callers test the object before they rely on its answers.
        status_ = opened ? STATUS_SUCCESS : opened.error();
        if (opened)
            handle_ = opened.value().handle;
    }
    ~Opened()
    {
        if (handle_)
            kernel_.close(handle_);
    }
    // A copy would hold the same handle, and the two destructors would close it twice.
    Opened(const Opened &) = delete;
    Opened &operator=(const Opened &) = delete;

    NTSTATUS status() const { return status_; }
    explicit operator bool() const { return handle_ != 0; }

    template <class Record>
    std::optional<Record> control(ULONG code, std::size_t room = sizeof(Record))
    {
        // `room` may exceed the record when the answer ends in an array, but an answer shorter
        // than the whole record still counts as none.
        host::ControlResult answer = kernel_.device_control(handle_, code, {}, static_cast<ULONG>(room));
        return fixed_part<Record>(answer, sizeof(Record));
    }
    // The record and the text at `text_offset`, `length_of` bytes long.
    template <class Record>
    std::optional<std::pair<Record, std::string>> volume_record(FS_INFORMATION_CLASS type, std::size_t text_offset,
                                                                ULONG Record::*length_of)
    {
        host::ControlResult answer = kernel_.query_volume_information(handle_, type, volume_record_bytes);
        // Only the bytes before the text are required here, because these records end in a
        // one-character array plus padding, and an answer with a short or empty name can be
        // smaller than sizeof(Record).
        auto fields = fixed_part<Record>(answer, text_offset);
        // The length comes from the answer itself, so it is checked against the bytes received
        // before anything is copied by it.
        if (!fields || answer.output.size() < text_offset + (*fields).*length_of)
            return std::nullopt;
        // The length counts bytes, not characters: "FAT32" arrives as 10 bytes and makes five
        // char16_t.
        std::u16string text((*fields).*length_of / sizeof(char16_t), u'\0');
        std::memcpy(text.data(), answer.output.data() + text_offset, text.size() * sizeof(char16_t));
        return std::pair{*fields, host::utf8_of(text)};
    }
    std::optional<FILE_FS_SIZE_INFORMATION> size_record()
    {
        host::ControlResult answer =
            kernel_.query_volume_information(handle_, FileFsSizeInformation, sizeof(FILE_FS_SIZE_INFORMATION));
        return fixed_part<FILE_FS_SIZE_INFORMATION>(answer, sizeof(FILE_FS_SIZE_INFORMATION));
    }

private:
    // The fixed part of an answer at least `least` bytes long; the rest of a short record is zero.
    template <class Record>
    static std::optional<Record> fixed_part(const host::ControlResult &answer, std::size_t least)
    {
        // NT_SUCCESS also rejects warnings such as STATUS_BUFFER_OVERFLOW, so a truncated name is
        // dropped rather than shown cut off.
        if (!NT_SUCCESS(answer.status) || answer.output.size() < least)
            return std::nullopt;
        Record record{};
        // The smaller size bounds both sides of the copy: a longer answer is cut at the record's
        // end, and a shorter one leaves the zeros set above.
        std::memcpy(&record, answer.output.data(), std::min(sizeof(Record), answer.output.size()));
        return record;
    }

    host::KernelServices &kernel_;
    NTSTATUS status_ = STATUS_UNSUCCESSFUL;
    // Zero stands for "nothing open", which the destructor and the bool conversion both rely on.
    host::KernelHandle handle_ = 0;
};

std::u16string volume_path(char16_t letter)
{
    return {u'\\', u'?', u'?', u'\\', letter, u':'};
}

std::string size_text(ULONGLONG bytes)
{
    constexpr const char *units[] = {"bytes", "KiB", "MiB", "GiB", "TiB"};
    double size = static_cast<double>(bytes);
    std::size_t unit = 0;
    // 1536 bytes are divided once and print as "1.5 KiB", while 1023 stay "1023 bytes". The second
    // condition stops at the last unit, so 2048 TiB print as "2048.0 TiB".
    while (size >= 1024 && unit + 1 < std::size(units)) {
        size /= 1024;
        ++unit;
    }
    char text[32];
    if (unit == 0)
        std::snprintf(text, sizeof text, "%llu bytes", static_cast<unsigned long long>(bytes));
    else
        std::snprintf(text, sizeof text, "%.1f %s", size, units[unit]);
    return text;
}

// "FAT32, label "STICK", 15.9 MiB", or what keeps the volume from saying.
std::string file_system_of(host::KernelServices &kernel, char16_t letter)
{
    // The root folder can only be opened through a file system, so this open tells whether the
    // machine recognizes one on the volume.
    Opened root(kernel, volume_path(letter) + u"\\", FILE_DIRECTORY_FILE);
    if (root.status() == STATUS_UNRECOGNIZED_VOLUME) {
        // Without the trailing backslash the open addresses the volume, whose length can be asked
        // for although no file system was found.
        Opened volume(kernel, volume_path(letter), 0);
        auto length = volume.control<GET_LENGTH_INFORMATION>(IOCTL_DISK_GET_LENGTH_INFO);
        return "RAW (no file system the machine knows)" +
               (length ? ", " + size_text(static_cast<ULONGLONG>(length->Length.QuadPart)) : std::string());
    }
    if (!root)
        return "no file system to be read: " + words_of(root.status());
    auto attributes = root.volume_record(FileFsAttributeInformation,
                                         offsetof(FILE_FS_ATTRIBUTE_INFORMATION, FileSystemName),
                                         &FILE_FS_ATTRIBUTE_INFORMATION::FileSystemNameLength);
    auto label = root.volume_record(FileFsVolumeInformation, offsetof(FILE_FS_VOLUME_INFORMATION, VolumeLabel),
                                    &FILE_FS_VOLUME_INFORMATION::VolumeLabelLength);
    auto size = root.size_record();
    // The three answers are independent: a missing one changes only its own part of the text, and
    // an empty label reads the same as no label.
    std::string text = attributes ? attributes->second : "unknown file system";
    text += label && !label->second.empty() ? ", label \"" + label->second + "\"" : ", no label";
    // Widening the first factor makes the whole product 64-bit. For example, 32768 units of 8
    // sectors of 512 bytes are 134217728 bytes, shown as "128.0 MiB".
    if (size)
        text += ", " + size_text(static_cast<ULONGLONG>(size->TotalAllocationUnits.QuadPart) *
                                 size->SectorsPerAllocationUnit * size->BytesPerSector);
    return text;
}

std::string image_of(const std::vector<host::AttachedDisk> &disks, ULONG number, bool floppy)
{
    for (const host::AttachedDisk &disk : disks)
        if (disk.number == number && disk.floppy == floppy)
            return disk.image_path;
    return "no image";
}

// The device numbers behind a letter that is not a folder of the machine.
std::optional<STORAGE_DEVICE_NUMBER> device_number_of(host::KernelServices &kernel, char16_t letter)
{
    Opened volume(kernel, volume_path(letter), 0);
    if (!volume)
        return std::nullopt;
    return volume.control<STORAGE_DEVICE_NUMBER>(IOCTL_STORAGE_GET_DEVICE_NUMBER);
}

std::string backing_of(const host::MachineLayout &layout, const host::MachineConfig &config,
                       const std::vector<host::AttachedDisk> &disks, char16_t letter,
                       const std::optional<STORAGE_DEVICE_NUMBER> &number)
{
    // Configured folders are looked up first, so a folder drive is described by its folder whether
    // or not a device number was found. Letters are compared exactly, without folding case.
    auto folder = std::find_if(config.drives.begin(), config.drives.end(),
                               [&](const host::DriveConfig &drive) { return drive.letter == letter; });
    if (folder != config.drives.end())
        return "folder " + (layout.root / folder->folder).string();
    if (!number)
        return "no disk behind it";
    // This has to precede the partition text, which would otherwise print the marker as partition
    // 4294967295.
    if (number->PartitionNumber == floppy_partition)
        return "floppy " + std::to_string(number->DeviceNumber) + " (" + image_of(disks, number->DeviceNumber, true) + ")";
    // Partition number 0 means the volume covers the disk without a partition table entry, hence
    // "disk 1 whole disk" against "disk 1 partition 2".
    std::string where = number->PartitionNumber == 0 ? "whole disk" : "partition " + std::to_string(number->PartitionNumber);
    return "disk " + std::to_string(number->DeviceNumber) + " " + where + " (" +
           image_of(disks, number->DeviceNumber, false) + ")";
}

// Why no volume of a plugged hard disk has a letter, as the disk's own layout tells it.
std::string why_no_letter(host::KernelServices &kernel, ULONG number)
{
    // Partition0 is the NT name for the entire disk, so disk 2 is opened as
    // \Device\Harddisk2\Partition0.
    std::string whole = "\\Device\\Harddisk" + std::to_string(number) + "\\Partition0";
    Opened disk(kernel, host::utf16_of(whole), 0);
    if (!disk)
        return "its disk cannot be read: " + words_of(disk.status());
    // The style is asked first because a raw disk has no table whose partitions could be counted.
    auto style = disk.control<PARTITION_INFORMATION_EX>(IOCTL_DISK_GET_PARTITION_INFO_EX);
    if (style && style->PartitionStyle == PARTITION_STYLE_RAW)
        return "it has no partition table, and a fixed disk gets letters for partitions only "
               "(a file system on the whole disk gets one when plugged with --removable)";
    // The structure declares a single entry, so the room is counted from where the array starts.
    // Only the partition count is used afterwards.
    std::size_t room = offsetof(DRIVE_LAYOUT_INFORMATION, PartitionEntry) + layout_entries * sizeof(PARTITION_INFORMATION);
    auto layout = disk.control<DRIVE_LAYOUT_INFORMATION>(IOCTL_DISK_GET_DRIVE_LAYOUT, room);
    if (layout && layout->PartitionCount == 0)
        return "its partition table holds no partition";
    return "none of its partitions is of a type that gets a letter, or no letter was free";
}

} // namespace

std::string describe_drives(host::KernelServices &kernel, const host::MachineLayout &layout,
                            const host::MachineConfig &config)
{
    std::ostringstream out;
    // The list is taken once, so the image names beside the letters and the disk lines below come
    // from the same state.
    std::vector<host::AttachedDisk> disks = kernel.list_disks();
    std::vector<ULONG> lettered_disks;
    for (const host::DriveLetter &drive : kernel.list_drives()) {
        auto number = device_number_of(kernel, drive.letter);
        // Floppies are left out because floppy 0 would otherwise mark hard disk 0 as having a
        // letter. A disk with two lettered partitions is noted twice, which does not matter to the
        // search below.
        if (number && number->PartitionNumber != floppy_partition)
            lettered_disks.push_back(number->DeviceNumber);
        out << static_cast<char>(drive.letter) << ": " << drive_type_name(drive.type) << ", "
            << file_system_of(kernel, drive.letter) << ", " << backing_of(layout, config, disks, drive.letter, number)
            << "\n";
    }
    for (const host::AttachedDisk &disk : disks) {
        // The removable mark is printed for hard disks only, since "floppy" already says as much.
        out << (disk.floppy ? "floppy " : "disk ") << disk.number << ": " << disk.image_path
            << (disk.removable && !disk.floppy ? " (removable)" : "");
        bool lettered = std::find(lettered_disks.begin(), lettered_disks.end(), disk.number) != lettered_disks.end();
        if (!disk.floppy && !lettered)
            out << ", no letter: " << why_no_letter(kernel, disk.number);
        out << "\n";
    }
    return out.str();
}

} // namespace tools
