/*
 * Finds a file system for a device's volume and records the result in the device's VPB. Mounting
 * holds mount_lock for the whole search, copies the candidates under the inner lock and then asks
 * them one by one until one accepts. A volume that is already mounted returns at once. Dismounting
 * puts a fresh VPB on the device, and registration edits the list that the search copies.
 */
#include "nt/Kernel.h"
#include "nt/io/IoManager.h"

#include <ntifs.h>

#include <algorithm>

namespace nt::io {
namespace {

DEVICE_TYPE file_system_type_for(DEVICE_TYPE device_type)
{
    switch (device_type) {
    case FILE_DEVICE_CD_ROM:
        return FILE_DEVICE_CD_ROM_FILE_SYSTEM;
    case FILE_DEVICE_TAPE:
        return FILE_DEVICE_TAPE_FILE_SYSTEM;
    default:
        return FILE_DEVICE_DISK_FILE_SYSTEM;
    }
}

NTSTATUS ask_to_mount(PDEVICE_OBJECT file_system, PVPB vpb, PDEVICE_OBJECT target)
{
    PIRP irp = IoAllocateIrp(file_system->StackSize, FALSE);
    if (!irp)
        return STATUS_INSUFFICIENT_RESOURCES;
    irp->Flags = IRP_MOUNT_COMPLETION | IRP_SYNCHRONOUS_PAGING_IO;
    irp->RequestorMode = KernelMode;
    irp->Tail.Overlay.Thread = PsGetCurrentThread();
    PIO_STACK_LOCATION stack = IoGetNextIrpStackLocation(irp);
    stack->MajorFunction = IRP_MJ_FILE_SYSTEM_CONTROL;
    stack->MinorFunction = IRP_MN_MOUNT_VOLUME;
    stack->Parameters.MountVolume.Vpb = vpb;
    stack->Parameters.MountVolume.DeviceObject = target;
    return call_and_wait(file_system, irp);
}

} // namespace

Result<ob::ObjectRef> mount_volume(PDEVICE_OBJECT real_device)
{
    IoManager &io = Kernel::current().io();
    std::lock_guard mounting(io.mount_lock);
    ob::ObjectRef vpb_ref;
    std::vector<PDEVICE_OBJECT> candidates;
    {
        std::lock_guard guard(io.lock);
        // Referenced under the lock, because detach_vpb may replace the device's VPB and drop the
        // device's reference.
        vpb_ref = ob::ObjectRef::share(real_device->Vpb);
        if (real_device->Vpb->Flags & VPB_MOUNTED)
            return vpb_ref;
        DEVICE_TYPE wanted = file_system_type_for(real_device->DeviceType);
        // The newest registration is asked first: with A registered before B, the order is B, A,
        // then the raw file system.
        for (auto it = io.file_systems.rbegin(); it != io.file_systems.rend(); ++it)
            if ((*it)->DeviceType == wanted)
                candidates.push_back(*it);
        if (io.raw_file_system)
            candidates.push_back(io.raw_file_system);
    }
    auto *vpb = vpb_ref.as<VPB>();
    // The file system is given the top of the device's attachments, so its transfers pass through
    // them.
    PDEVICE_OBJECT target = IoGetAttachedDevice(real_device);
    for (PDEVICE_OBJECT file_system : candidates) {
        NTSTATUS status = ask_to_mount(file_system, vpb, target);
        // Only this status hands the volume to the next candidate; another failure ends the search
        // and goes to the caller.
        if (status == STATUS_UNRECOGNIZED_VOLUME)
            continue;
        if (!NT_SUCCESS(status))
            return fail(status);
        std::lock_guard guard(io.lock);
        vpb->Flags |= VPB_MOUNTED;
        return vpb_ref;
    }
    return fail(STATUS_UNRECOGNIZED_VOLUME);
}

void detach_vpb(PVPB vpb)
{
    IoManager &io = Kernel::current().io();
    PDEVICE_OBJECT real = vpb->RealDevice;
    // Created before the lock is taken, when it is not yet known whether the device still uses the
    // old VPB.
    PVPB fresh = create_vpb(real, true);
    std::lock_guard guard(io.lock);
    vpb->Flags &= ~(VPB_MOUNTED | VPB_LOCKED);
    if (real->Vpb == vpb) {
        real->Vpb = fresh;
        ob::dereference(vpb); // the device's reference; open file objects keep theirs
    } else {
        // The device already has another VPB, so the spare one is dropped.
        ob::dereference(fresh);
    }
}

NTSTATUS invalid_device_request(PDEVICE_OBJECT, PIRP irp)
{
    irp->IoStatus.Status = STATUS_INVALID_DEVICE_REQUEST;
    irp->IoStatus.Information = 0;
    IoCompleteRequest(irp, IO_NO_INCREMENT);
    // The status is returned as a constant because completion may have freed the IRP.
    return STATUS_INVALID_DEVICE_REQUEST;
}

} // namespace nt::io

void IoRegisterFileSystem(PDEVICE_OBJECT DeviceObject)
{
    nt::io::IoManager &io = nt::Kernel::current().io();
    std::lock_guard guard(io.lock);
    io.file_systems.push_back(DeviceObject);
}

void IoUnregisterFileSystem(PDEVICE_OBJECT DeviceObject)
{
    nt::io::IoManager &io = nt::Kernel::current().io();
    std::lock_guard guard(io.lock);
    // Removes each entry of the device, should it have been registered more than once.
    std::erase(io.file_systems, DeviceObject);
}
