#pragma once

#include "nt/Result.h"
#include "nt/fs/common/Completion.h"
#include "nt/fs/common/DirectoryPacking.h"
#include "nt/fs/common/VolumeShell.h"
#include "nt/fs/ntfs/Library.h"
#include "nt/rtl/Upcase.h"

#include <ntifs.h>

#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace nt::fs::ntfs {

using u8 = std::uint8_t;
using u32 = std::uint32_t;
using u64 = std::uint64_t;

// The sectors of the device below the volume, read and written by IRPs.
class DeviceSectors final : public lib::BlockDevice {
public:
    DeviceSectors(PDEVICE_OBJECT target, u32 sector_size, u64 length)
        : target_(target), sector_size_(sector_size), length_(length) {}
    u32 sector_size() const override { return sector_size_; }
    u64 length() const override { return length_; }
    bool read_sectors(u64 first, u32 count, void *data) override;
    bool write_sectors(u64 first, u32 count, const void *data) override;
    bool flush() override;
    // From here on nothing reaches the device: at unload the devices below may be gone already.
    void detach() { target_ = nullptr; }

private:
    bool transfer(UCHAR major, u64 first, u32 count, void *data);
    PDEVICE_OBJECT target_;
    u32 sector_size_;
    u64 length_;
};

// A stream some handle has open: what sharing and deletion are decided on. Each named stream of
// a file is a node of its own, as Windows shares them apart.
using NodeKey = std::pair<u64, std::u16string>; // record number, stream name as upcased

struct Node {
    NodeKey key;
    lib::FileId id = 0;
    lib::FileId parent = 0;
    std::u16string name; // in the parent, as the directory holds it
    std::u16string stream;
    bool is_root = false;
    bool directory = false;
    SHARE_ACCESS share{};
    ULONG opens = 0;
    bool delete_pending = false;
};

// One open of the volume: FsContext2 of its file object.
struct OpenFile {
    Node *node = nullptr; // none for an open of the volume itself
    ACCESS_MASK access = 0;
    bool delete_on_close = false;
    std::u16string path; // below the volume, without the stream, for relative opens and renames

    common::Listing listing;
};

// One mounted volume. The shell's lock guards everything here too and serialises every call
// into libntfs-3g, which keeps no locks of its own.
struct Volume final : common::MountedVolume {
    std::unique_ptr<DeviceSectors> sectors;
    std::unique_ptr<lib::Volume> ntfs; // gone while locked, once dismounted and after shutdown
    ULONG serial = 0;
    std::u16string label;
    std::map<NodeKey, std::unique_ptr<Node>> nodes;
    std::map<PFILE_OBJECT, std::unique_ptr<OpenFile>> opens; // of files, directories and streams

    // The shell's steps. Mounting, opening, closing, locking and dismounting are in
    // NtfsFileSystem.cpp: libntfs-3g lets go of the volume while it is locked, and takes it back
    // when it is unlocked. Listings and the volume's information are in DirectoryQuery.cpp, the
    // label in VolumeLabel.cpp, reads, writes and a file's information in FileData.cpp.
    USHORT sector_size() const override { return static_cast<USHORT>(sectors->sector_size()); }
    void describe(PVPB vpb) override;
    bool serves_files() const override { return ntfs != nullptr; }
    NTSTATUS open_file(PIRP irp, const common::CreateRequest &request) override;
    void clean_up_file(PFILE_OBJECT file) override;
    void forget_file(PFILE_OBJECT file) override { opens.erase(file); }
    Result<void> prepare_lock() override;
    bool take_back_after_unlock() override;
    void prepare_dismount() override { ntfs.reset(); } // written out whether or not the device still takes writes
    void shut_down() override { ntfs.reset(); }
    void unloading() override;
    NTSTATUS query_directory(PIRP irp) override;
    NTSTATUS query_volume(PIRP irp) override;
    NTSTATUS set_volume(PIRP irp) override;
    NTSTATUS read_write(PIRP irp, common::VolumeGuard &guard) override;
    NTSTATUS query_information(PIRP irp) override;
    NTSTATUS set_information(PIRP irp) override;
    NTSTATUS flush_buffers(PIRP irp, common::VolumeGuard &guard) override;
    // The security descriptor and the stream listing of a file are in FileSecurity.cpp.
    bool keeps_security() const override { return true; }
    Result<std::vector<std::byte>> stored_security(PFILE_OBJECT file) override;
    Result<void> store_security(PFILE_OBJECT file, std::span<const std::byte> descriptor) override;
    NTSTATUS query_streams(PIRP irp);
};

// What an errno of libntfs-3g means to a Windows caller.
NTSTATUS status_of(int error);

template <class T>
Failure fail_with(const lib::Outcome<T> &outcome)
{
    return fail(status_of(outcome.error()));
}

using common::complete;

// Windows attributes of a file as libntfs-3g keeps them, NORMAL for none.
inline ULONG attributes_of(const lib::FileInfo &info)
{
    return info.attributes ? info.attributes : FILE_ATTRIBUTE_NORMAL;
}

// The label as the volume parameter block shows it to callers that ask the I/O manager.
void show_label(Volume &volume);

// A path below the volume: its directory components and the last one's stream.
struct ParsedPath {
    std::vector<std::u16string> components;
    std::u16string stream; // empty for the unnamed data stream
};
Result<ParsedPath> parse_path(std::u16string_view path);

struct Lookup {
    lib::FileId parent = 0;           // the directory the last component is in
    std::optional<lib::Found> found; // the last component, when it is there
    std::u16string name;              // the last component as asked for
    bool root = false;
};
Result<Lookup> look_up(Volume &volume, const std::vector<std::u16string> &components);

} // namespace nt::fs::ntfs
