#pragma once

// The NTFS volume as libntfs-3g keeps it, behind an interface of our own. Nothing of the
// kernel's headers is seen here, and nothing of libntfs-3g's is seen by the kernel: the two
// name the same things (BOOL, GUID, the attribute flags) differently.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace nt::fs::ntfs::lib {

// Whole sectors of the device the volume lives on, given by the kernel side.
class BlockDevice {
public:
    virtual ~BlockDevice() = default;
    virtual std::uint32_t sector_size() const = 0;
    virtual std::uint64_t length() const = 0;
    virtual bool read_sectors(std::uint64_t first, std::uint32_t count, void *data) = 0;
    virtual bool write_sectors(std::uint64_t first, std::uint32_t count, const void *data) = 0;
    virtual bool flush() = 0;
};

// A value, or the errno libntfs-3g left for its absence.
template <class T>
class [[nodiscard]] Outcome {
public:
    Outcome(T value) : value_(std::move(value)) {}
    static Outcome failed(int error) { return Outcome(error, 0); }

    bool ok() const { return value_.has_value(); }
    explicit operator bool() const { return ok(); }
    int error() const { return error_; }
    T &operator*() { return *value_; }
    T *operator->() { return &*value_; }

private:
    Outcome(int error, int) : error_(error) {}
    std::optional<T> value_;
    int error_ = 0;
};

struct Done {};
using Status = Outcome<Done>;

using FileId = std::uint64_t; // the MFT reference
// The record number within a reference, without its sequence number.
constexpr FileId record_number_mask = 0x0000FFFFFFFFFFFFull;

// Times in 100 ns units since 1601, as NTFS and Windows both keep them.
struct Times {
    std::int64_t creation = 0;
    std::int64_t last_write = 0;
    std::int64_t change = 0;
    std::int64_t last_access = 0;
};

struct FileInfo {
    FileId id = 0;
    bool directory = false;
    std::uint32_t attributes = 0; // the file attribute flags of $STANDARD_INFORMATION
    Times times;
    std::uint64_t size = 0; // of the stream asked about; 0 for a directory
    std::uint64_t allocated = 0;
    std::uint32_t links = 0;
};

struct Listed {
    std::u16string name;
    std::u16string short_name; // empty when the name has no DOS alias
    FileInfo info;
};

struct Found {
    FileId id;
    std::u16string name; // as the directory holds it
};

struct StreamEntry {
    std::u16string name; // empty for the unnamed data stream
    std::uint64_t size = 0;
    std::uint64_t allocated = 0;
};

struct Space {
    std::uint64_t total_clusters;
    std::uint64_t free_clusters;
    std::uint32_t cluster_size;
    std::uint32_t sector_size;
};

// The attribute flags Windows lets a caller set; the rest libntfs-3g keeps for itself.
constexpr std::uint32_t settable_attributes = 0x01 | 0x02 | 0x04 | 0x20; // read-only, hidden, system, archive
constexpr std::uint32_t attribute_directory = 0x10;
constexpr std::uint32_t attribute_archive = 0x20;

// One mounted volume; unmounted when the value goes. Not thread-safe: its owner serialises calls.
class Volume {
public:
    static Outcome<std::unique_ptr<Volume>> mount(BlockDevice &device);
    ~Volume();
    Volume(const Volume &) = delete;
    Volume &operator=(const Volume &) = delete;

    FileId root() const;
    std::u16string label() const;
    // Written out at once, so that the label holds even if the volume is never unmounted cleanly.
    Status set_label(std::u16string_view label);
    Outcome<Space> space();

    // Names compare as Windows compares them on NTFS: ignoring case by the volume's upcase table.
    Outcome<std::optional<Found>> look_up(FileId directory, std::u16string_view name);
    Outcome<FileId> create(FileId directory, std::u16string_view name, bool is_directory, std::uint32_t attributes);
    Outcome<std::vector<Listed>> list(FileId directory);
    Outcome<bool> is_empty_directory(FileId directory);
    // Removes the name from its directory; the file goes with its last name.
    Status remove(FileId directory, FileId file, std::u16string_view name);
    Status move(FileId file, FileId from, std::u16string_view old_name, FileId to, std::u16string_view new_name);

    // An empty stream name is the unnamed data stream.
    Outcome<FileInfo> info(FileId file, std::u16string_view stream);
    Outcome<bool> has_stream(FileId file, std::u16string_view stream);
    Status add_stream(FileId file, std::u16string_view stream);
    Status remove_stream(FileId file, std::u16string_view stream);
    Outcome<std::size_t> read(FileId file, std::u16string_view stream, std::uint64_t offset, void *data, std::size_t length);
    // A write or resize sets the write and change times and the archive bit, as Windows does.
    Status write(FileId file, std::u16string_view stream, std::uint64_t offset, const void *data, std::size_t length);
    Status resize(FileId file, std::u16string_view stream, std::uint64_t size);
    // Zero times stay as they are; the attributes replace the settable ones when given.
    Status set_basic(FileId file, const Times &times, std::optional<std::uint32_t> attributes);

    // Every data stream of the file, the unnamed one first where it comes first on disk.
    Outcome<std::vector<StreamEntry>> streams(FileId file);
    // The file's whole self-relative security descriptor, as NTFS keeps it.
    Outcome<std::vector<std::byte>> security(FileId file);
    Status set_security(FileId file, const std::vector<std::byte> &descriptor);

private:
    struct State;
    explicit Volume(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};

} // namespace nt::fs::ntfs::lib
