#pragma once

#include "nt/drivers/hostfs/AttributeStore.h"

#include <ntifs.h>

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace nt::drivers::hostfs {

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

    bool listing_started = false;
    std::u16string pattern;
    std::vector<std::string> entries; // host names, in the order they are listed
    std::size_t next_entry = 0;
};

// The lock guards the nodes and the open files, and is held across the host calls of a create,
// a rename and a deletion, so that what the share checks decide and what the host holds agree.
// Reads and writes use their open file's descriptor without it.
struct HostVolume {
    HostVolume(std::string folder, char16_t drive, AttributeStore kind) : root(std::move(folder)), letter(drive), store(kind) {}

    std::string root; // canonical
    char16_t letter;
    MetadataStore store;
    ULONG serial = 0;
    PDEVICE_OBJECT device = nullptr;
    std::mutex lock;
    std::map<std::string, std::unique_ptr<Node>> nodes;
    std::map<PFILE_OBJECT, std::unique_ptr<OpenFile>> files;
};

struct VolumeExtension {
    HostVolume *volume;
};

inline HostVolume &volume_of(PDEVICE_OBJECT device)
{
    return *static_cast<VolumeExtension *>(device->DeviceExtension)->volume;
}

NTSTATUS complete(PIRP irp, NTSTATUS status, ULONG_PTR information = 0);

// The Windows attributes of a host file: the kept bits, the directory bit, NORMAL for none.
ULONG attributes_of(const HostVolume &volume, const std::string &path, const struct stat &status);
LONGLONG creation_time_of(const HostVolume &volume, const std::string &path, const struct stat &status);

NTSTATUS read_write(HostVolume &volume, PIRP irp);
NTSTATUS query_information(HostVolume &volume, PIRP irp);
NTSTATUS set_information(HostVolume &volume, PIRP irp);
NTSTATUS query_directory(HostVolume &volume, PIRP irp);
NTSTATUS query_volume(HostVolume &volume, PIRP irp);

} // namespace nt::drivers::hostfs
