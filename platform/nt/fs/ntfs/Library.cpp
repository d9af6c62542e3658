/*
 * Carries out file operations on one mounted NTFS volume through libntfs-3g, turning file
 * references and UTF-16 names into library calls and errno values into Outcome results.
 * Volume::mount ties the library to the sector device through a channel, and the State it fills
 * serves the later calls until the destructor unmounts. Operations open their inodes by reference
 * for the length of the call, so a caller holds FileIds and no library objects. Reads leave the
 * closing to the smart pointers, whereas most changes end in close_all, because a close writes the
 * inode back and can fail. A stream's attribute has to be closed before its inode, which scopes
 * and declaration order see to.
 */
#include "nt/fs/ntfs/Library.h"

#include "nt/fs/ntfs/SectorDevice.h"

#include "nt/fs/ntfs/Ntfs3g.h"


#include <cerrno>
#include <cstring>

namespace nt::fs::ntfs::lib {

// The library's device callbacks get the channel as their private data, so it sits at a fixed heap
// address and has to outlive the mounted volume. The destructor of Volume unmounts before these
// members go.
struct Volume::State {
    std::unique_ptr<SectorChannel> channel;
    ntfs_volume *volume = nullptr;
};

namespace {

constexpr const char device_name[] = "korvana-volume";
// Counted in UTF-16 units. NTFS stores a name's length in one byte, so a length checked against
// this can be narrowed to u8 without loss.
constexpr std::size_t max_name_length = 255;
constexpr u32 windows_attribute_mask = 0x0000FFFF; // above are libntfs-3g's own index flags
constexpr u8 dos_name_type = FILE_NAME_DOS;

// Drops the result of the close, which suits reads and error paths. A change that has to report a
// failed write-back goes through close_all instead.
struct InodeCloser {
    void operator()(ntfs_inode *inode) const { ntfs_inode_close(inode); }
};
using Inode = std::unique_ptr<ntfs_inode, InodeCloser>;

// An open attribute points at its inode, so an Attribute is declared after its Inode or in an
// inner scope, and so goes first.
struct AttributeCloser {
    void operator()(ntfs_attr *attribute) const { ntfs_attr_close(attribute); }
};
using Attribute = std::unique_ptr<ntfs_attr, AttributeCloser>;

// The context keeps the position of a walk over a file's attributes, so a new walk takes a new
// context.
struct SearchCloser {
    void operator()(ntfs_attr_search_ctx *context) const { ntfs_attr_put_search_ctx(context); }
};
using Search = std::unique_ptr<ntfs_attr_search_ctx, SearchCloser>;

// Reads the errno of the call that just failed, so nothing that could change errno may come
// between. The result is built before the caller's locals are destroyed, so their closers cannot
// disturb it. An errno of 0 becomes EIO, which keeps a failure from carrying 0 as its error.
template <class T>
Outcome<T> failure()
{
    return Outcome<T>::failed(errno ? errno : EIO);
}

// MREF keeps the low 48 bits, so the record number alone picks the inode and the sequence number
// plays no part: 0x0005000000000040 opens record 0x40.
Outcome<Inode> open_inode(ntfs_volume *volume, FileId id)
{
    Inode inode(ntfs_inode_open(volume, MREF(id)));
    if (!inode)
        return failure<Inode>();
    return inode;
}

// libntfs-3g takes names as writable arrays of little-endian units, which char16_t is here.
std::u16string unit_copy(std::u16string_view name)
{
    return std::u16string(name);
}

// Points into the string itself, so the string has to stay alive and unresized while the library
// uses the pointer.
ntfschar *units(std::u16string &name)
{
    return reinterpret_cast<ntfschar *>(name.data());
}

// An empty name becomes AT_UNNAMED rather than null, because a null name makes an attribute lookup
// match streams of every name.
ntfschar *stream_name(std::u16string &name)
{
    return name.empty() ? AT_UNNAMED : units(name);
}

// Names of different length are unequal at once; otherwise the units are compared after folding
// through the volume's own upcase table, so the answer depends on the volume and not on the host's
// locale.
bool same_name(ntfs_volume *volume, std::u16string_view a, std::u16string_view b)
{
    return ntfs_names_are_equal(reinterpret_cast<const ntfschar *>(a.data()), a.size(),
                                reinterpret_cast<const ntfschar *>(b.data()), b.size(), IGNORE_CASE, volume->upcase,
                                volume->upcase_len);
}

// The name of the file's data stream as it is stored, found ignoring case as Windows finds it;
// the name asked for when there is none such.
std::u16string stored_stream(ntfs_inode *inode, std::u16string_view stream)
{
    if (stream.empty())
        return {};
    // The library opens and removes attributes by exact case, so the stored spelling is needed
    // first: asked for "ZONE" where the file holds "Zone", the walk gives "Zone".
    Search search(ntfs_attr_get_search_ctx(inode, nullptr));
    if (!search)
        return std::u16string(stream);
    // No name given matches the data streams of every name.
    while (!ntfs_attr_lookup(AT_DATA, nullptr, 0, CASE_SENSITIVE, 0, nullptr, 0, search.get())) {
        // The record belongs to the search context and the next lookup moves on from it, so the
        // name is copied out before it is compared or returned.
        const ATTR_RECORD *record = search->attr;
        std::u16string name(record->name_length, u'\0');
        // The name's offset counts bytes from the start of the record, its length counts UTF-16
        // units: a name of 4 units takes 8 bytes.
        std::memcpy(name.data(), reinterpret_cast<const u8 *>(record) + le16_to_cpu(record->name_offset),
                    name.size() * sizeof(char16_t));
        if (same_name(inode->vol, name, stream))
            return name;
    }
    // Also reached when the walk broke off with an error. The caller's own library call then uses
    // the name as asked and gives the answer for a stream that is not there.
    return std::u16string(stream);
}

// The result refers to the inode, which the caller keeps open for as long as it uses the
// attribute. A stream that does not exist is a failure here, not an empty result.
Outcome<Attribute> open_stream(ntfs_inode *inode, std::u16string_view stream)
{
    std::u16string name = stored_stream(inode, stream);
    Attribute attribute(ntfs_attr_open(inode, AT_DATA, stream_name(name), static_cast<u32>(name.size())));
    if (!attribute)
        return failure<Attribute>();
    return attribute;
}

// The flag constant is defined in the record's little-endian order, so the two are combined
// without conversion.
bool is_directory(const ntfs_inode *inode)
{
    return inode->mrec->flags & MFT_RECORD_IS_DIRECTORY;
}

// The id is the whole reference from the directory index, sequence number included.
struct Entry {
    std::u16string name;
    FileId id;
};

// ntfs_readdir calls this for the names it finds, with the vector of entries_of as context.
// Answering 0 asks for the next name, also for one that was skipped; any other answer would end
// the reading.
int collect(void *context, const ntfschar *name, const int length, const int, const s64, const MFT_REF reference,
            const unsigned)
{
    // The range test needs the bare record number, while the entry stored below keeps the full
    // reference.
    u64 number = MREF(reference);
    // The system files of the root are no names a Windows caller sees.
    if (number < FILE_first_user && number != FILE_root)
        return 0;
    std::u16string text(reinterpret_cast<const char16_t *>(name), static_cast<std::size_t>(length));
    // Leaving out both dot names is what lets is_empty_directory simply ask whether the list is
    // empty.
    if (text == u"." || text == u"..")
        return 0;
    static_cast<std::vector<Entry> *>(context)->push_back({std::move(text), reference});
    return 0;
}

// Gathers all names before returning, so callers can open the entries' inodes one after another
// while the directory itself is closed again.
Outcome<std::vector<Entry>> entries_of(ntfs_volume *volume, FileId directory)
{
    auto inode = open_inode(volume, directory);
    if (!inode)
        return Outcome<std::vector<Entry>>::failed(inode.error());
    if (!is_directory(inode->get()))
        return Outcome<std::vector<Entry>>::failed(ENOTDIR);
    std::vector<Entry> entries;
    // The reading starts at 0 and takes a single call, since collect never asks it to stop.
    s64 position = 0;
    if (ntfs_readdir(inode->get(), &position, &entries, collect))
        return failure<std::vector<Entry>>();
    return entries;
}

// The DOS alias of a name the file has in the directory, when it has one.
std::u16string dos_name_of(ntfs_inode *inode, FileId directory)
{
    // Failing to get a context looks the same to the caller as a file without an alias, so a
    // listing goes on with an empty short name.
    Search search(ntfs_attr_get_search_ctx(inode, nullptr));
    if (!search)
        return {};
    while (!ntfs_attr_lookup(AT_FILE_NAME, AT_UNNAMED, 0, CASE_SENSITIVE, 0, nullptr, 0, search.get())) {
        const ATTR_RECORD *record = search->attr;
        // File name attributes are always resident, so the value lies within the record, at
        // value_offset bytes from its start.
        const auto *name = reinterpret_cast<const FILE_NAME_ATTR *>(reinterpret_cast<const u8 *>(record) +
                                                                    le16_to_cpu(record->value_offset));
        // A file can have names in several directories, so the parent has to match as well,
        // compared by record number alone. A name that serves as long and DOS name at once has a
        // type of its own and yields no alias here.
        if (name->file_name_type == dos_name_type && MREF_LE(name->parent_directory) == MREF(directory)) {
            // The name lies unaligned in the record.
            std::u16string text(name->file_name_length, u'\0');
            std::memcpy(text.data(), reinterpret_cast<const u8 *>(name) + offsetof(FILE_NAME_ATTR, file_name),
                        text.size() * sizeof(char16_t));
            return text;
        }
    }
    return {};
}

// Leaves size and allocated at 0, since they depend on the stream; callers fill them in from the
// attribute they open.
FileInfo info_of(ntfs_inode *inode)
{
    FileInfo info;
    // Rebuilt from the record, so the id carries the current sequence number even if the inode was
    // opened without one: record 0x40 with sequence number 5 gives 0x0005000000000040.
    info.id = MK_MREF(inode->mft_no, le16_to_cpu(inode->mrec->sequence_number));
    info.directory = is_directory(inode);
    // The directory bit is cleared here and set again from the MFT record's flag, so that
    // attributes and the directory field agree whatever the stored flags hold.
    info.attributes = le32_to_cpu(inode->flags) & windows_attribute_mask & ~attribute_directory;
    if (info.directory)
        info.attributes |= attribute_directory;
    info.times.creation = sle64_to_cpu(inode->creation_time);
    info.times.last_write = sle64_to_cpu(inode->last_data_change_time);
    info.times.change = sle64_to_cpu(inode->last_mft_change_time);
    info.times.last_access = sle64_to_cpu(inode->last_access_time);
    info.links = le16_to_cpu(inode->mrec->link_count);
    return info;
}

// Bits in kept are replaced by those of value and the others stay: flags 0x821 with kept 0x27 and
// value 0x02 become 0x802. A kept of 0 changes no bit but still marks the inode for writing.
void set_flags(ntfs_inode *inode, u32 kept, u32 value)
{
    u32 flags = (le32_to_cpu(inode->flags) & ~kept) | (value & kept);
    inode->flags = static_cast<FILE_ATTR_FLAGS>(cpu_to_le32(flags));
    ntfs_inode_mark_dirty(inode);
    // NTFS repeats flags and times in the directory entries of a file's names; this mark has those
    // copies brought up to date when the inode is synced.
    NInoFileNameSetDirty(inode);
}

// Sets the write and change times and the archive bit in memory only. They reach the disk when the
// inode is closed, so callers go on to close_all.
void mark_written(ntfs_inode *inode)
{
    ntfs_inode_update_times(inode, static_cast<ntfs_time_update_flags>(NTFS_UPDATE_MCTIME));
    set_flags(inode, attribute_archive, attribute_archive);
}

// Closes in the order of the arguments, goes on to the second even when the first fails, and
// reports the first error. Each pointer is released before its close, so that the smart pointer
// does not close it again.
Status close_all(Inode first, Inode second = {})
{
    int error = 0;
    if (first && ntfs_inode_close(first.release()))
        error = errno;
    if (second && ntfs_inode_close(second.release()) && !error)
        error = errno;
    return error ? Status::failed(error) : Status(Done{});
}

} // namespace

Volume::Volume(std::unique_ptr<State> state) : state_(std::move(state)) {}

Volume::~Volume()
{
    // The unmount may still write through the channel, so it happens here, while state_ is intact.
    // FALSE asks for an unforced unmount.
    ntfs_umount(state_->volume, FALSE);
}

// The channel works on the caller's device, which therefore has to outlive the volume returned.
Outcome<std::unique_ptr<Volume>> Volume::mount(BlockDevice &device)
{
    auto state = std::make_unique<State>();
    state->channel = std::make_unique<SectorChannel>(SectorChannel{device, 0, {}});
    ntfs_device *dev = ntfs_device_alloc(device_name, 0, &sector_operations(), state->channel.get());
    if (!dev)
        return failure<std::unique_ptr<Volume>>();
    // A mount that succeeds takes over dev, and the later unmount frees it; after a failed one it
    // is still ours to free.
    state->volume = ntfs_device_mount(dev, NTFS_MNT_NONE);
    if (!state->volume) {
        // Kept before ntfs_device_free, which may change errno.
        int error = errno ? errno : EINVAL;
        ntfs_device_free(dev);
        return Outcome<std::unique_ptr<Volume>>::failed(error);
    }
    return std::unique_ptr<Volume>(new Volume(std::move(state)));
}

// This is the bare record number, which is enough for open_inode. info() gives the root with its
// sequence number, so the two are comparable only after masking with record_number_mask.
FileId Volume::root() const
{
    return FILE_root;
}

std::u16string Volume::label() const
{
    // vol_ni is opened by the mount and stays with the volume, so only the attribute is closed
    // here.
    Attribute name(ntfs_attr_open(state_->volume->vol_ni, AT_VOLUME_NAME, AT_UNNAMED, 0));
    if (!name)
        return {};
    // data_size is in bytes: a value of 10 bytes makes room for 5 units.
    std::u16string text(static_cast<std::size_t>(name->data_size) / sizeof(char16_t), u'\0');
    s64 read = ntfs_attr_pread(name.get(), 0, static_cast<s64>(text.size() * sizeof(char16_t)), text.data());
    // A failed read gives an empty label, just as a missing attribute does, and a short one cuts
    // the text to what arrived.
    text.resize(read > 0 ? static_cast<std::size_t>(read) / sizeof(char16_t) : 0);
    return text;
}

Status Volume::set_label(std::u16string_view label)
{
    ntfs_volume *volume = state_->volume;
    std::u16string text = unit_copy(label);
    if (ntfs_volume_rename(volume, units(text), static_cast<int>(text.size())))
        return failure<Done>();
    // The inode stays open as long as the volume does, so no close at the end of this call would
    // write the new label back.
    if (ntfs_inode_sync(volume->vol_ni))
        return failure<Done>();
    return Done{};
}

Outcome<Space> Volume::space()
{
    ntfs_volume *volume = state_->volume;
    // Sets the volume's free_clusters, so it has to succeed before that field is read below.
    if (ntfs_volume_get_free_space(volume))
        return failure<Space>();
    return Space{static_cast<std::uint64_t>(volume->nr_clusters), static_cast<std::uint64_t>(volume->free_clusters),
                 volume->cluster_size, volume->sector_size};
}

// A name that is not there is a success holding an empty optional; an error means that the
// directory could not be read or is none. The search reads the whole directory and compares name
// by name, so its cost grows with the directory.
Outcome<std::optional<Found>> Volume::look_up(FileId directory, std::u16string_view name)
{
    auto entries = entries_of(state_->volume, directory);
    if (!entries)
        return Outcome<std::optional<Found>>::failed(entries.error());
    for (Entry &entry : *entries)
        if (same_name(state_->volume, entry.name, name))
            return std::optional<Found>(Found{entry.id, std::move(entry.name)});
    return std::optional<Found>();
}

Outcome<FileId> Volume::create(FileId directory, std::u16string_view name, bool is_directory, std::uint32_t attributes)
{
    // Has to come before the length is narrowed to u8 for ntfs_create, where 256 units would turn
    // into 0.
    if (name.size() > max_name_length)
        return Outcome<FileId>::failed(ENAMETOOLONG);
    auto parent = open_inode(state_->volume, directory);
    if (!parent)
        return Outcome<FileId>::failed(parent.error());
    std::u16string copy = unit_copy(name);
    Inode created(ntfs_create(parent->get(), 0, units(copy), static_cast<u8>(copy.size()),
                              is_directory ? S_IFDIR : S_IFREG));
    if (!created)
        return failure<FileId>();
    // Bits outside settable_attributes are dropped without an error.
    set_flags(created.get(), settable_attributes, attributes);
    // Taken now because the close below frees the inode.
    FileId id = MK_MREF(created->mft_no, le16_to_cpu(created->mrec->sequence_number));
    // The new name's index entry is in the parent as we hold it: the file's names are brought up
    // to date against that, not against a second, older copy of the parent.
    int error = ntfs_inode_close_in_dir(created.release(), parent->get()) ? errno : 0;
    // The file's own close error is already kept in error, so the parent is closed in either case.
    // When both fail, the parent's error is the one returned.
    if (auto closed = close_all(std::move(*parent)); !closed)
        return Outcome<FileId>::failed(closed.error());
    if (error)
        return Outcome<FileId>::failed(error);
    return id;
}

Outcome<std::vector<Listed>> Volume::list(FileId directory)
{
    auto entries = entries_of(state_->volume, directory);
    if (!entries)
        return Outcome<std::vector<Listed>>::failed(entries.error());
    std::vector<Listed> listed;
    for (Entry &entry : *entries) {
        auto inode = open_inode(state_->volume, entry.id);
        if (!inode)
            continue; // a name whose record is unreadable is left out rather than failing the listing
        // The alias is looked for among the file's names in this very directory, since a hard link
        // elsewhere may have another.
        Listed item{std::move(entry.name), dos_name_of(inode->get(), directory), info_of(inode->get())};
        // A directory keeps size 0, and so does a file whose unnamed stream cannot be opened; that
        // file is still listed.
        if (!item.info.directory)
            if (auto data = open_stream(inode->get(), u"")) {
                item.info.size = static_cast<std::uint64_t>((*data)->data_size);
                item.info.allocated = static_cast<std::uint64_t>((*data)->allocated_size);
            }
        listed.push_back(std::move(item));
    }
    return listed;
}

Outcome<bool> Volume::is_empty_directory(FileId directory)
{
    auto entries = entries_of(state_->volume, directory);
    if (!entries)
        return Outcome<bool>::failed(entries.error());
    // Counts what collect lets through, so a root that holds nothing but system files is empty.
    return entries->empty();
}

// Nothing changes until ntfs_delete has both inodes, so failing to open either leaves the
// directory as it was.
Status Volume::remove(FileId directory, FileId file, std::u16string_view name)
{
    auto inode = open_inode(state_->volume, file);
    if (!inode)
        return Status::failed(inode.error());
    auto parent = open_inode(state_->volume, directory);
    if (!parent)
        return Status::failed(parent.error());
    std::u16string copy = unit_copy(name);
    // ntfs_delete closes both inodes whatever it answers.
    if (ntfs_delete(state_->volume, nullptr, inode->release(), parent->release(), units(copy), static_cast<u8>(copy.size())))
        return failure<Done>();
    return Done{};
}

// Adds the new name before it takes the old one away. A failed link leaves the old name in place,
// and the file never passes through a state without names, in which it would be deleted.
Status Volume::move(FileId file, FileId from, std::u16string_view old_name, FileId to, std::u16string_view new_name)
{
    if (new_name.size() > max_name_length)
        return Status::failed(ENAMETOOLONG);
    {
        // Both inodes are closed within this scope, because remove opens the file again by its id
        // and must find the new link on the record rather than work from a second copy.
        auto inode = open_inode(state_->volume, file);
        if (!inode)
            return Status::failed(inode.error());
        auto target = open_inode(state_->volume, to);
        if (!target)
            return Status::failed(target.error());
        std::u16string copy = unit_copy(new_name);
        if (ntfs_link(inode->get(), target->get(), units(copy), static_cast<u8>(copy.size())))
            return failure<Done>();
        // The directory goes first, so that the file's names are synced against what it now holds.
        if (auto closed = close_all(std::move(*target), std::move(*inode)); !closed)
            return closed;
    }
    return remove(from, file, old_name);
}

Outcome<FileInfo> Volume::info(FileId file, std::u16string_view stream)
{
    auto inode = open_inode(state_->volume, file);
    if (!inode)
        return Outcome<FileInfo>::failed(inode.error());
    FileInfo info = info_of(inode->get());
    // A directory has no unnamed data stream to open, so it is skipped unless the caller names a
    // stream, which a directory can have.
    if (!info.directory || !stream.empty()) {
        auto data = open_stream(inode->get(), stream);
        if (!data)
            return Outcome<FileInfo>::failed(data.error());
        info.size = static_cast<std::uint64_t>((*data)->data_size);
        info.allocated = static_cast<std::uint64_t>((*data)->allocated_size);
    }
    return info;
}

Outcome<bool> Volume::has_stream(FileId file, std::u16string_view stream)
{
    auto inode = open_inode(state_->volume, file);
    if (!inode)
        return Outcome<bool>::failed(inode.error());
    std::u16string name = stored_stream(inode->get(), stream);
    // A stream that is not there answers false, not an error; errors come from opening the file.
    return ntfs_attr_exist(inode->get(), AT_DATA, stream_name(name), static_cast<u32>(name.size())) != 0;
}

Status Volume::add_stream(FileId file, std::u16string_view stream)
{
    auto inode = open_inode(state_->volume, file);
    if (!inode)
        return Status::failed(inode.error());
    // The name is stored in the caller's spelling. No existing stream is looked for here, so the
    // caller asks has_stream first.
    std::u16string name = unit_copy(stream);
    // A null value of length 0 makes the stream empty; its content comes with later writes.
    if (ntfs_attr_add(inode->get(), AT_DATA, units(name), static_cast<u8>(name.size()), nullptr, 0))
        return failure<Done>();
    mark_written(inode->get());
    return close_all(std::move(*inode));
}

Status Volume::remove_stream(FileId file, std::u16string_view stream)
{
    auto inode = open_inode(state_->volume, file);
    if (!inode)
        return Status::failed(inode.error());
    // The removal matches by exact case, so the stored spelling has to be used.
    std::u16string name = stored_stream(inode->get(), stream);
    if (ntfs_attr_remove(inode->get(), AT_DATA, units(name), static_cast<u32>(name.size())))
        return failure<Done>();
    return close_all(std::move(*inode));
}

Outcome<std::size_t> Volume::read(FileId file, std::u16string_view stream, std::uint64_t offset, void *data,
                                  std::size_t length)
{
    auto inode = open_inode(state_->volume, file);
    if (!inode)
        return Outcome<std::size_t>::failed(inode.error());
    auto attribute = open_stream(inode->get(), stream);
    if (!attribute)
        return Outcome<std::size_t>::failed(attribute.error());
    std::size_t done = 0;
    // One call may return less than asked, so the loop goes on until the buffer is full or the
    // stream ends. For 50 bytes at offset 90 of a 100-byte stream, the first pass gives 10, the
    // next 0, and the result is 10.
    while (done < length) {
        s64 read = ntfs_attr_pread(attribute->get(), static_cast<s64>(offset + done), static_cast<s64>(length - done),
                                   static_cast<u8 *>(data) + done);
        // An error after some passes fails the whole read, and the count so far is not reported.
        if (read < 0)
            return failure<std::size_t>();
        if (read == 0)
            break;
        done += static_cast<std::size_t>(read);
    }
    return done;
}

namespace {

// A file grows as Windows grows it: the clusters of the extension are taken before a byte of the
// write goes in, so a write the volume has no room for fails whole and changes nothing, and the
// file is sparse only when someone made it so (libntfs-3g would leave the extension a hole).
Status reserve_extension(ntfs_attr *attribute, s64 end)
{
    // A write within the present size needs no new room, and a stream already sparse may keep its
    // holes.
    if (end <= attribute->data_size || (attribute->data_flags & ATTR_IS_SPARSE))
        return Done{};
    s64 old_size = attribute->data_size;
    if (ntfs_attr_truncate_solid(attribute, end) == 0)
        return Done{};
    // Kept before the truncation back to the old size, which may change errno.
    int error = errno ? errno : ENOSPC;
    ntfs_attr_truncate(attribute, old_size);
    return Status::failed(error);
}

} // namespace

Status Volume::write(FileId file, std::u16string_view stream, std::uint64_t offset, const void *data, std::size_t length)
{
    auto inode = open_inode(state_->volume, file);
    if (!inode)
        return Status::failed(inode.error());
    {
        // The inner scope closes the attribute before close_all closes the inode it belongs to.
        auto attribute = open_stream(inode->get(), stream);
        if (!attribute)
            return Status::failed(attribute.error());
        // The end decides what is reserved: 30 bytes at offset 90 of a 100-byte stream end at 120,
        // so 20 bytes are added.
        if (Status reserved = reserve_extension(attribute->get(), static_cast<s64>(offset + length)); !reserved)
            return reserved;
        std::size_t done = 0;
        while (done < length) {
            s64 written = ntfs_attr_pwrite(attribute->get(), static_cast<s64>(offset + done),
                                           static_cast<s64>(length - done), static_cast<const u8 *>(data) + done);
            // Writing 0 bytes makes no progress and would repeat without end, so it counts as a
            // full volume.
            if (written <= 0)
                return written < 0 ? failure<Done>() : Status::failed(ENOSPC);
            done += static_cast<std::size_t>(written);
        }
    }
    // Reached only when all the bytes are in; a write that fails midway returns before the times
    // and the archive bit are touched.
    mark_written(inode->get());
    return close_all(std::move(*inode));
}

Status Volume::resize(FileId file, std::u16string_view stream, std::uint64_t size)
{
    auto inode = open_inode(state_->volume, file);
    if (!inode)
        return Status::failed(inode.error());
    {
        auto attribute = open_stream(inode->get(), stream);
        if (!attribute)
            return Status::failed(attribute.error());
        // Growing goes without reserve_extension, so room for the added range is not claimed in
        // advance as it is for a write.
        if (ntfs_attr_truncate(attribute->get(), static_cast<s64>(size)))
            return failure<Done>();
    }
    mark_written(inode->get());
    return close_all(std::move(*inode));
}

Status Volume::set_basic(FileId file, const Times &times, std::optional<std::uint32_t> attributes)
{
    auto inode = open_inode(state_->volume, file);
    if (!inode)
        return Status::failed(inode.error());
    ntfs_inode *node = inode->get();
    auto set = [](ntfs_time &field, std::int64_t value) {
        if (value)
            field = cpu_to_sle64(value);
    };
    set(node->creation_time, times.creation);
    set(node->last_data_change_time, times.last_write);
    set(node->last_mft_change_time, times.change);
    set(node->last_access_time, times.last_access);
    // Called even when no attributes are given: a mask of 0 changes no flag, but the dirty marks
    // are what get the times above written at the close.
    set_flags(node, attributes ? settable_attributes : 0, attributes.value_or(0));
    return close_all(std::move(*inode));
}

namespace {

// A stream's first extent tells its sizes; later extents of one stream are no streams of their own.
std::optional<StreamEntry> stream_of(const ATTR_RECORD *record)
{
    // non_resident is tested first because a resident record uses the bytes of lowest_vcn for
    // something else.
    if (record->non_resident && sle64_to_cpu(record->lowest_vcn) != 0)
        return std::nullopt;
    const auto *name = reinterpret_cast<const char16_t *>(reinterpret_cast<const u8 *>(record) +
                                                          le16_to_cpu(record->name_offset));
    StreamEntry entry{std::u16string(name, record->name_length), 0, 0};
    if (record->non_resident) {
        entry.size = static_cast<std::uint64_t>(sle64_to_cpu(record->data_size));
        entry.allocated = static_cast<std::uint64_t>(sle64_to_cpu(record->allocated_size));
    } else {
        entry.size = le32_to_cpu(record->value_length);
        // Adding 7 and clearing the low three bits rounds up: 13 bytes take 16, 8 stay 8 and an
        // empty value takes 0.
        entry.allocated = (entry.size + 7) & ~std::uint64_t{7}; // resident values are kept 8-byte aligned
    }
    return entry;
}

// What libntfs-3g's descriptor calls need of a caller: the volume, and no mapping of users.
SECURITY_CONTEXT security_context(ntfs_volume *volume)
{
    SECURITY_CONTEXT context{};
    context.vol = volume;
    return context;
}

} // namespace

Outcome<std::vector<StreamEntry>> Volume::streams(FileId file)
{
    auto inode = open_inode(state_->volume, file);
    if (!inode)
        return Outcome<std::vector<StreamEntry>>::failed(inode.error());
    Search search(ntfs_attr_get_search_ctx(inode->get(), nullptr));
    if (!search)
        return failure<std::vector<StreamEntry>>();
    std::vector<StreamEntry> streams;
    // A null name asks for data attributes of every name.
    while (!ntfs_attr_lookup(AT_DATA, nullptr, 0, CASE_SENSITIVE, 0, nullptr, 0, search.get()))
        if (auto entry = stream_of(search->attr))
            streams.push_back(std::move(*entry));
    // The walk ends with a failed lookup, and ENOENT is its normal end. With any other errno the
    // list may be incomplete, so it is not handed out.
    if (errno != ENOENT)
        return failure<std::vector<StreamEntry>>();
    return streams;
}

Outcome<std::vector<std::byte>> Volume::security(FileId file)
{
    auto inode = open_inode(state_->volume, file);
    if (!inode)
        return Outcome<std::vector<std::byte>>::failed(inode.error());
    SECURITY_CONTEXT context = security_context(state_->volume);
    // Asked with no room, the call tells the length the descriptor needs.
    int length = ntfs_get_ntfs_acl(&context, inode->get(), nullptr, 0);
    if (length <= 0)
        return failure<std::vector<std::byte>>();
    std::vector<std::byte> descriptor(static_cast<std::size_t>(length));
    // The second call has to give the length that was asked for, or the buffer does not hold
    // exactly one whole descriptor.
    if (ntfs_get_ntfs_acl(&context, inode->get(), reinterpret_cast<char *>(descriptor.data()), descriptor.size()) !=
        length)
        return failure<std::vector<std::byte>>();
    return descriptor;
}

Status Volume::set_security(FileId file, const std::vector<std::byte> &descriptor)
{
    auto inode = open_inode(state_->volume, file);
    if (!inode)
        return Status::failed(inode.error());
    SECURITY_CONTEXT context = security_context(state_->volume);
    // Nonzero means failure here, whereas ntfs_get_ntfs_acl gives a length and fails with 0 or
    // less.
    if (ntfs_set_ntfs_acl(&context, inode->get(), reinterpret_cast<const char *>(descriptor.data()), descriptor.size(),
                          0))
        return failure<Done>();
    return Done{};
}

} // namespace nt::fs::ntfs::lib
