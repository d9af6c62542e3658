// The name of the device behind a drive letter, found through the mounted-devices table and the
// machine's device tree, on the system versions whose walks report different devices.
#include "OnAMachineWithADisk.h"

#include "engine/UsbDeviceLocator.h"

#include "host/common/MachineConfig.h"

#include <cstring>
#include <fstream>

namespace engine::testing {
namespace {

// Follows a drive letter to a device name: FindUsbDeviceName takes the letter's value under
// SYSTEM\MountedDevices, gets a device instance id from it and looks for that device in the tree.
// Some tests plug in a disk; others write the value by hand with set_mounted_value, for letters
// that have no disk. Name buffers start as "unchanged", which shows that a failed lookup leaves
// them alone. WildcardMatch is tested by itself, without a machine.
class UsbDeviceLookup : public OnAMachineWithADisk {
protected:
    static void set_mounted_value(const char *name, const std::u16string &text, DWORD type = REG_BINARY)
    {
        HKEY key = NULL;
        ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "SYSTEM\\MountedDevices", 0, NULL, REG_OPTION_NON_VOLATILE,
                                  KEY_ALL_ACCESS, NULL, &key, NULL),
                  ERROR_SUCCESS);
        // The size is in bytes, two for each character, and leaves out the terminator, so the
        // value ends with the last character of the text.
        ASSERT_EQ(RegSetValueExA(key, name, 0, type, reinterpret_cast<const BYTE *>(text.data()),
                                 static_cast<DWORD>(text.size() * sizeof(char16_t))),
                  ERROR_SUCCESS);
        RegCloseKey(key);
    }
};

class UsbDeviceLookupOnWindows6 : public UsbDeviceLookup {
protected:
    void SetUp() override
    {
        host::MachineConfig config = machine.config();
        config.major_version = 6;
        config.minor_version = 1;
        // Written before the base class sets up, so that the machine is 6.1 from the start. The
        // temporary stream closes the file at the end of this statement.
        std::ofstream(machine.layout().config()) << host::format_machine_config(config);
        UsbDeviceLookup::SetUp();
    }
};

TEST_F(UsbDeviceLookupOnWindows6, TheStickIsNamedByItsOwnFriendlyName)
{
    // Makes sure the new version is in effect, as an earlier one would give the other name.
    ASSERT_TRUE(IsWindowsMajorVersion(6, FALSE));
    std::string root = plug_disk(true);
    char id[1024] = "", own[512] = "";
    // The id lookup gets the letter and colon only, "E:" from "E:\", while FindUsbDeviceName below
    // takes the whole root.
    ASSERT_TRUE(GetMountedDevicesInstanceId(root.substr(0, 2).c_str(), id, sizeof id));
    EXPECT_TRUE(GetDeviceFriendlyName(id, own, sizeof own)) << id;
    EXPECT_STREQ(own, "SanDisk Cruzer Blade USB Device") << id;
    char name[1024] = "unchanged";
    EXPECT_EQ(FindUsbDeviceName(root.c_str(), name), USB_LOOKUP_FOUND);
    EXPECT_STREQ(name, "SanDisk Cruzer Blade USB Device");
}

TEST_F(UsbDeviceLookup, OnEarlierSystemsTheNameIsTheLastOneSeenBeforeTheStick)
{
    std::string root = plug_disk(true);
    char name[1024] = "unchanged";
    EXPECT_EQ(FindUsbDeviceName(root.c_str(), name), USB_LOOKUP_FOUND);
    EXPECT_STREQ(name, "USB Mass Storage Device") << "the stick's USB device, just above it";
}

TEST_F(UsbDeviceLookup, AFixedDiskIsKnownByItsSignatureAndHasNoDeviceId)
{
    std::string root = plug_disk(false);
    char name[1024] = "unchanged";
    EXPECT_EQ(FindUsbDeviceName(root.c_str(), name), USB_LOOKUP_NO_MOUNTED_DEVICE);
    EXPECT_STREQ(name, "unchanged");
}

TEST_F(UsbDeviceLookup, ADeviceWithNoRemovableDeviceAboveItHasNoName)
{
    // The value has a known prefix and yields an id, so the lookup gets past the table and fails
    // in the tree: "no match" and not "no mounted device".
    set_mounted_value("\\DosDevices\\V:",
                      u"_??_PCIIDE#IDECHANNEL#4&1F7E0BD4&0&0#{53f56307-b6bf-11d0-94f2-00a0c91efb8b}");
    char name[1024] = "unchanged";
    EXPECT_EQ(FindUsbDeviceName("V:", name), USB_LOOKUP_NO_MATCH);
    EXPECT_STREQ(name, "unchanged");
}

TEST_F(UsbDeviceLookup, LettersWithoutAUsableMountedDeviceValueGiveTen)
{
    char name[1024] = "unchanged";
    EXPECT_EQ(FindUsbDeviceName("Q:", name), USB_LOOKUP_NO_MOUNTED_DEVICE);
    // Q: has no value at all. R: has one that starts with \\?\, S: has a good prefix but the wrong
    // registry type, and T: gives an id that no device in the tree has, so T: alone ends in "no
    // match".
    set_mounted_value("\\DosDevices\\R:", u"\\\\?\\STORAGE#Volume#1");
    EXPECT_EQ(FindUsbDeviceName("R:", name), USB_LOOKUP_NO_MOUNTED_DEVICE) << "neither prefix";
    set_mounted_value("\\DosDevices\\S:", u"_??_USBSTOR#Disk", REG_SZ);
    EXPECT_EQ(FindUsbDeviceName("S:", name), USB_LOOKUP_NO_MOUNTED_DEVICE) << "not binary";
    set_mounted_value("\\DosDevices\\T:", u"_??_NO#SUCH#DEVICE#{53f56307-b6bf-11d0-94f2-00a0c91efb8b}");
    EXPECT_EQ(FindUsbDeviceName("T:", name), USB_LOOKUP_NO_MATCH);
    EXPECT_STREQ(name, "unchanged");
}

TEST_F(UsbDeviceLookup, TheInstanceIdEndsWithTheValuesData)
{
    // No terminator and no interface class: the id is what the value holds and nothing beyond.
    set_mounted_value("\\DosDevices\\U:", u"\\??\\USBSTOR#DISK");
    char id[1024];
    // Filled so that a missing terminator would show as x's behind the id.
    memset(id, 'x', sizeof id);
    ASSERT_TRUE(GetMountedDevicesInstanceId("U:", id, sizeof id));
    // The four characters of the prefix are gone and # has become a backslash.
    EXPECT_STREQ(id, "USBSTOR\\DISK");
    // Room for four characters and the terminator: the id is cut to fit and the call still
    // succeeds.
    char small[5];
    ASSERT_TRUE(GetMountedDevicesInstanceId("U:", small, sizeof small));
    EXPECT_STREQ(small, "USBS");
}

TEST(WildcardMatch, IgnoresCaseAndEndsAtAStar)
{
    const struct {
        const char *text, *pattern;
        BOOL expected;
    } cases[] = {
        {"USBSTOR\\DISK&VEN_X", "usbstor\\disk&ven_x", TRUE}, {"USBSTOR\\DISK", "USBSTOR\\DISK&", FALSE},
        {"USBSTOR\\DISK&", "USBSTOR\\DISK", FALSE},           {"USBSTOR\\DISK", "USB*", TRUE},
        {"USB", "USB*", TRUE},                                {"USBSTOR", "*", TRUE},
        {"", "", TRUE},                                       {"ABC", "ABD", FALSE},
    };
    // A star takes whatever is left, even nothing, so "USB*" matches "USB". Without one, both
    // texts must end together: an extra & on either side fails. NULL fails even against "*".
    for (const auto &item : cases)
        EXPECT_EQ(WildcardMatch(item.text, item.pattern), item.expected) << item.text << " / " << item.pattern;
    EXPECT_FALSE(WildcardMatch(NULL, "*"));
    EXPECT_FALSE(WildcardMatch("A", NULL));
}

} // namespace
} // namespace engine::testing
