// The name and serial by which a drive is registered and its saved volumes are known again: a
// stick by its USB device, a fixed disk by its product id, and the product id read only from
// inside the descriptor the driver returned.
#include "OnAMachineWithADisk.h"

#include "engine/DriveNameAndSerial.h"

#include <cstring>
#include <vector>

namespace engine::testing {
namespace {

using DriveNameAndSerial = OnAMachineWithADisk;

TEST_F(DriveNameAndSerial, AStickIsNamedByItsUsbDeviceAndAFixedDiskByItsProductId)
{
    struct Case {
        bool removable;
        const char *serial_text;
        DWORD serial;
        const char *name;
    };
    const Case cases[] = {
        {true, "1234ABCD", 0x1234ABCD, "USB Mass Storage Device"},
        {false, "0BADF00D", 0x0BADF00D, "Cruzer Blade"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.removable ? "stick" : "fixed disk");
        std::string root = plug_disk(c.removable, std::string("-n DISK -i ") + c.serial_text);
        CString name = "stale";
        DWORD serial = 7;
        EXPECT_TRUE(GetDriveNameAndSerial(root.c_str(), name, serial));
        EXPECT_STREQ(name, c.name);
        EXPECT_EQ(serial, c.serial);
        unplug_disk();
    }
}

TEST_F(DriveNameAndSerial, ALetterWithNothingBehindItGivesNeitherAndSaysSo)
{
    CString name = "stale";
    DWORD serial = 7;
    EXPECT_FALSE(GetDriveNameAndSerial("Q:\\", name, serial));
    EXPECT_STREQ(name, "");
    EXPECT_EQ(serial, 0u);
}

// A descriptor of the record and its strings, the product id at `offset`.
std::vector<BYTE> descriptor_with(DWORD offset, const char *product, size_t returned)
{
    std::vector<BYTE> bytes(64, 0);
    STORAGE_DEVICE_DESCRIPTOR header{};
    header.Size = static_cast<ULONG>(bytes.size());
    header.ProductIdOffset = offset;
    std::memcpy(bytes.data(), &header, sizeof header);
    if (product != nullptr)
        std::memcpy(bytes.data() + 44, product, std::strlen(product));
    bytes.resize(returned);
    return bytes;
}

TEST(DescriptorProductId, IsReadOnlyFromWithinWhatTheDriverReturned)
{
    struct Case {
        const char *what;
        DWORD offset;
        const char *product;
        size_t returned;
        const char *expected;
    };
    const Case cases[] = {
        {"a terminated text", 44, "Cruzer", 64, "Cruzer"},
        {"no product id", 0, "Cruzer", 64, ""},
        {"an offset past the end", 70, "Cruzer", 64, ""},
        {"a text cut by the end", 44, "Cruzer", 47, "Cru"},
        {"a record shorter than its header", 44, "Cruzer", 20, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<BYTE> bytes = descriptor_with(c.offset, c.product, c.returned);
        EXPECT_STREQ(DescriptorProductId(bytes.data(), static_cast<DWORD>(bytes.size())), c.expected);
    }
}

} // namespace
} // namespace engine::testing
