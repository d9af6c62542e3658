/*
 * Follows a file object through its life, from create through cleanup to close, using a scripted
 * driver behind one named device. The fixture installs the handlers, loads the driver and creates
 * the device; the tests then open it by name and compare the recorded major functions, reference
 * counts and statuses. Cleanup belongs to the last handle and close to the last reference, so
 * several tests hold a handle and a pointer separately to tell the two apart. The share access
 * test at the end needs no device and works on bare structures.
 */
#include "KernelFixture.h"

#include <vector>

namespace nt::test {
namespace {

// A device that records the major functions it sees and answers reads from a fixed text.
class FileObjects : public KernelTest {
protected:
    void SetUp() override
    {
        KernelTest::SetUp();
        // The handlers must be in place before load() below, because the driver takes its dispatch
        // table while loading.
        for (UCHAR major : {IRP_MJ_CREATE, IRP_MJ_CLEANUP, IRP_MJ_CLOSE})
            ScriptedDriver::handlers[major] = [this](PDEVICE_OBJECT, PIRP irp) {
                // Read before completion, as the IRP and its stack location must not be touched
                // once it has been completed.
                UCHAR seen = IoGetCurrentIrpStackLocation(irp)->MajorFunction;
                majors.push_back(seen);
                // Only close can be made to fail; create and cleanup succeed whatever close_status
                // holds.
                return complete(irp, seen == IRP_MJ_CLOSE ? close_status : STATUS_SUCCESS);
            };
        ScriptedDriver::handlers[IRP_MJ_READ] = [](PDEVICE_OBJECT, PIRP irp) {
            PIO_STACK_LOCATION stack = IoGetCurrentIrpStackLocation(irp);
            // The buffer arrives as an MDL because the device is marked DO_DIRECT_IO below. The
            // mapping gives null when it fails, and the handler must then complete the read with
            // an error instead of copying.
            auto *data = static_cast<char *>(MmGetSystemAddressForMdlSafe(irp->MdlAddress, NormalPagePriority));
            if (!data)
                return complete(irp, STATUS_INSUFFICIENT_RESOURCES);
            const char text[] = "0123456789";
            ULONG n = stack->Parameters.Read.Length;
            auto offset = static_cast<ULONG>(stack->Parameters.Read.ByteOffset.QuadPart);
            // The data depends on the offset alone: offset 3 with length 3 gives "345". Reads have
            // to stay within the ten digits.
            std::memcpy(data, text + offset, n);
            return complete(irp, STATUS_SUCCESS, n);
        };
        device = create_device(load(), u"\\Device\\Recorder");
        device->Flags |= DO_DIRECT_IO;
    }

    // Create, cleanup and close in the order the driver received them; reads are not recorded.
    std::vector<UCHAR> majors;
    // Read by the handler at the time of the close, so a test can change it after SetUp.
    NTSTATUS close_status = STATUS_SUCCESS;
    PDEVICE_OBJECT device = nullptr;
};

TEST_F(FileObjects, CleanupOnLastHandleCloseOnLastReference)
{
    OpenResult opened = open(u"\\Device\\Recorder");
    ASSERT_EQ(opened.status, STATUS_SUCCESS);
    EXPECT_EQ(device->ReferenceCount, 1);
    // This reference is separate from the handle and keeps the file object alive once the handle
    // is gone.
    PVOID file = nullptr;
    ASSERT_EQ(ObReferenceObjectByHandle(opened.handle.get(), 0, *IoFileObjectType, KernelMode, &file, nullptr),
              STATUS_SUCCESS);
    EXPECT_EQ(IoGetRelatedDeviceObject(static_cast<PFILE_OBJECT>(file)), device);
    // Closing the only handle sends cleanup but no close, since the pointer still refers to the
    // file object.
    opened.handle.reset();
    EXPECT_EQ(majors, (std::vector<UCHAR>{IRP_MJ_CREATE, IRP_MJ_CLEANUP}));
    ObDereferenceObject(file);
    EXPECT_EQ(majors, (std::vector<UCHAR>{IRP_MJ_CREATE, IRP_MJ_CLEANUP, IRP_MJ_CLOSE}));
    // The open file's hold on the device ends with the close, taking the count from 1 back to 0.
    EXPECT_EQ(device->ReferenceCount, 0);
}

TEST_F(FileObjects, FailedCloseStillReleasesTheFileObject)
{
    close_status = STATUS_UNSUCCESSFUL;
    // Counted before the open, so a file object left behind by the failed close would show as a
    // difference.
    std::size_t objects_before = ob::live_objects();
    {
        // The handle lives only in this inner scope; leaving it runs cleanup and then the failing
        // close.
        OpenResult opened = open(u"\\Device\\Recorder");
        ASSERT_EQ(opened.status, STATUS_SUCCESS);
    }
    EXPECT_EQ(ob::live_objects(), objects_before);
    EXPECT_EQ(device->ReferenceCount, 0);
}

TEST_F(FileObjects, UnregisteredMajorFunctionsGiveInvalidDeviceRequest)
{
    OpenResult opened = open(u"\\Device\\Recorder");
    ASSERT_EQ(opened.status, STATUS_SUCCESS);
    char buffer[4];
    IO_STATUS_BLOCK status_block{};
    LARGE_INTEGER offset{};
    // The fixture sets no handler for write, device control or query information, so each of the
    // three requests is refused.
    EXPECT_EQ(ZwWriteFile(opened.handle.get(), nullptr, nullptr, nullptr, &status_block, buffer, sizeof buffer,
                          &offset, nullptr),
              STATUS_INVALID_DEVICE_REQUEST);
    EXPECT_EQ(ZwDeviceIoControlFile(opened.handle.get(), nullptr, nullptr, nullptr, &status_block, 0x222000, nullptr,
                                    0, nullptr, 0),
              STATUS_INVALID_DEVICE_REQUEST);
    FILE_STANDARD_INFORMATION standard;
    EXPECT_EQ(ZwQueryInformationFile(opened.handle.get(), &status_block, &standard, sizeof standard,
                                     FileStandardInformation),
              STATUS_INVALID_DEVICE_REQUEST);
}

TEST_F(FileObjects, SynchronousReadsAdvanceTheFilePosition)
{
    OpenResult opened = open(u"\\Device\\Recorder");
    ASSERT_EQ(opened.status, STATUS_SUCCESS);
    char buffer[4] = {};
    IO_STATUS_BLOCK status_block{};
    // With no byte offset given, the read uses the position kept in the file object: the first
    // read covers bytes 0 to 2, the second 3 to 5, which leaves the position at 6.
    ASSERT_EQ(ZwReadFile(opened.handle.get(), nullptr, nullptr, nullptr, &status_block, buffer, 3, nullptr, nullptr),
              STATUS_SUCCESS);
    ASSERT_EQ(ZwReadFile(opened.handle.get(), nullptr, nullptr, nullptr, &status_block, buffer, 3, nullptr, nullptr),
              STATUS_SUCCESS);
    EXPECT_EQ(std::string(buffer, 3), "345");
    FILE_POSITION_INFORMATION position;
    // This query succeeds although the driver has no query information handler, so the position is
    // answered without the driver's help.
    ASSERT_EQ(ZwQueryInformationFile(opened.handle.get(), &status_block, &position, sizeof position,
                                     FilePositionInformation),
              STATUS_SUCCESS);
    EXPECT_EQ(position.CurrentByteOffset.QuadPart, 6);
    // A buffer one byte too small is refused outright rather than partly filled.
    EXPECT_EQ(ZwQueryInformationFile(opened.handle.get(), &status_block, &position, sizeof position - 1,
                                     FilePositionInformation),
              STATUS_INFO_LENGTH_MISMATCH);
}

TEST_F(FileObjects, UnmappableBufferReachesTheDriverAsAMappingFailure)
{
    OpenResult opened = open(u"\\Device\\Recorder");
    ASSERT_EQ(opened.status, STATUS_SUCCESS);
    char buffer[4];
    IO_STATUS_BLOCK status_block{};
    LARGE_INTEGER offset{};
    // While this object is in scope, mapping the buffer fails, so the read handler takes its null
    // branch. It is declared after the open, leaving only the read under its effect.
    mm::MappingFailure failure;
    EXPECT_EQ(ZwReadFile(opened.handle.get(), nullptr, nullptr, nullptr, &status_block, buffer, 3, &offset, nullptr),
              STATUS_INSUFFICIENT_RESOURCES);
}

TEST_F(FileObjects, ExclusiveDeviceRefusesASecondOpen)
{
    device->Flags |= DO_EXCLUSIVE;
    // The first handle must stay open through the second attempt, because it is what makes the
    // device busy.
    OpenResult first = open(u"\\Device\\Recorder");
    ASSERT_EQ(first.status, STATUS_SUCCESS);
    EXPECT_EQ(open(u"\\Device\\Recorder").status, STATUS_ACCESS_DENIED);
}

TEST_F(FileObjects, DeviceObjectPointerKeepsTheFileObjectAfterItsHandleCloses)
{
    UNICODE_STRING name = unicode(u"\\Device\\Recorder");
    PFILE_OBJECT file = nullptr;
    PDEVICE_OBJECT related = nullptr;
    // The call opens the device, references the file object and closes its handle again, which is
    // why cleanup has already been seen. The caller owns the reference and must drop it.
    ASSERT_EQ(IoGetDeviceObjectPointer(&name, FILE_READ_DATA, &file, &related), STATUS_SUCCESS);
    EXPECT_EQ(related, device);
    EXPECT_EQ(majors, (std::vector<UCHAR>{IRP_MJ_CREATE, IRP_MJ_CLEANUP}));
    // Dropping the last reference is what finally sends the close.
    ObDereferenceObject(file);
    EXPECT_EQ(majors.back(), IRP_MJ_CLOSE);
}

TEST_F(FileObjects, ShutdownReachesRegisteredDevicesOnly)
{
    int shutdowns = 0;
    ScriptedDriver::handlers[IRP_MJ_SHUTDOWN] = [&](PDEVICE_OBJECT, PIRP irp) {
        ++shutdowns;
        return complete(irp, STATUS_SUCCESS);
    };
    // A second device on the same driver. The fixture's device stays unregistered, so a shutdown
    // sent to both would count 2 instead of 1.
    PDEVICE_OBJECT registered = create_device(device->DriverObject, u"\\Device\\Registered");
    // The driver took its table at load, before the test wrote the shutdown handler.
    device->DriverObject->MajorFunction[IRP_MJ_SHUTDOWN] = ScriptedDriver::dispatch;
    ASSERT_EQ(IoRegisterShutdownNotification(registered), STATUS_SUCCESS);
    kernel->shutdown();
    EXPECT_EQ(shutdowns, 1);
    IoUnregisterShutdownNotification(registered);
    // After unregistering, another shutdown must leave the count at 1.
    kernel->shutdown();
    EXPECT_EQ(shutdowns, 1);
}

TEST(ShareAccess, SecondOpenWithoutSharingIsAViolation)
{
    SHARE_ACCESS share{};
    FILE_OBJECT reader{}, writer{}, attributes_only{};
    // TRUE records the granted access in the share structure, so later checks are measured against
    // this reader.
    EXPECT_EQ(IoCheckShareAccess(FILE_READ_DATA, FILE_SHARE_READ, &reader, &share, TRUE), STATUS_SUCCESS);
    // The writer is willing to share, but the reader allowed only other readers, and both sides
    // must agree.
    EXPECT_EQ(IoCheckShareAccess(FILE_WRITE_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, &writer, &share, TRUE),
              STATUS_SHARING_VIOLATION);
    // Reading attributes is not read, write or delete access, so it conflicts with nobody even
    // when it shares nothing.
    EXPECT_EQ(IoCheckShareAccess(FILE_READ_ATTRIBUTES, 0, &attributes_only, &share, TRUE), STATUS_SUCCESS);
    // Takes the reader's entry out again; without this the writer below would still be refused.
    IoRemoveShareAccess(&reader, &share);
    EXPECT_EQ(IoCheckShareAccess(FILE_WRITE_DATA, 0, &writer, &share, TRUE), STATUS_SUCCESS);
    // Now the roles are reversed: the writer shares nothing, so the reader is refused. FALSE asks
    // for the check without recording the access.
    EXPECT_EQ(IoCheckShareAccess(FILE_READ_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, &reader, &share, FALSE),
              STATUS_SHARING_VIOLATION);
}

} // namespace
} // namespace nt::test
