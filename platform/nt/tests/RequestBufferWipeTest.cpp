// The system buffer a control request's input was copied into is wiped before it goes back to the
// pool, whatever the driver left in it: a caller's secret is in the caller's buffer only.
#include "KernelFixture.h"
#include "MemorySearch.h"

#include "base/Wipe.h"

#include <unistd.h>

#include <random>

namespace nt::test {
namespace {

constexpr std::size_t secret_length = 24;
// The secret sits inside a record of a size the search never allocates: the heap keeps a freed
// block of it as it was left, and an unwiped copy stays to be found.
constexpr std::size_t record_size = 900;
constexpr std::size_t secret_offset = 524;

struct WipeCase {
    const char *name;
    ULONG method;
};

class RequestBufferWipe : public KernelTest, public ::testing::WithParamInterface<WipeCase> {
protected:
    void SetUp() override
    {
        KernelTest::SetUp();
        // The driver takes the input and leaves it where the I/O manager put it.
        ScriptedDriver::handlers[IRP_MJ_DEVICE_CONTROL] = [this](PDEVICE_OBJECT, PIRP irp) {
            auto *input = static_cast<const char *>(irp->AssociatedIrp.SystemBuffer);
            held_input = std::memcmp(input + secret_offset, record + secret_offset, secret_length) == 0;
            return complete(irp, STATUS_SUCCESS);
        };
        for (UCHAR major : {IRP_MJ_CREATE, IRP_MJ_CLEANUP, IRP_MJ_CLOSE})
            ScriptedDriver::handlers[major] = [](PDEVICE_OBJECT, PIRP irp) { return complete(irp, STATUS_SUCCESS); };
        create_device(load(), u"\\Device\\Keeper");
        static constexpr char alphabet[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
        std::random_device random;
        for (std::size_t i = 0; i < secret_length; i++) {
            record[secret_offset + i] = alphabet[random() % (sizeof alphabet - 1)];
            traces.append(record[secret_offset + i]);
        }
    }
    void TearDown() override
    {
        base::wipe(record, sizeof record);
        KernelTest::TearDown();
    }

    bool found() const { return !base::testing::find_in_process(getpid(), traces.patterns()).empty(); }

    char record[record_size] = {};
    base::testing::MaskedText traces;
    bool held_input = false;
};

TEST_P(RequestBufferWipe, TheInputIsGoneWithTheRequest)
{
    OpenResult opened = open(u"\\Device\\Keeper");
    ASSERT_EQ(opened.status, STATUS_SUCCESS);
    char answer[4] = {};
    IO_STATUS_BLOCK status_block{};
    ULONG code = CTL_CODE(FILE_DEVICE_UNKNOWN, 0x800, GetParam().method, FILE_ANY_ACCESS);
    ASSERT_EQ(ZwDeviceIoControlFile(opened.handle.get(), nullptr, nullptr, nullptr, &status_block, code, record,
                                    record_size, answer, sizeof answer),
              STATUS_SUCCESS);
    EXPECT_TRUE(held_input);
    // The search finds the secret where it still is, then nowhere once the caller wiped its own.
    EXPECT_TRUE(found());
    base::wipe(record, sizeof record);
    EXPECT_FALSE(found());
}

INSTANTIATE_TEST_SUITE_P(Methods, RequestBufferWipe,
                         ::testing::Values(WipeCase{"Buffered", METHOD_BUFFERED}, WipeCase{"InDirect", METHOD_IN_DIRECT},
                                           WipeCase{"OutDirect", METHOD_OUT_DIRECT}),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
} // namespace nt::test
