/*
 * Sends device-control requests down a stack of three devices and checks what completion does on
 * the way back up: the order of the routines, a halted completion, completion from another thread,
 * and the copying of buffered output. The three devices share one scripted driver, so a single
 * dispatch lambda tells them apart by pointer, and the extension of each upper device holds the
 * device below and the status its routine will return. Tests steer the outcome through
 * bottom_dispatch or routine_result, then read completed_by and pending_seen. The last test does
 * without the stack and builds, completes and frees a request of its own.
 */
#include "KernelFixture.h"

#include <thread>
#include <vector>

namespace nt::test {
namespace {

// Three devices stacked: top over middle over bottom; the upper two pass requests down with a
// completion routine each, the bottom one completes them.
class DeviceStack : public KernelTest {
protected:
    // Kept in the device extension of middle (id 1) and top (id 2). The extension of bottom is
    // never filled in, so dispatch has to compare against bottom before it reads a Layer.
    struct Layer {
        int id;
        PDEVICE_OBJECT lower;
        NTSTATUS routine_result = STATUS_SUCCESS;
    };

    void SetUp() override
    {
        KernelTest::SetUp();
        // Has to be in place before load(), which registers just the majors that have a handler by
        // then. The lambda reads bottom_dispatch on each request, so a test may still replace that
        // one later.
        ScriptedDriver::handlers[IRP_MJ_DEVICE_CONTROL] = [this](PDEVICE_OBJECT device, PIRP irp) {
            if (device == bottom)
                return bottom_dispatch(irp);
            auto *layer = static_cast<Layer *>(device->DeviceExtension);
            IoCopyCurrentIrpStackLocationToNext(irp);
            // The copy above has to come first, because it clears the control flags of the next
            // stack location. This call then sets them again, asking for the routine on success,
            // error and cancel.
            IoSetCompletionRoutine(irp, on_complete, this, TRUE, TRUE, TRUE);
            return IoCallDriver(layer->lower, irp);
        };
        PDRIVER_OBJECT driver = load();
        bottom = create_device(driver, u"\\Device\\Bottom", FILE_DEVICE_UNKNOWN, sizeof(Layer));
        // The upper two need no name, since they are reached only by pointer. Attaching middle
        // before top gives each Layer the device directly beneath it as lower.
        middle = create_device(driver, nullptr, FILE_DEVICE_UNKNOWN, sizeof(Layer));
        top = create_device(driver, nullptr, FILE_DEVICE_UNKNOWN, sizeof(Layer));
        *static_cast<Layer *>(middle->DeviceExtension) = {1, IoAttachDeviceToDeviceStack(middle, bottom)};
        *static_cast<Layer *>(top->DeviceExtension) = {2, IoAttachDeviceToDeviceStack(top, middle)};
    }

    // Completion passes the device whose dispatch registered the routine, not the one that
    // completed the request, so layer->id names the layer being told. Returning
    // STATUS_MORE_PROCESSING_REQUIRED stops the walk up the stack at this layer.
    static NTSTATUS on_complete(PDEVICE_OBJECT device, PIRP irp, PVOID context)
    {
        auto *self = static_cast<DeviceStack *>(context);
        auto *layer = static_cast<Layer *>(device->DeviceExtension);
        self->completed_by.push_back(layer->id);
        self->pending_seen.push_back(irp->PendingReturned);
        // PendingReturned shows the pending mark of the location below, and a routine that lets
        // completion go on must copy it to its own location. If bottom marks the request, middle
        // sees TRUE and marks it in turn, and so top sees TRUE as well; without this line top
        // would see FALSE.
        if (irp->PendingReturned)
            IoMarkIrpPending(irp);
        return layer->routine_result;
    }

    std::function<NTSTATUS(PIRP)> bottom_dispatch = [](PIRP irp) { return complete(irp, STATUS_SUCCESS); };
    PDEVICE_OBJECT bottom = nullptr, middle = nullptr, top = nullptr;
    std::vector<int> completed_by;
    std::vector<BOOLEAN> pending_seen;
};

TEST_F(DeviceStack, CompletionRoutinesRunBottomUp)
{
    KEVENT done;
    KeInitializeEvent(&done, NotificationEvent, FALSE);
    IO_STATUS_BLOCK status_block{};
    // Once this request completes, the I/O manager fills status_block, signals done and frees the
    // request, so irp must not be touched afterwards.
    PIRP irp = IoBuildDeviceIoControlRequest(0x222000, top, nullptr, 0, nullptr, 0, FALSE, &done, &status_block);
    ASSERT_NE(irp, nullptr);
    // A new device has a stack size of 1 and each attachment takes the size below plus one: bottom
    // 1, middle 2, top 3.
    EXPECT_EQ(top->StackSize, 3);
    EXPECT_EQ(IoCallDriver(top, irp), STATUS_SUCCESS);
    EXPECT_EQ(completed_by, (std::vector<int>{1, 2}));
    EXPECT_EQ(KeReadStateEvent(&done), 1);
    EXPECT_EQ(status_block.Status, STATUS_SUCCESS);
}

TEST_F(DeviceStack, MoreProcessingRequiredStopsCompletionUntilCompletedAgain)
{
    static_cast<Layer *>(middle->DeviceExtension)->routine_result = STATUS_MORE_PROCESSING_REQUIRED;
    KEVENT done;
    KeInitializeEvent(&done, NotificationEvent, FALSE);
    IO_STATUS_BLOCK status_block{};
    // A planted value that shows later whether completion has written the block.
    status_block.Status = STATUS_PENDING;
    PIRP irp = IoBuildDeviceIoControlRequest(0x222000, top, nullptr, 0, nullptr, 0, FALSE, &done, &status_block);
    ASSERT_NE(irp, nullptr);
    IoCallDriver(top, irp);
    EXPECT_EQ(completed_by, (std::vector<int>{1}));
    EXPECT_EQ(KeReadStateEvent(&done), 0);
    EXPECT_EQ(status_block.Status, STATUS_PENDING);

    // The middle driver owns the request again and finishes it later.
    static_cast<Layer *>(middle->DeviceExtension)->routine_result = STATUS_SUCCESS;
    // The walk resumes above middle, so the routine of middle does not run a second time and id 1
    // stays in the list once.
    IoCompleteRequest(irp, IO_NO_INCREMENT);
    EXPECT_EQ(completed_by, (std::vector<int>{1, 2}));
    EXPECT_EQ(KeReadStateEvent(&done), 1);
}

TEST_F(DeviceStack, LowerDriverCompletingOnAnotherThreadAfterPendingReleasesTheWaitingCaller)
{
    std::thread completer;
    // The request is marked pending before the thread starts, because the thread may complete it
    // before this lambda returns. The mark and the STATUS_PENDING result belong together. The
    // thread takes irp by value, as the parameter is gone once dispatch returns.
    bottom_dispatch = [&](PIRP irp) {
        IoMarkIrpPending(irp);
        completer = std::thread([irp] {
            static_cast<char *>(irp->AssociatedIrp.SystemBuffer)[0] = 'K';
            complete(irp, STATUS_SUCCESS, 1);
        });
        return STATUS_PENDING;
    };
    KEVENT done;
    KeInitializeEvent(&done, NotificationEvent, FALSE);
    IO_STATUS_BLOCK status_block{};
    char answer[4] = {};
    PIRP irp = IoBuildDeviceIoControlRequest(CTL_CODE(FILE_DEVICE_UNKNOWN, 0x800, METHOD_BUFFERED, FILE_ANY_ACCESS),
                                             top, nullptr, 0, answer, sizeof answer, FALSE, &done, &status_block);
    ASSERT_NE(irp, nullptr);
    NTSTATUS status = IoCallDriver(top, irp);
    ASSERT_EQ(status, STATUS_PENDING);
    EXPECT_EQ(KeWaitForSingleObject(&done, Executive, KernelMode, FALSE, nullptr), STATUS_SUCCESS);
    // The event can be signalled while the thread is still inside complete(), and destroying a
    // std::thread that was not joined ends the process.
    completer.join();
    EXPECT_EQ(status_block.Status, STATUS_SUCCESS);
    EXPECT_EQ(status_block.Information, 1u);
    EXPECT_EQ(answer[0], 'K');
    EXPECT_EQ(pending_seen, (std::vector<BOOLEAN>{TRUE, TRUE}));
}

struct CopyBackCase {
    NTSTATUS status;
    bool copied;
};

class BufferedCopyBack : public DeviceStack, public ::testing::WithParamInterface<CopyBackCase> {};

TEST_P(BufferedCopyBack, CopiesForSuccessAndWarningsNotForErrors)
{
    // The buffer is filled and 4 bytes are reported whatever the status, so the status alone
    // decides whether they reach the caller.
    bottom_dispatch = [](PIRP irp) {
        std::memcpy(irp->AssociatedIrp.SystemBuffer, "data", 4);
        return complete(irp, GetParam().status, 4);
    };
    char answer[4] = {'-', '-', '-', '-'};
    KEVENT done;
    KeInitializeEvent(&done, NotificationEvent, FALSE);
    IO_STATUS_BLOCK status_block{};
    PIRP irp = IoBuildDeviceIoControlRequest(CTL_CODE(FILE_DEVICE_UNKNOWN, 0x801, METHOD_BUFFERED, FILE_ANY_ACCESS),
                                             top, nullptr, 0, answer, sizeof answer, FALSE, &done, &status_block);
    ASSERT_NE(irp, nullptr);
    EXPECT_EQ(IoCallDriver(top, irp), GetParam().status);
    EXPECT_EQ(status_block.Status, GetParam().status);
    EXPECT_EQ(std::string(answer, 4), GetParam().copied ? "data" : "----");
}

// Buffered output is copied back unless the status has error severity. STATUS_BUFFER_OVERFLOW is
// 0x80000005, a warning, so "data" arrives; STATUS_INVALID_PARAMETER is 0xC000000D, an error, so
// the dashes stay.
INSTANTIATE_TEST_SUITE_P(Statuses, BufferedCopyBack,
                         ::testing::Values(CopyBackCase{STATUS_SUCCESS, true}, CopyBackCase{STATUS_BUFFER_OVERFLOW, true},
                                           CopyBackCase{STATUS_INVALID_PARAMETER, false}));

TEST_F(KernelTest, DriverAllocatedRequestFinishedByItsOwnCompletionRoutine)
{
    ScriptedDriver::handlers[IRP_MJ_READ] = [](PDEVICE_OBJECT, PIRP irp) { return complete(irp, STATUS_END_OF_FILE); };
    PDEVICE_OBJECT device = create_device(load(), u"\\Device\\Lower");
    PIRP irp = IoAllocateIrp(device->StackSize, FALSE);
    ASSERT_NE(irp, nullptr);
    // A freshly allocated request has no current location for its builder, so the parameters go
    // straight into the next one, which the lower device will see as its own.
    IoGetNextIrpStackLocation(irp)->MajorFunction = IRP_MJ_READ;
    NTSTATUS seen = STATUS_SUCCESS;
    IoSetCompletionRoutine(
        irp,
        [](PDEVICE_OBJECT device_above, PIRP done, PVOID context) {
            EXPECT_EQ(device_above, nullptr); // no driver above the one that built the request
            *static_cast<NTSTATUS *>(context) = done->IoStatus.Status;
            // The status is read before the request is freed. After that the routine must return
            // STATUS_MORE_PROCESSING_REQUIRED, or the I/O manager would go on working with freed
            // memory.
            IoFreeIrp(done);
            return STATUS_MORE_PROCESSING_REQUIRED;
        },
        &seen, TRUE, TRUE, TRUE);
    IoCallDriver(device, irp);
    EXPECT_EQ(seen, STATUS_END_OF_FILE);
}

} // namespace
} // namespace nt::test
