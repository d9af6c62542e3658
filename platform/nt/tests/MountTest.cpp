/*
 * Checks when opening a path mounts a volume, and how locking, dismounting and share modes treat
 * the handles on it. One scripted driver serves both the in-memory disk and a registered file
 * system, which by default declines each mount request so that RAW takes the volume. Tests open
 * the disk through the link Q: and follow disk->Vpb and mount_requests to see what was mounted and
 * how often. Tests that need more majors after SetUp write them into the driver object themselves,
 * since load() has already run.
 */
#include "KernelFixture.h"

#include <vector>

namespace nt::test {
namespace {

constexpr ULONG sector = 512;

// A disk in memory with one recognising file system registered beside RAW.
class Volumes : public KernelTest {
protected:
    void SetUp() override
    {
        KernelTest::SetUp();
        disk_bytes.assign(8 * sector, 'd');
        ScriptedDriver::handlers[IRP_MJ_READ] = [this](PDEVICE_OBJECT, PIRP irp) {
            PIO_STACK_LOCATION stack = IoGetCurrentIrpStackLocation(irp);
            // The request carries an MDL because SetUp sets DO_DIRECT_IO on the disk, so the data
            // goes through a mapped address and not a system buffer.
            auto *data = static_cast<char *>(MmGetSystemAddressForMdlSafe(irp->MdlAddress, NormalPagePriority));
            // Reads have to stay within the 8 * 512 = 4096 bytes of disk_bytes.
            std::memcpy(data, disk_bytes.data() + stack->Parameters.Read.ByteOffset.QuadPart,
                        stack->Parameters.Read.Length);
            return complete(irp, STATUS_SUCCESS, stack->Parameters.Read.Length);
        };
        // STATUS_UNRECOGNIZED_VOLUME tells the I/O manager to try the next file system. The
        // counter shows how often a mount was attempted, even though this one never succeeds.
        ScriptedDriver::handlers[IRP_MJ_FILE_SYSTEM_CONTROL] = [this](PDEVICE_OBJECT, PIRP irp) {
            ++mount_requests;
            return complete(irp, STATUS_UNRECOGNIZED_VOLUME);
        };
        PDRIVER_OBJECT driver = load();
        UNICODE_STRING directory_name = unicode(u"\\Device\\Harddisk9");
        OBJECT_ATTRIBUTES attributes;
        // The only handle to the directory closes when SetUp returns; OBJ_PERMANENT keeps its name
        // in place after that. The directory must exist before a device can be created inside it.
        InitializeObjectAttributes(&attributes, &directory_name, OBJ_CASE_INSENSITIVE | OBJ_PERMANENT, nullptr, nullptr);
        ob::UniqueHandle directory;
        ASSERT_EQ(ZwCreateDirectoryObject(directory.put(), DIRECTORY_ALL_ACCESS, &attributes), STATUS_SUCCESS);
        disk = create_device(driver, u"\\Device\\Harddisk9\\Partition0", FILE_DEVICE_DISK);
        disk->Flags |= DO_DIRECT_IO;
        // The device type puts this one among the file systems that are asked about disk volumes.
        file_system = create_device(driver, u"\\Device\\PickyFs", FILE_DEVICE_DISK_FILE_SYSTEM);
        IoRegisterFileSystem(file_system);
        UNICODE_STRING link = unicode(u"\\??\\Q:");
        UNICODE_STRING target = unicode(u"\\Device\\Harddisk9\\Partition0");
        IoCreateSymbolicLink(&link, &target);
    }

    NTSTATUS fsctl(HANDLE handle, ULONG code)
    {
        IO_STATUS_BLOCK status_block{};
        // open() makes handles synchronous, so no event is needed and the returned status is the
        // final one.
        return ZwFsControlFile(handle, nullptr, nullptr, nullptr, &status_block, code, nullptr, 0, nullptr, 0);
    }
    NTSTATUS read_first_sector(HANDLE handle, std::vector<char> &into)
    {
        // Cleared first, so that bytes from an earlier read cannot pass for new ones.
        into.assign(sector, 0);
        IO_STATUS_BLOCK status_block{};
        LARGE_INTEGER offset{};
        return ZwReadFile(handle, nullptr, nullptr, nullptr, &status_block, into.data(), sector, &offset, nullptr);
    }

    std::vector<char> disk_bytes;
    int mount_requests = 0;
    PDEVICE_OBJECT disk = nullptr;
    PDEVICE_OBJECT file_system = nullptr;
};

TEST_F(Volumes, FirstOpenMountsRawAfterTheRegisteredFileSystemsDecline)
{
    EXPECT_FALSE(disk->Vpb->Flags & VPB_MOUNTED);
    // The lower-case letter finds the link Q: because open() asks for a case-insensitive lookup.
    OpenResult opened = open(u"\\??\\q:");
    ASSERT_EQ(opened.status, STATUS_SUCCESS);
    EXPECT_EQ(mount_requests, 1);
    EXPECT_TRUE(disk->Vpb->Flags & VPB_MOUNTED);
    EXPECT_TRUE(disk->Vpb->Flags & VPB_RAW_MOUNT);
    // The one reference is the handle opened above.
    EXPECT_EQ(disk->Vpb->ReferenceCount, 1u);
    std::vector<char> data;
    ASSERT_EQ(read_first_sector(opened.handle.get(), data), STATUS_SUCCESS);
    EXPECT_EQ(data, std::vector<char>(sector, 'd'));
    EXPECT_EQ(open(u"\\??\\Q:\\file.txt").status, STATUS_OBJECT_NAME_NOT_FOUND);
    EXPECT_EQ(open(u"\\??\\Q:\\").status, STATUS_UNRECOGNIZED_VOLUME) << "its root says it has no file system";
    EXPECT_EQ(mount_requests, 1) << "a mounted volume is not mounted again";
}

TEST_F(Volumes, OpenForAttributesOnlyReachesTheDeviceWithoutMounting)
{
    ScriptedDriver::handlers[IRP_MJ_CREATE] = [](PDEVICE_OBJECT, PIRP irp) { return complete(irp, STATUS_SUCCESS); };
    // SetUp loaded the driver with no handler for create or close, so its entry routine left both
    // out of the table. Setting the handler alone would not bring these requests here.
    disk->DriverObject->MajorFunction[IRP_MJ_CREATE] = ScriptedDriver::dispatch;
    disk->DriverObject->MajorFunction[IRP_MJ_CLOSE] = ScriptedDriver::dispatch;
    ScriptedDriver::handlers[IRP_MJ_CLOSE] = ScriptedDriver::handlers[IRP_MJ_CREATE];
    // Asking for nothing beyond attributes and SYNCHRONIZE is what keeps this open from mounting;
    // the same path with the default access does mount.
    OpenResult opened = open(u"\\??\\Q:", FILE_READ_ATTRIBUTES | SYNCHRONIZE);
    ASSERT_EQ(opened.status, STATUS_SUCCESS);
    EXPECT_FALSE(disk->Vpb->Flags & VPB_MOUNTED);
}

TEST_F(Volumes, LockFailsWhileAnotherHandleIsOpenAndSucceedsAlone)
{
    OpenResult first = open(u"\\??\\Q:");
    OpenResult second = open(u"\\??\\Q:");
    ASSERT_EQ(first.status, STATUS_SUCCESS);
    ASSERT_EQ(second.status, STATUS_SUCCESS);
    EXPECT_EQ(fsctl(first.handle.get(), FSCTL_LOCK_VOLUME), STATUS_ACCESS_DENIED);
    // A lock needs its handle to be the only one open on the volume, so closing this one is enough
    // for the same call to succeed.
    second.handle.reset();
    EXPECT_EQ(fsctl(first.handle.get(), FSCTL_LOCK_VOLUME), STATUS_SUCCESS);
    EXPECT_EQ(open(u"\\??\\Q:").status, STATUS_ACCESS_DENIED) << "a locked volume takes no new opens";
    EXPECT_EQ(fsctl(first.handle.get(), FSCTL_UNLOCK_VOLUME), STATUS_SUCCESS);
    // The first unlock has already released the lock, and a second one is reported, not ignored.
    EXPECT_EQ(fsctl(first.handle.get(), FSCTL_UNLOCK_VOLUME), STATUS_NOT_LOCKED);
    EXPECT_EQ(open(u"\\??\\Q:").status, STATUS_SUCCESS);
}

TEST_F(Volumes, DismountInvalidatesOldHandlesAndTheNextOpenMountsAfresh)
{
    OpenResult keeper = open(u"\\??\\Q:");
    OpenResult dismounter = open(u"\\??\\Q:");
    ASSERT_EQ(keeper.status, STATUS_SUCCESS);
    // Both pointers are taken before the dismount, because disk->Vpb may lead to a different block
    // afterwards. The test then checks that neither the old block nor the current one is marked
    // mounted.
    PVPB old_vpb = disk->Vpb;
    PDEVICE_OBJECT old_volume = old_vpb->DeviceObject;
    EXPECT_EQ(fsctl(dismounter.handle.get(), FSCTL_DISMOUNT_VOLUME), STATUS_SUCCESS);
    EXPECT_FALSE(disk->Vpb->Flags & VPB_MOUNTED);
    EXPECT_FALSE(old_vpb->Flags & VPB_MOUNTED);
    std::vector<char> data;
    EXPECT_EQ(read_first_sector(keeper.handle.get(), data), STATUS_VOLUME_DISMOUNTED);
    // The old handle stays open but is of no more use for control requests than for reads.
    EXPECT_EQ(fsctl(keeper.handle.get(), FSCTL_LOCK_VOLUME), STATUS_VOLUME_DISMOUNTED);

    OpenResult fresh = open(u"\\??\\Q:");
    ASSERT_EQ(fresh.status, STATUS_SUCCESS);
    EXPECT_TRUE(disk->Vpb->Flags & VPB_MOUNTED);
    EXPECT_NE(disk->Vpb->DeviceObject, old_volume);
    ASSERT_EQ(read_first_sector(fresh.handle.get(), data), STATUS_SUCCESS);
    // One request for the first open and one for the open after the dismount; the second handle
    // joined a volume that was already mounted.
    EXPECT_EQ(mount_requests, 2);
}

TEST_F(Volumes, OpenWithoutSharingKeepsOthersOut)
{
    OpenResult exclusive = open(u"\\??\\Q:", GENERIC_READ | SYNCHRONIZE, 0);
    ASSERT_EQ(exclusive.status, STATUS_SUCCESS);
    // This open offers to share and asks only to read, so the refusal comes from the share mask of
    // 0 given by the first one.
    EXPECT_EQ(open(u"\\??\\Q:", GENERIC_READ | SYNCHRONIZE).status, STATUS_SHARING_VIOLATION);
    exclusive.handle.reset();
    EXPECT_EQ(open(u"\\??\\Q:", GENERIC_READ | SYNCHRONIZE).status, STATUS_SUCCESS);
}

TEST_F(Volumes, RecognisingFileSystemMountsInsteadOfRaw)
{
    // Replaces the declining handler from SetUp. Its major is already registered and dispatch
    // looks handlers up on each request, so nothing else has to change for it.
    ScriptedDriver::handlers[IRP_MJ_FILE_SYSTEM_CONTROL] = [this](PDEVICE_OBJECT, PIRP irp) {
        ++mount_requests;
        PVPB vpb = IoGetCurrentIrpStackLocation(irp)->Parameters.MountVolume.Vpb;
        vpb->DeviceObject = file_system; // this test's file system serves the volume from its own device
        return complete(irp, STATUS_SUCCESS);
    };
    ScriptedDriver::handlers[IRP_MJ_CREATE] = [](PDEVICE_OBJECT, PIRP irp) { return complete(irp, STATUS_SUCCESS); };
    ScriptedDriver::handlers[IRP_MJ_CLEANUP] = ScriptedDriver::handlers[IRP_MJ_CREATE];
    ScriptedDriver::handlers[IRP_MJ_CLOSE] = ScriptedDriver::handlers[IRP_MJ_CREATE];
    // disk and file_system belong to the same driver object, so filling the table through disk
    // also lets file_system receive these requests.
    for (UCHAR major : {IRP_MJ_CREATE, IRP_MJ_CLEANUP, IRP_MJ_CLOSE})
        disk->DriverObject->MajorFunction[major] = ScriptedDriver::dispatch;
    OpenResult opened = open(u"\\??\\Q:\\any\\path");
    ASSERT_EQ(opened.status, STATUS_SUCCESS);
    EXPECT_TRUE(disk->Vpb->Flags & VPB_MOUNTED);
    EXPECT_FALSE(disk->Vpb->Flags & VPB_RAW_MOUNT);
    PVOID file = nullptr;
    ASSERT_EQ(ObReferenceObjectByHandle(opened.handle.get(), 0, *IoFileObjectType, KernelMode, &file, nullptr),
              STATUS_SUCCESS);
    // The drive and device part has been used up by the lookup, so the file object keeps only the
    // rest of the path.
    EXPECT_EQ(rtl::view_of(static_cast<PFILE_OBJECT>(file)->FileName), u"\\any\\path");
    EXPECT_EQ(IoGetRelatedDeviceObject(static_cast<PFILE_OBJECT>(file)), file_system);
    // Gives back the reference taken by ObReferenceObjectByHandle; the file object would otherwise
    // outlive the kernel and fail the count in TearDown.
    ObDereferenceObject(file);
    // This file system never dismounts; its test leaves the VPB behind with the disk.
    disk->Vpb->DeviceObject = nullptr;
    disk->Vpb->Flags = 0;
}

} // namespace
} // namespace nt::test
