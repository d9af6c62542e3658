#pragma once

#include "nt/Result.h"
#include "nt/ob/Object.h"

#include <ntddk.h>

#include <mutex>
#include <string>
#include <vector>

namespace nt::io {

// A file object and what the I/O manager keeps beside it.
struct FileBody {
    FILE_OBJECT object;
    BOOLEAN opened; // the create succeeded, so cleanup and close go down
};

// The I/O manager's own state: registered file systems, shutdown notifications, mounting.
// Lock order: mount_lock before lock; neither is held while a driver is called, except
// mount_lock around the mount requests themselves.
class IoManager {
public:
    std::mutex lock;
    std::mutex mount_lock;
    std::vector<PDEVICE_OBJECT> file_systems; // registered disk file systems, oldest first
    PDEVICE_OBJECT raw_file_system = nullptr; // asked last, recognises every volume
    std::vector<PDEVICE_OBJECT> shutdown_devices;
};

struct OpenParameters {
    std::u16string path;
    PFILE_OBJECT related = nullptr;
    ACCESS_MASK access = 0;
    ULONG attributes = 0;
    ULONG share = 0;
    ULONG disposition = FILE_OPEN;
    ULONG options = 0;
    LONGLONG allocation_size = 0;
    bool case_sensitive = false;
};

struct Opened {
    ob::ObjectRef file;
    ULONG_PTR information; // FILE_OPENED, FILE_CREATED, ...
};

// Resolves the path, mounts a file system where the device needs one and sends IRP_MJ_CREATE.
Result<Opened> open_file(const OpenParameters &parameters);

// Sends a request and waits for it; gives the final status, and `status_block` the request's
// final status block.
NTSTATUS call_and_wait(PDEVICE_OBJECT device, PIRP irp, IO_STATUS_BLOCK &status_block);
NTSTATUS call_and_wait(PDEVICE_OBJECT device, PIRP irp);

// Makes sure a file system serves the device's volume; gives the VPB, referenced.
Result<ob::ObjectRef> mount_volume(PDEVICE_OBJECT real_device);

// A file system dismounting a volume calls this: the VPB stays with the file objects open on the
// old volume and is no longer mounted, and the device gets a fresh VPB for the next mount.
void detach_vpb(PVPB vpb);

// The file system's device that serves a file object, without the attachments above it.
PDEVICE_OBJECT volume_device_of(PFILE_OBJECT file);

// A VPB for a device of a type that holds volumes.
PVPB create_vpb(PDEVICE_OBJECT real_device, bool must_succeed = false);

NTSTATUS invalid_device_request(PDEVICE_OBJECT device, PIRP irp);

} // namespace nt::io
