/*
 * Keeps a whole directory in memory twice: as the raw bytes of its entries and as the items and
 * label parsed from them. Reading fills the bytes from the fixed root area or a cluster chain and
 * parses them once; lookups then use the items alone. Changes edit the bytes, keep the items or
 * label in step, and write the touched sectors back through the volume. An item is identified by
 * the offset of its short entry in those bytes, so bytes and items must change together.
 */
#include "nt/fs/fat/Directory.h"

#include "nt/rtl/Upcase.h"

#include <algorithm>
#include <cstring>

namespace nt::fs::fat {
namespace {

constexpr u32 max_directory_bytes = 65536 * entry_size; // the most entries a directory may hold
constexpr unsigned max_alias_number = 999999;
constexpr char16_t long_name_end = 0x0000;
constexpr char16_t long_name_padding = 0xFFFF;
// Short names are stored as 11 characters padded with spaces and without a dot. The terminator of
// these arrays is not part of the comparison.
constexpr char dot_name[short_name_length + 1] = ".          ";
constexpr char dot_dot_name[short_name_length + 1] = "..         ";

// The caller must make sure that a whole record lies at the offset.
template <class Record>
Record entry_at(const std::vector<u8> &bytes, u32 offset)
{
    Record record;
    std::memcpy(&record, bytes.data() + offset, sizeof record);
    return record;
}

// The attributes of a long entry include the volume label bit, so parse has to ask this before it
// looks for a label.
bool is_long_entry(const ShortEntry &entry)
{
    return (entry.attributes & attribute_long_name_mask) == attribute_long_name;
}

// The pieces of a long name as its entries hold them: 13 characters each.
void characters_of(const LongEntry &entry, char16_t (&out)[long_entry_characters])
{
    // The 13 characters lie in three separate fields of 5, 6 and 2.
    std::memcpy(out, entry.name1, sizeof entry.name1);
    std::memcpy(out + 5, entry.name2, sizeof entry.name2);
    std::memcpy(out + 11, entry.name3, sizeof entry.name3);
}

void set_characters(LongEntry &entry, const char16_t (&in)[long_entry_characters])
{
    std::memcpy(entry.name1, in, sizeof entry.name1);
    std::memcpy(entry.name2, in + 5, sizeof entry.name2);
    std::memcpy(entry.name3, in + 11, sizeof entry.name3);
}

// Assembles long names from the entries before each short entry; a piece out of order or with
// the wrong checksum makes the short entry stand alone, as the name's owner left it.
struct LongNameCollector {
    std::vector<std::u16string> pieces; // by order, 1 first
    u32 first_offset = 0;
    // The order of the last piece accepted. It counts down, and 1 means that the whole name has
    // been seen.
    u8 expected = 0;
    u8 checksum = 0;
    bool active = false;

    // Only the flag is cleared. parse still reads first_offset after finish has called this.
    void reset() { active = false; }

    // Pieces are stored last first, so a name of 30 characters arrives as orders 3, 2, 1, with the
    // flag on 3. That first entry fixes the number of pieces and the checksum the others must
    // share.
    void add(const LongEntry &entry, u32 offset)
    {
        u8 order = entry.order & long_entry_order_mask;
        // A flagged entry starts a new name even when an earlier one is unfinished, whose pieces
        // are then dropped.
        if (entry.order & last_long_entry_flag) {
            if (order == 0) {
                reset();
                return;
            }
            pieces.assign(order, std::u16string{});
            first_offset = offset;
            expected = order;
            checksum = entry.checksum;
            // After order 1, an entry of order 0 would pass as the next in the countdown. The test
            // for zero keeps it from indexing before the first piece.
            active = true;
        } else if (!active || order != expected - 1 || entry.checksum != checksum || order == 0) {
            reset();
            return;
        } else {
            expected = order;
        }
        char16_t characters[long_entry_characters];
        characters_of(entry, characters);
        std::u16string piece;
        // A name that fills its last piece exactly has no terminator; otherwise stopping here
        // keeps the padding out.
        for (char16_t c : characters) {
            if (c == long_name_end)
                break;
            piece += c;
        }
        pieces[order - 1] = std::move(piece);
    }

    // The checksum ties the pieces to this very short entry. A tool that knows only short names
    // may have replaced the entry and left the old pieces before it. The collector is disarmed in
    // either case, so the pieces cannot attach to a later entry.
    std::optional<std::u16string> finish(const ShortName &name)
    {
        if (!active || expected != 1 || long_name_checksum(name) != checksum) {
            reset();
            return std::nullopt;
        }
        reset();
        std::u16string whole;
        for (const std::u16string &piece : pieces)
            whole += piece;
        // Pieces come in steps of 13 characters, so their sum can pass the limit even when each
        // piece is valid.
        if (whole.empty() || whole.size() > max_long_name)
            return std::nullopt;
        return whole;
    }
};

} // namespace

ShortName DirectoryItem::short_name() const
{
    ShortName name;
    std::memcpy(name.data(), entry.name, short_name_length);
    return name;
}

// Without a long name, the case flags decide how the upper-case short name is shown.
std::u16string DirectoryItem::name() const
{
    return long_name.empty() ? displayed_short_name(short_name(), entry.case_flags) : long_name;
}

bool DirectoryItem::is_dot() const
{
    return std::memcmp(entry.name, dot_name, short_name_length) == 0 ||
           std::memcmp(entry.name, dot_dot_name, short_name_length) == 0;
}

Result<Directory> Directory::read(Volume &volume, u32 first_cluster)
{
    const Geometry &g = volume.geometry;
    Directory directory;
    directory.first_cluster_ = first_cluster;
    // FAT12 and FAT16 keep the root in a fixed area outside the clusters, which fixed_root stands
    // for. On FAT32 the root is a chain like any other directory, so the same value there is an
    // error.
    if (first_cluster == fixed_root && g.type != FatType::fat32) {
        directory.fixed_ = true;
        directory.bytes_.resize(static_cast<std::size_t>(g.root_sectors) * g.bytes_per_sector);
        if (auto read = volume.read_sectors(g.root_first_sector, g.root_sectors, directory.bytes_.data()); !read)
            return fail(read.error());
        // Whole sectors were read, but only the entries the boot sector declares belong to the
        // root.
        directory.bytes_.resize(static_cast<std::size_t>(g.root_entries) * entry_size);
    } else {
        if (first_cluster == fixed_root)
            return fail(STATUS_FILE_CORRUPT_ERROR);
        auto chain = volume.chain_of(first_cluster);
        if (!chain)
            return fail(chain.error());
        // The length is checked before the buffer is allocated, so a damaged chain cannot demand
        // more than the largest directory.
        if (static_cast<u64>(chain->size()) * g.cluster_bytes() > max_directory_bytes)
            return fail(STATUS_FILE_CORRUPT_ERROR);
        directory.clusters_ = std::move(*chain);
        directory.bytes_.resize(directory.clusters_.size() * g.cluster_bytes());
        // Neighbours in the chain need not be neighbours on the disk, so each cluster is read by
        // itself.
        for (std::size_t i = 0; i < directory.clusters_.size(); ++i)
            if (auto read = volume.read_sectors(g.sector_of_cluster(directory.clusters_[i]), g.sectors_per_cluster,
                                                directory.bytes_.data() + i * g.cluster_bytes());
                !read)
                return fail(read.error());
    }
    directory.parse();
    return directory;
}

// Rebuilds the items and the label from the bytes in one pass, feeding long entries to the
// collector until the short entry they belong to comes up.
void Directory::parse()
{
    items_.clear();
    label_.reset();
    LongNameCollector collector;
    for (u32 offset = 0; offset + entry_size <= bytes_.size(); offset += entry_size) {
        auto entry = entry_at<ShortEntry>(bytes_, offset);
        u8 first = static_cast<u8>(entry.name[0]);
        if (first == end_of_directory_mark)
            break;
        // A deleted entry between the pieces and the short entry breaks the long name.
        if (first == deleted_entry_mark) {
            collector.reset();
            continue;
        }
        if (is_long_entry(entry)) {
            collector.add(entry_at<LongEntry>(bytes_, offset), offset);
            continue;
        }
        DirectoryItem item;
        item.entry = entry;
        item.offset = offset;
        item.first_offset = offset;
        // This runs before the label test so that a label entry also uses up any pieces collected
        // before it.
        auto long_name = collector.finish(item.short_name());
        if (long_name) {
            item.long_name = std::move(*long_name);
            // The item now spans its long entries too, so removing it marks the whole run and
            // leaves no stray pieces.
            item.first_offset = collector.first_offset;
        }
        // Label entries never become items, so a lookup cannot find them. The first one without
        // the directory bit is the volume's label.
        if (entry.attributes & attribute_volume_id) {
            if (!(entry.attributes & attribute_directory) && !label_)
                label_ = item;
            continue;
        }
        items_.push_back(std::move(item));
    }
}

// Matches either name of an item, ignoring case, so a file can be opened by its alias as well as
// by its long name. The dot entries are passed over. The result is a copy and does not follow
// later changes.
std::optional<DirectoryItem> Directory::find(std::u16string_view name) const
{
    for (const DirectoryItem &item : items_) {
        if (item.is_dot())
            continue;
        if ((!item.long_name.empty() && rtl::equal_ignoring_case(item.long_name, name)) ||
            rtl::equal_ignoring_case(short_name_text(item.short_name()), name))
            return item;
    }
    return std::nullopt;
}

// With 4096-byte clusters of 512-byte sectors, offset 5120 lies in clusters_[1], 1024 bytes in,
// which is that cluster's third sector.
u64 Directory::sector_of(const Volume &volume, u32 offset) const
{
    const Geometry &g = volume.geometry;
    if (fixed_)
        return g.root_first_sector + offset / g.bytes_per_sector;
    u32 cluster = clusters_[offset / g.cluster_bytes()];
    return g.sector_of_cluster(cluster) + (offset % g.cluster_bytes()) / g.bytes_per_sector;
}

// Writes the sectors that hold the bytes from `from` up to, not including, `to`. With 512-byte
// sectors, 480 to 544 starts at 0 and takes two sectors. The content comes from bytes_, so edits
// have to be made there first.
Result<void> Directory::write_back(Volume &volume, u32 from, u32 to)
{
    u32 sector_bytes = volume.geometry.bytes_per_sector;
    for (u32 at = from / sector_bytes * sector_bytes; at < to; at += sector_bytes) {
        // The fixed root's last sector may hold fewer entries than it has room for.
        std::vector<u8> sector(sector_bytes, 0);
        std::memcpy(sector.data(), bytes_.data() + at, std::min<std::size_t>(sector_bytes, bytes_.size() - at));
        if (auto written = volume.write_sectors(sector_of(volume, at), 1, sector.data()); !written)
            return written;
    }
    return {};
}

// Finds `count` neighbouring free entries and returns the offset of the first, without marking
// them used. It may lengthen the directory on the disk, but a fixed root cannot grow.
Result<u32> Directory::free_run(Volume &volume, u32 count)
{
    u32 run = 0;
    for (u32 offset = 0; offset + entry_size <= bytes_.size(); offset += entry_size) {
        u8 first = bytes_[offset];
        if (first == end_of_directory_mark || first == deleted_entry_mark) {
            // For three entries with the third free one at offset 128, the run began at 128 - 2 *
            // 32 = 64.
            if (++run == count)
                return offset - (count - 1) * entry_size;
        } else {
            run = 0;
        }
    }
    // A cluster more for the directory, zero-filled so that it ends the directory. Clusters added
    // for a run that still does not fit go back, so a name that finds no room costs nothing.
    if (fixed_)
        return fail(STATUS_DISK_FULL);
    const Geometry &g = volume.geometry;
    const std::size_t had_clusters = clusters_.size();
    auto give_back = [&](NTSTATUS status) {
        volume.truncate(clusters_, had_clusters);
        bytes_.resize(had_clusters * g.cluster_bytes());
        return fail(status);
    };
    while (true) {
        if (bytes_.size() + g.cluster_bytes() > max_directory_bytes)
            return give_back(STATUS_DISK_FULL);
        if (auto extended = volume.extend(clusters_, 1); !extended)
            return give_back(extended.error());
        // Later only the sectors with new entries are written, so old data in the rest of the
        // cluster would otherwise be read as entries.
        if (auto zeroed = volume.zero_cluster(clusters_.back()); !zeroed)
            return give_back(zeroed.error());
        // A free run at the end of the old bytes carries on into the new cluster. With 4096 bytes
        // whose last entry is free, the run starts at 4064.
        u32 start = static_cast<u32>(bytes_.size()) - run * entry_size;
        bytes_.resize(bytes_.size() + g.cluster_bytes(), 0);
        run += g.cluster_bytes() / entry_size;
        if (run >= count)
            return start;
    }
}

// The short name an added name gets: the name itself, upper-cased, where it fits 8.3 and no other
// entry has it, else the first free numeric-tail alias; a replaced item's short name counts as free.
Result<ShortForm> Directory::short_form_for(std::u16string_view name, const std::vector<DirectoryItem> &replaced) const
{
    std::set<ShortName> taken;
    for (const DirectoryItem &item : items_)
        if (std::none_of(replaced.begin(), replaced.end(), [&](const DirectoryItem &gone) { return gone.offset == item.offset; }))
            taken.insert(item.short_name());
    if (auto fitting = fitting_short_name(name); fitting && !taken.count(fitting->name))
        return *fitting;
    // The alias is marked as not whole, which tells add to write long entries beside it.
    for (unsigned number = 1; number <= max_alias_number; ++number)
        if (ShortName alias = alias_for(name, number); !taken.count(alias))
            return ShortForm{alias, false, 0};
    return fail(STATUS_OBJECT_NAME_COLLISION);
}

// The caller must have found room for `count` entries at `at`, with the short entry to follow
// them. Only the bytes in memory change here.
void Directory::write_long_entries(std::u16string_view name, const ShortName &short_name, u32 at, u32 count)
{
    u8 checksum = long_name_checksum(short_name);
    for (u32 i = 0; i < count; ++i) {
        // The last piece of the name comes first on the disk.
        u32 order = count - i;
        LongEntry piece{};
        piece.order = static_cast<u8>(order | (i == 0 ? last_long_entry_flag : 0));
        piece.attributes = attribute_long_name;
        piece.checksum = checksum;
        char16_t characters[long_entry_characters];
        std::size_t start = (order - 1) * long_entry_characters;
        for (std::size_t c = 0; c < long_entry_characters; ++c) {
            std::size_t index = start + c;
            // "A rather long name.text" has 23 characters. The entry of order 2 comes first with
            // characters 13 to 22, a terminator and two paddings; order 1 holds the first 13 and
            // has no terminator.
            characters[c] = index < name.size() ? name[index] : index == name.size() ? long_name_end : long_name_padding;
        }
        set_characters(piece, characters);
        std::memcpy(bytes_.data() + at + i * entry_size, &piece, sizeof piece);
    }
}

// Adds a name and, in the same step, takes away the items it replaces. Room is found before
// anything of the old or new names is written, and the new entries go to the disk ahead of the
// pass that writes the replaced runs.
Result<DirectoryItem> Directory::add(Volume &volume, std::u16string_view name, ShortEntry entry,
                                     const std::vector<DirectoryItem> &replaced)
{
    // The replaced items come from the caller, so their ranges are checked before any byte is
    // marked.
    for (const DirectoryItem &item : replaced)
        if (item.offset + entry_size > bytes_.size() || item.first_offset > item.offset)
            return fail(STATUS_FILE_CORRUPT_ERROR);
    auto form = short_form_for(name, replaced);
    if (!form)
        return fail(form.error());
    bool needs_long_name = !form->whole;
    // A name with long entries carries its own case, so the flags apply only where the short form
    // says everything.
    entry.case_flags = form->whole ? form->case_flags : 0;
    std::memcpy(entry.name, form->name.data(), short_name_length);
    // Rounded up: 13 characters take one long entry and 14 take two.
    u32 long_entries = needs_long_name ? static_cast<u32>((name.size() + long_entry_characters - 1) / long_entry_characters) : 0;
    // The replaced entries are room for the new ones in memory first; their marks come back when
    // the new name does not fit.
    std::vector<std::pair<u32, u8>> marks;
    for (const DirectoryItem &item : replaced)
        for (u32 at = item.first_offset; at <= item.offset; at += entry_size) {
            marks.emplace_back(at, bytes_[at]);
            bytes_[at] = deleted_entry_mark;
        }
    auto at = free_run(volume, long_entries + 1);
    if (!at) {
        // The marks have not been written out yet, so restoring the bytes brings the replaced
        // names back in full.
        for (auto [offset, mark] : marks)
            bytes_[offset] = mark;
        return fail(at.error());
    }
    write_long_entries(name, form->name, *at, long_entries);
    u32 short_at = *at + long_entries * entry_size;
    std::memcpy(bytes_.data() + short_at, &entry, sizeof entry);
    if (auto written = write_back(volume, *at, short_at + entry_size); !written)
        return fail(written.error());
    // The new entries may lie inside a replaced run. Writing from bytes_ then repeats them there
    // and does not erase them.
    for (const DirectoryItem &item : replaced) {
        if (auto written = write_back(volume, item.first_offset, item.offset + entry_size); !written)
            return fail(written.error());
        // The new item is added only after this loop, as its short entry may take over a replaced
        // offset and would be erased along with it.
        std::erase_if(items_, [&](const DirectoryItem &other) { return other.offset == item.offset; });
    }
    DirectoryItem item;
    item.entry = entry;
    item.offset = short_at;
    item.first_offset = *at;
    if (needs_long_name)
        item.long_name = std::u16string(name);
    items_.push_back(item);
    return item;
}

// The entry is stored whole, name included. An item with long entries must keep its short name, or
// their checksum no longer fits and the long name is lost at the next parse.
Result<void> Directory::update(Volume &volume, u32 offset, const ShortEntry &entry)
{
    if (offset + entry_size > bytes_.size())
        return fail(STATUS_FILE_CORRUPT_ERROR);
    std::memcpy(bytes_.data() + offset, &entry, sizeof entry);
    for (DirectoryItem &item : items_)
        if (item.offset == offset)
            item.entry = entry;
    return write_back(volume, offset, offset + entry_size);
}

// Takes only the name out of the directory; the clusters of the file are not touched here. The
// deleted mark, unlike the end mark, lets the entries after it still be found.
Result<void> Directory::remove(Volume &volume, const DirectoryItem &item)
{
    if (item.offset + entry_size > bytes_.size() || item.first_offset > item.offset)
        return fail(STATUS_FILE_CORRUPT_ERROR);
    for (u32 at = item.first_offset; at <= item.offset; at += entry_size)
        bytes_[at] = deleted_entry_mark;
    std::erase_if(items_, [&](const DirectoryItem &other) { return other.offset == item.offset; });
    return write_back(volume, item.first_offset, item.offset + entry_size);
}

// Sets, changes or, given none, removes the label entry. Removing a label that is not there
// succeeds without a write. The label field of the boot sector is not changed here.
Result<void> Directory::set_label(Volume &volume, const std::optional<ShortName> &label)
{
    if (!label) {
        if (!label_)
            return {};
        // Copied because the offsets are still needed after label_ is cleared.
        DirectoryItem old = *label_;
        label_.reset();
        for (u32 at = old.first_offset; at <= old.offset; at += entry_size)
            bytes_[at] = deleted_entry_mark;
        return write_back(volume, old.first_offset, old.offset + entry_size);
    }
    u32 offset = 0;
    ShortEntry entry{};
    if (label_) {
        offset = label_->offset;
        // An existing label keeps its place and its other fields; only the name is replaced below.
        entry = label_->entry;
    } else {
        auto at = free_run(volume, 1);
        if (!at)
            return fail(at.error());
        offset = *at;
        entry.attributes = attribute_volume_id;
    }
    std::memcpy(entry.name, label->data(), short_name_length);
    std::memcpy(bytes_.data() + offset, &entry, sizeof entry);
    DirectoryItem item;
    item.entry = entry;
    item.offset = offset;
    item.first_offset = offset;
    label_ = item;
    return write_back(volume, offset, offset + entry_size);
}

} // namespace nt::fs::fat
