#pragma once

#include "nt/Result.h"

#include <ntifs.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <set>
#include <span>
#include <vector>
#include <string_view>

namespace nt::fs::common {

// The shell every file system of this kernel runs in. It owns what all of them do alike: the
// control device and its mount requests, the gate that turns requests away from a dismounted or
// locked volume, the counts of handles and file objects, opens of the volume itself and the
// requests that pass down to the device below, lock / unlock / dismount, and unload. A file
// system fills in its own steps as a MountedVolume and describes itself in a FileSystem record.

using VolumeGuard = std::unique_lock<std::mutex>;

// What an IRP_MJ_CREATE asks for, taken from its stack location.
struct CreateRequest {
    ACCESS_MASK access;
    ULONG share;
    ULONG disposition;
    ULONG options;
    ULONG attributes;
};

// One mounted volume: the shell's state, and the steps its file system fills in. The lock guards
// the state and the file system's own; every step is called with it held unless it says otherwise.
class MountedVolume {
public:
    MountedVolume() = default;
    MountedVolume(const MountedVolume &) = delete;
    MountedVolume &operator=(const MountedVolume &) = delete;
    virtual ~MountedVolume() = default;

    std::mutex lock;
    PVPB vpb = nullptr;
    PDEVICE_OBJECT target = nullptr; // top of the device stack the volume lives on; none for a host folder
    ULONG handles = 0;               // file objects not yet cleaned up
    ULONG files = 0;                 // file objects not yet closed
    PFILE_OBJECT locked_by = nullptr;
    bool dismounted = false;
    SHARE_ACCESS volume_share{};
    std::set<PFILE_OBJECT> volume_opens; // opens of the volume itself, until they are closed

    // The request reaches the device below as it came; the lock is let go of first. A volume
    // without a device below refuses it as a request it does not know.
    NTSTATUS pass_down(PIRP irp, VolumeGuard &guard);

    // --- Mounting ---
    // The sector size the volume's device object shows: by default the device's below.
    virtual USHORT sector_size() const { return target->SectorSize; }
    // Tells the mounted volume's serial, label and kind in its parameter block.
    virtual void describe(PVPB) {}

    // --- Opening and closing ---
    // Whether the create names the volume itself: by default an empty name with no related file.
    virtual bool names_volume(PFILE_OBJECT file) const;
    // False once the file system let go of its files (while locked, or at shutdown): creates are
    // then STATUS_VOLUME_DISMOUNTED and file requests STATUS_ACCESS_DENIED.
    virtual bool serves_files() const { return true; }
    // Opens a file below the volume. On success the shell counts the new handle.
    virtual NTSTATUS open_file(PIRP irp, const CreateRequest &request) = 0;
    // The last handle of an open of a file went (the volume's own opens never reach this).
    virtual void clean_up_file(PFILE_OBJECT file) = 0;
    // The file object of an open is closed.
    virtual void forget_file(PFILE_OBJECT) {}
    // After a create or a file request that ran under the lock, before the lock is let go of.
    virtual void finish_request() {}

    // --- Requests of an open file; each not filled in is STATUS_INVALID_DEVICE_REQUEST ---
    // Reads and writes of a file; the step may let go of the lock while the data moves.
    virtual NTSTATUS read_write(PIRP irp, VolumeGuard &guard);
    virtual NTSTATUS query_information(PIRP irp);
    virtual NTSTATUS set_information(PIRP irp);
    virtual NTSTATUS query_directory(PIRP irp);
    virtual NTSTATUS query_volume(PIRP irp);
    virtual NTSTATUS set_volume(PIRP irp);
    // A flush of buffers has no finish_request after it; the step may pass the request down.
    virtual NTSTATUS flush_buffers(PIRP irp, VolumeGuard &guard);

    // --- Security of an open file (SecurityRequests.cpp) ---
    // Whether the file system keeps a security descriptor per file. One that does not (FAT, RAW)
    // answers every query with a descriptor of no owner and a null DACL, and takes every set
    // without keeping it, as Windows does for a volume without persistent ACLs.
    virtual bool keeps_security() const { return false; }
    // The whole self-relative descriptor kept for the open's file; empty when none was ever set.
    virtual Result<std::vector<std::byte>> stored_security(PFILE_OBJECT) { return std::vector<std::byte>{}; }
    // Keeps a whole self-relative descriptor for the open's file.
    virtual Result<void> store_security(PFILE_OBJECT, std::span<const std::byte>) { return {}; }

    // --- Lock, unlock, dismount, shutdown, unload ---
    // A volume that cannot be locked refuses lock and dismount with STATUS_ACCESS_DENIED.
    virtual bool can_be_locked() const { return true; }
    // The volume is about to be locked by its only handle: what it holds goes to the device, as
    // the locker may write it. A failure refuses the lock.
    virtual Result<void> prepare_lock() { return {}; }
    // The volume was unlocked; false when what the locker left is no volume of this file system
    // any more, which dismounts it.
    virtual bool take_back_after_unlock() { return true; }
    // The volume is about to be dismounted, whether or not its device still takes writes.
    virtual void prepare_dismount() {}
    // The machine shuts down while the devices below still take writes.
    virtual void shut_down() {}
    // The driver unloads; the devices below may be gone already.
    virtual void unloading() {}
};

// What makes a file system one of this kernel's.
struct FileSystem {
    std::u16string_view control_device_name; // empty for one whose volumes are attached, not mounted
    bool holds_files = true;            // RAW only passes its volume's sectors on
    bool last_resort = false;           // asked after every other, and recognises every volume
    bool shutdown_notification = false; // told when the machine shuts down
    // Recognises the file system on the device and makes its volume; STATUS_UNRECOGNIZED_VOLUME
    // leaves the device to the next file system.
    Result<std::unique_ptr<MountedVolume>> (*recognise)(PDEVICE_OBJECT target) = nullptr;
};

// The driver entry of a file system: its dispatch routines, its unload routine and, when it has
// one, its control device registered with the I/O manager.
NTSTATUS start_file_system(PDRIVER_OBJECT driver, const FileSystem &file_system);

// The unload routine start_file_system sets: every volume and the control device go. A driver
// that keeps more of its own calls it from its own unload routine.
void unload_file_system(PDRIVER_OBJECT driver);

// Makes a device of the driver serve a volume that is attached rather than mounted.
Result<PDEVICE_OBJECT> attach_volume(PDRIVER_OBJECT driver, const FileSystem &file_system,
                                     std::unique_ptr<MountedVolume> volume, PUNICODE_STRING device_name);

// The device a file system is asked to recognise: its sector size (512 where it gives none) and
// its length in bytes. A device that does not tell its length, or is shorter than a sector, is
// STATUS_UNRECOGNIZED_VOLUME.
struct DeviceSize {
    ULONG sector_size;
    std::uint64_t length;
};
Result<DeviceSize> device_size(PDEVICE_OBJECT target);

// Deletes a volume's device, and the volume with it.
void delete_volume(PDEVICE_OBJECT device);

// Shows a label in a volume parameter block, cut to what the block holds.
void show_label(PVPB vpb, std::u16string_view label);

} // namespace nt::fs::common
