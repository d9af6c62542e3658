#include "KernelFixture.h"

namespace nt::test {
namespace {

using NullDevice = KernelTest;

// NUL under \DosDevices is the null device whatever the open asks: writes are taken whole and
// dropped, and every read is at the end.
TEST_F(NullDevice, OpensOfNulSucceedWritesAreSwallowedAndReadsFindTheEnd)
{
    for (ULONG disposition : {FILE_OPEN, FILE_CREATE, FILE_OVERWRITE_IF}) {
        UNICODE_STRING name = unicode(u"\\??\\nul");
        OBJECT_ATTRIBUTES object;
        InitializeObjectAttributes(&object, &name, OBJ_CASE_INSENSITIVE | OBJ_KERNEL_HANDLE, nullptr, nullptr);
        ob::UniqueHandle handle;
        IO_STATUS_BLOCK status_block{};
        ASSERT_EQ(ZwCreateFile(handle.put(), GENERIC_READ | GENERIC_WRITE | SYNCHRONIZE, &object, &status_block, nullptr,
                               FILE_ATTRIBUTE_NORMAL, 0, disposition, FILE_SYNCHRONOUS_IO_NONALERT, nullptr, 0),
                  STATUS_SUCCESS)
            << disposition;
        char data[] = "dropped";
        LARGE_INTEGER at{};
        ASSERT_EQ(ZwWriteFile(handle.get(), nullptr, nullptr, nullptr, &status_block, data, sizeof data, &at, nullptr),
                  STATUS_SUCCESS);
        EXPECT_EQ(status_block.Information, sizeof data);
        char back[8] = {};
        EXPECT_EQ(ZwReadFile(handle.get(), nullptr, nullptr, nullptr, &status_block, back, sizeof back, &at, nullptr),
                  STATUS_END_OF_FILE);
        EXPECT_EQ(status_block.Information, 0u);
    }
}

} // namespace
} // namespace nt::test
