// A driver image standing in for Korvdrv where a test needs what the real one never does: it
// answers the version STANDIN_VERSION, keeps every mount record it is sent and gives the last one
// back through standin_last_mount. It "mounts" only with standin_password, listing that volume as
// a Serpent one, refuses every unforced dismount as in use and counts the dismounts it answered.
#include "StandInDriverRecords.h"

#include "common/VolDrvControl.h"

#include "platform/machine/tests/TestDeviceDriver.h"

#include <ntddk.h>

#include <cstring>

namespace {

using machine::testing::finish;

using engine::testing::StandInDismounts;

// Serves device control requests from a few globals that last as long as the driver is loaded.
// DriverEntry registers control, which picks a case by control code, reads the request from the
// system buffer and completes it through answer or finish. A mount with the right password sets
// the drive and path that the list and volume-info requests then report, until a forced dismount
// clears the drive. One volume is held at a time, so another successful mount replaces it.
MountRequest last_mount;
// The length as sent, even where it differs from the size of the record; it decides whether the
// record can be given back.
ULONG last_mount_length = 0;
// Negative while nothing is mounted.
LONG mounted_drive = -1;
char16_t mounted_path[VOLDRV_PATH_CHARS];
StandInDismounts dismounts;

// The reply overwrites the buffer the request came in, so a caller must have copied what it needs
// from the request before this.
NTSTATUS answer(PIRP irp, ULONG output_length, const void *data, ULONG size)
{
    if (output_length < size)
        return finish(irp, STATUS_INVALID_PARAMETER);
    std::memcpy(irp->AssociatedIrp.SystemBuffer, data, size);
    return finish(irp, STATUS_SUCCESS, size);
}

NTSTATUS control(PDEVICE_OBJECT, PIRP irp)
{
    PIO_STACK_LOCATION stack = IoGetCurrentIrpStackLocation(irp);
    ULONG input_length = stack->Parameters.DeviceIoControl.InputBufferLength;
    ULONG output_length = stack->Parameters.DeviceIoControl.OutputBufferLength;
    switch (stack->Parameters.DeviceIoControl.IoControlCode) {
    case IOCTL_VOLDRV_GET_VERSION: {
        ULONG version = STANDIN_VERSION;
        return answer(irp, output_length, &version, sizeof version);
    }
    case IOCTL_VOLDRV_MOUNT: {
        last_mount_length = input_length;
        // A longer request is cut to the record's size; a shorter one leaves the rest of
        // last_mount as it was.
        std::memcpy(&last_mount, irp->AssociatedIrp.SystemBuffer,
                    input_length < sizeof last_mount ? input_length : sizeof last_mount);
        // The result goes into a copy, so last_mount keeps the Result field the sender put there.
        MountRequest answered = last_mount;
        answered.Result = VOLDRV_ERR_BAD_PASSWORD;
        if (std::strcmp(last_mount.Password, engine::testing::standin_password) == 0) {
            mounted_drive = static_cast<LONG>(last_mount.DriveNumber);
            std::memcpy(mounted_path, last_mount.VolumePath, sizeof mounted_path);
            answered.Result = VOLDRV_OK;
        }
        return answer(irp, output_length, &answered, sizeof answered);
    }
    case IOCTL_VOLDRV_LIST_VOLUMES: {
        VolumeList list{};
        if (mounted_drive >= 0) {
            // Drive 3, for example, sets bit 3, giving 8, and fills element 3 of both arrays.
            list.MountedDrives = 1u << mounted_drive;
            list.VolumeSize[mounted_drive] = engine::testing::standin_volume_size;
            list.ChainId[mounted_drive] = engine::testing::standin_chain;
        }
        return answer(irp, output_length, &list, sizeof list);
    }
    case IOCTL_VOLDRV_GET_VOLUME_INFO: {
        VolumeDetails details{};
        std::memcpy(&details, irp->AssociatedIrp.SystemBuffer, input_length < 4 ? input_length : 4);
        if (mounted_drive < 0 || details.DriveNumber != static_cast<ULONG>(mounted_drive))
            return finish(irp, STATUS_INVALID_PARAMETER);
        // The way the driver reports a container it opened.
        const char16_t prefix[4] = {u'\\', u'?', u'?', u'\\'};
        std::memcpy(details.VolumePath, prefix, sizeof prefix);
        // The prefix takes four characters of two bytes, so the copy is 8 bytes shorter and ends
        // where VolumePath does.
        std::memcpy(details.VolumePath + 4, mounted_path, sizeof details.VolumePath - 8);
        details.ChainId = engine::testing::standin_chain;
        return answer(irp, output_length, &details, sizeof details);
    }
    case IOCTL_VOLDRV_DISMOUNT: {
        DismountRequest request{};
        std::memcpy(&request, irp->AssociatedIrp.SystemBuffer, input_length < sizeof request ? input_length : sizeof request);
        // Stands for any drive but the mounted one, and such a request is not counted. The IRP
        // still succeeds: the refusal travels in Result.
        request.Result = VOLDRV_ERR_NOT_MOUNTED;
        if (mounted_drive >= 0 && request.DriveNumber == static_cast<ULONG>(mounted_drive)) {
            if (request.Force) {
                dismounts.forced++;
                // A second forced dismount of the same drive therefore gets "not mounted".
                mounted_drive = -1;
                request.Result = VOLDRV_OK;
            } else {
                dismounts.unforced++;
                request.Result = VOLDRV_ERR_IN_USE;
            }
        }
        return answer(irp, output_length, &request, sizeof request);
    }
    case engine::testing::standin_dismounts:
        return answer(irp, output_length, &dismounts, sizeof dismounts);
    case IOCTL_VOLDRV_GET_ACTIVITY: {
        ActivityList activity{};
        return answer(irp, output_length, &activity, sizeof activity);
    }
    case engine::testing::standin_last_mount:
        // Before the first mount the length is 0, which ends here too.
        if (last_mount_length != sizeof last_mount)
            return finish(irp, STATUS_NOT_FOUND);
        return answer(irp, output_length, &last_mount, sizeof last_mount);
    default:
        return finish(irp, STATUS_INVALID_DEVICE_REQUEST);
    }
}

} // namespace

extern "C" NTSTATUS DriverEntry(PDRIVER_OBJECT driver, PUNICODE_STRING)
{
    return machine::testing::start_test_device(driver, VOLDRV_DEVICE_NAME, VOLDRV_LINK_NAME, control);
}
