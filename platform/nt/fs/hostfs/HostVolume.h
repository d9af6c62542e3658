#pragma once

#include "nt/fs/common/Completion.h"
#include "nt/fs/common/DirectoryPacking.h"
#include "nt/fs/common/VolumeShell.h"
#include "nt/fs/hostfs/AttributeStore.h"
#include "nt/fs/hostfs/FolderListings.h"

#include <ntifs.h>

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace nt::fs::hostfs {

// A file or directory some handle has open: what sharing and deletion are decided on.
struct Node {
    std::string path;
    SHARE_ACCESS share{};
    ULONG opens = 0;
    bool delete_pending = false;
};

// One open of the volume: FsContext2 of its file object.
struct OpenFile {
    OpenFile() = default;
    OpenFile(const OpenFile &) = delete;
    OpenFile &operator=(const OpenFile &) = delete;
    ~OpenFile()
    {
        if (fd >= 0)
            ::close(fd);
    }

    Node *node = nullptr; // none for an open of the volume itself
    int fd = -1;
    bool directory = false;
    ACCESS_MASK access = 0;
    bool delete_on_close = false;
    std::u16string windows_path; // below the volume, for opens relative to this one

    common::Listing listing;
    std::shared_ptr<const FolderListing> listed; // the folder as its listing read it
    std::vector<std::size_t> entries;            // those of its names the listing gives, in order
};

// The shell's lock guards the nodes and the open files, and is held across the host calls of a
// create, a rename and a deletion, so that what the share checks decide and what the host holds
// agree. Reads and writes use their open file's descriptor without it. The volume is never locked
// or dismounted, and opens of the volume itself are its own: FsContext2 with no node.
struct HostVolume final : common::MountedVolume {
    HostVolume(std::string folder, char16_t drive, AttributeStore kind) : root(std::move(folder)), letter(drive), store(root, kind) {}
    ~HostVolume() override; // takes the drive letter's link with it

    std::string root; // canonical
    char16_t letter;
    MetadataStore store;
    FolderListings listings; // under the shell's lock, as the listings that use it
    ULONG serial = 0;
    std::u16string label;
    PDEVICE_OBJECT device = nullptr;
    bool linked = false; // \DosDevices\X: names the device
    std::map<std::string, std::unique_ptr<Node>> nodes;
    std::map<PFILE_OBJECT, std::unique_ptr<OpenFile>> files;

    // The shell's steps: opening and closing in HostFileSystem.cpp, file requests in
    // HostFileData.cpp, listings and the volume's information in HostDirectory.cpp.
    bool names_volume(PFILE_OBJECT) const override { return false; }
    bool can_be_locked() const override { return false; }
    NTSTATUS open_file(PIRP irp, const common::CreateRequest &request) override;
    void clean_up_file(PFILE_OBJECT file) override;
    void forget_file(PFILE_OBJECT file) override { files.erase(file); }
    NTSTATUS read_write(PIRP irp, common::VolumeGuard &guard) override;
    NTSTATUS flush_buffers(PIRP irp, common::VolumeGuard &guard) override;
    NTSTATUS query_information(PIRP irp) override;
    NTSTATUS set_information(PIRP irp) override;
    NTSTATUS query_directory(PIRP irp) override;
    NTSTATUS query_volume(PIRP irp) override;
    // The descriptor is kept beside the file with its attributes (HostSecurity.cpp).
    bool keeps_security() const override { return true; }
    Result<std::vector<std::byte>> stored_security(PFILE_OBJECT file) override;
    Result<void> store_security(PFILE_OBJECT file, std::span<const std::byte> descriptor) override;
};

using common::complete;

// What Windows shows of a host file beside its status: its attributes (the kept bits, the
// directory bit, NORMAL for none) and its creation time (the kept one, else its last write).
// What the volume keeps is read once for both.
struct ShownMetadata {
    ULONG attributes;
    LONGLONG creation_time;
};
ShownMetadata shown_metadata_of(const HostVolume &volume, const std::string &path, const struct stat &status);
ShownMetadata shown_metadata_of(const WindowsMetadata &kept, const struct stat &status);

} // namespace nt::fs::hostfs
