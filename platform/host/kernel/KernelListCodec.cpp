// The codecs of the kernel's list replies: directory entries, DOS device targets, drives, disks.
#include "host/kernel/KernelCalls.h"

namespace host::kernel {
namespace {

using wire::DecodeError;
using wire::Fault;

// Lists are a count and that many entries; a reply that runs short or long is refused whole.
template <typename Entry, typename TakeEntry>
Fault take_list(wire::Reader &in, std::vector<Entry> &entries, TakeEntry take_entry)
{
    // The count is read before the list is touched, so a reply too short even for it leaves the
    // old entries in place.
    wire::CountRecord count{};
    if (!in.take(count))
        return DecodeError::truncated;
    entries.clear();
    // The reader is asked before each entry as well as the count. A count of a million with bytes
    // for two entries ends soon after the second, and since nothing is reserved from the count,
    // the list grows only by what was decoded.
    for (std::uint32_t i = 0; i < count.count && in.ok(); ++i) {
        Entry entry{};
        if (take_entry(entry))
            entries.push_back(std::move(entry));
    }
    // The reader's state decides the result. Entries decoded before a failure stay in the list, so
    // a caller looks at the fault before using them.
    return in.ok() ? Fault{} : Fault{DecodeError::truncated};
}

} // namespace

void put(wire::Writer &out, const TextList &r)
{
    out.put(wire::CountRecord{static_cast<std::uint32_t>(r.texts.size())});
    for (const auto &text : r.texts) {
        out.put(wire::TextRecord{wire::byte_size(text)});
        out.put_text(text);
    }
}

Fault take(wire::Reader &in, TextList &r)
{
    return take_list(in, r.texts, [&](std::u16string &text) {
        wire::TextRecord length{};
        // The length has to be taken first, as it tells take_text how far to read; max_path_bytes
        // is the ceiling for each text.
        return in.take(length) && in.take_text(text, length.bytes, wire::max_path_bytes);
    });
}

void put(wire::Writer &out, const DriveList &r)
{
    out.put(wire::CountRecord{static_cast<std::uint32_t>(r.drives.size())});
    // The middle field goes out as zero and take does not look at it. Drive C: of type fixed
    // travels as 0x43, 0, 3.
    for (const DriveLetter &drive : r.drives)
        out.put(DriveRecord{static_cast<std::uint16_t>(drive.letter), 0, static_cast<std::uint32_t>(drive.type)});
}

Fault take(wire::Reader &in, DriveList &r)
{
    return take_list(in, r.drives, [&](DriveLetter &drive) {
        DriveRecord record{};
        if (!in.take(record))
            return false;
        drive = {static_cast<char16_t>(record.letter), static_cast<DriveType>(record.type)};
        return true;
    });
}

void put(wire::Writer &out, const DiskList &r)
{
    out.put(wire::CountRecord{static_cast<std::uint32_t>(r.disks.size())});
    for (const AttachedDisk &disk : r.disks) {
        // Both booleans share one flags field, and the path's length stands in the record ahead of
        // its bytes.
        out.put(DiskRecord{disk.number, disk_flags_of(disk.removable, disk.floppy), wire::byte_size(disk.image_path)});
        out.put_text(disk.image_path);
    }
}

Fault take(wire::Reader &in, DiskList &r)
{
    return take_list(in, r.disks, [&](AttachedDisk &disk) {
        DiskRecord record{};
        if (!in.take(record) || !in.take_text(disk.image_path, record.path_bytes, wire::max_path_bytes))
            return false;
        disk.number = record.number;
        disk.removable = (record.flags & disk_removable) != 0;
        disk.floppy = (record.flags & disk_floppy) != 0;
        return true;
    });
}

} // namespace host::kernel

// The listing is one of the kernel's own records (KernelServices.h): its codec is where lookup finds it.
namespace host {

void put(wire::Writer &out, const DirectoryListing &r)
{
    out.put(wire::CountRecord{static_cast<std::uint32_t>(r.entries.size())});
    for (const DirectoryEntry &e : r.entries) {
        // The two lengths sit in the fixed record and the texts follow, name before short name.
        // The decoder must read them in that same order, or it would cut the bytes at the wrong
        // places.
        out.put(kernel::DirectoryEntryRecord{e.creation_time, e.last_access_time, e.last_write_time,
                                             e.change_time, e.end_of_file, e.allocation_size, e.file_attributes,
                                             wire::byte_size(e.name), wire::byte_size(e.short_name)});
        out.put_text(e.name);
        out.put_text(e.short_name);
    }
    // The end-of-scan mark comes after the last entry, where take looks for it once the list is
    // done.
    out.put(wire::NumberRecord{r.complete ? 1u : 0u});
}

wire::Fault take(wire::Reader &in, DirectoryListing &r)
{
    // take_list is in the unnamed namespace of host::kernel; the qualified name reaches it from
    // here because both are in one translation unit.
    wire::Fault fault = kernel::take_list(in, r.entries, [&](DirectoryEntry &e) {
        kernel::DirectoryEntryRecord record{};
        if (!in.take(record) || !in.take_text(e.name, record.name_bytes, wire::max_path_bytes) ||
            !in.take_text(e.short_name, record.short_name_bytes, wire::max_path_bytes))
            return false;
        e.creation_time = record.creation_time;
        e.last_access_time = record.last_access_time;
        e.last_write_time = record.last_write_time;
        e.change_time = record.change_time;
        e.end_of_file = record.end_of_file;
        e.allocation_size = record.allocation_size;
        e.file_attributes = record.file_attributes;
        return true;
    });
    if (fault)
        return fault;
    wire::NumberRecord complete{};
    if (!in.take(complete))
        return wire::DecodeError::truncated;
    // Just 0 and 1 are accepted: a 2 is a bad field and not read as true. By then the entries have
    // been replaced, while complete still has its old value.
    if (complete.number > 1)
        return wire::DecodeError::bad_field;
    r.complete = complete.number != 0;
    return {};
}

} // namespace host
