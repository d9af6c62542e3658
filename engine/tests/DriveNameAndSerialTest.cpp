// The name and serial by which a drive is registered and its saved volumes are known again: a
// stick by its USB device, a fixed disk by its product id, and the product id read only from
// inside the descriptor the driver returned.
#include "VolumeImages.h"

#include "engine/DriveNameAndSerial.h"

#include <cstring>
#include <vector>

namespace engine::testing {
namespace {

using machine::testing::write_fat_partition_image;

class DriveNameAndSerial : public machine::testing::OnARunningMachine {
protected:
    void SetUp() override
    {
        setenv("KORVANA_MACHINE", machine.layout().root.c_str(), 1);
        OnARunningMachine::SetUp();
    }
    void TearDown() override
    {
        OnARunningMachine::TearDown();
        unsetenv("KORVANA_MACHINE");
    }

    std::string plug_disk(bool removable, const char *serial)
    {
        std::filesystem::path image = machine.layout().disks() / "disk.img";
        write_fat_partition_image(image, std::string("-n DISK -i ") + serial);
        auto number = kernel().attach_disk(image.string(), {.removable = removable,
                                                            .vendor = "SanDisk",
                                                            .product = "Cruzer Blade",
                                                            .serial = "4C530001"});
        EXPECT_TRUE(number.ok());
        auto drives = kernel().list_drives();
        std::erase_if(drives, [](const host::DriveLetter &drive) { return drive.letter == u'C'; });
        if (drives.size() != 1)
            return "?:\\";
        return {static_cast<char>(drives[0].letter), ':', '\\'};
    }
};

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
        std::string root = plug_disk(c.removable, c.serial_text);
        CString name = "stale";
        DWORD serial = 7;
        EXPECT_TRUE(GetDriveNameAndSerial(root.c_str(), name, serial));
        EXPECT_STREQ(name, c.name);
        EXPECT_EQ(serial, c.serial);
        auto disks = kernel().list_disks();
        ASSERT_FALSE(disks.empty());
        EXPECT_EQ(kernel().detach_disk(disks.back().number, false), STATUS_SUCCESS);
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
