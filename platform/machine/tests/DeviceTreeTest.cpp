// The machine's devices as programs see them: the configuration manager's tree, the setup
// library's interfaces, ejection with its veto, and the registry values kept for them.
#include "VolumeImages.h"

#include <cfgmgr32.h>
#include <setupapi.h>
#include <winioctl.h>
#include <winreg.h>

#include "host/common/MachineConfig.h"
#include "host/common/Utf16.h"

#include <fstream>

namespace machine::testing {
namespace {

// Follows from the options plug_stick passes: vendor, then product with its space turned into an
// underscore, then the serial number with "&0" after it. A change to those options has to be made
// here and in stick_interface too.
constexpr const char *stick_disk_id = "USBSTOR\\Disk&Ven_SanDisk&Prod_Cruzer_Blade&Rev_1.0\\4C530001&0";
// Only the start is fixed, so the tests do not depend on the vendor number that follows.
constexpr const char *stick_usb_id_prefix = "USB\\VID_";
// The device id with each backslash turned into '#', then '#' and the GUID of the disk interface
// class.
constexpr const char *stick_interface = "USBSTOR#Disk&Ven_SanDisk&Prod_Cruzer_Blade&Rev_1.0#4C530001&0#"
                                        "{53f56307-b6bf-11d0-94f2-00a0c91efb8b}";
// A bound on the size the setup library asks for, checked before that much is allocated.
constexpr DWORD interface_detail_limit = 1024;

// Gives the tests a stick with known names and the drive letter it received. Tests that plug one
// use the returned root for file calls, the fixed ids above for the device tree, and the disk
// number kept here for detaching.
class MachineDevices : public OnARunningMachine {
protected:
    // Plugs a FAT image as a USB stick and gives its drive root.
    std::string plug_stick()
    {
        std::filesystem::path image = machine.layout().disks() / "stick.img";
        write_fat_partition_image(image, "-n STICK");
        auto number = owner().attach_disk(image.string(), {.removable = true,
                                                           .vendor = "SanDisk",
                                                           .product = "Cruzer Blade",
                                                           .serial = "4C530001"});
        // ASSERT_TRUE cannot be used in a function that returns a value, so a failed attach is
        // recorded here, the number falls back to 0 and the test runs on.
        EXPECT_TRUE(number.ok());
        disk = number.ok() ? number.value() : 0;
        return only_disk_drive();
    }

    // Leaves out C and expects exactly one other drive: with C and E present the result is "E:\".
    // With none or several it gives "?:\", which names no drive, so the calls that use it fail
    // instead of touching the wrong volume.
    std::string only_disk_drive()
    {
        auto drives = kernel().list_drives();
        std::erase_if(drives, [](const host::DriveLetter &drive) { return drive.letter == u'C'; });
        if (drives.size() != 1)
            return "?:\\";
        // The braces make a string of three characters: letter, colon and backslash.
        return {static_cast<char>(drives[0].letter), ':', '\\'};
    }

    // Set by plug_stick and meaningful only after it; the tests that detach the stick themselves
    // pass it on.
    ULONG disk = 0;
};

std::string device_id(DEVINST node)
{
    ULONG length = 0;
    if (CM_Get_Device_ID_Size(&length, node, 0) != CR_SUCCESS)
        return "<none>";
    // The size call leaves out the terminator, but the next call writes one. The string is
    // therefore made one longer and cut back afterwards.
    std::string id(length + 1, '\0');
    if (CM_Get_Device_IDA(node, id.data(), length + 1, 0) != CR_SUCCESS)
        return "<none>";
    id.resize(length);
    return id;
}

// Every node below `first` and its siblings, depth first, with the id of its parent.
void walk(DEVINST first, const std::string &parent, std::vector<std::pair<std::string, std::string>> &seen)
{
    // Siblings are handled by the loop and children by recursion, so the call depth is the depth
    // of the tree and not the number of nodes. A node is recorded before its children, which puts
    // a parent ahead of everything below it.
    for (DEVINST node = first;;) {
        std::string id = device_id(node);
        seen.emplace_back(id, parent);
        DEVINST child = 0;
        if (CM_Get_Child(&child, node, 0) == CR_SUCCESS)
            walk(child, id, seen);
        DEVINST next = 0;
        if (CM_Get_Sibling(&next, node, 0) != CR_SUCCESS)
            return;
        node = next;
    }
}

// Gives no value when the key cannot be opened, when the value is absent, or when its data is
// longer than the 1024 bytes set aside. The registry type comes back through the last parameter.
std::optional<std::vector<BYTE>> machine_value(const std::string &key_path, const std::string &name, DWORD &type)
{
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, key_path.c_str(), 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
        return std::nullopt;
    std::vector<BYTE> data(1024);
    // Holds the capacity going in and the number of bytes stored coming out, which is what the
    // data is cut to.
    DWORD size = static_cast<DWORD>(data.size());
    LONG status = RegQueryValueExA(key, name.c_str(), nullptr, &type, data.data(), &size);
    // Closed before the status is looked at, so that both ways out leave no key open.
    RegCloseKey(key);
    if (status != ERROR_SUCCESS)
        return std::nullopt;
    data.resize(size);
    return data;
}

// A key that cannot be opened for reading its values counts as absent.
bool machine_key_exists(const std::string &key_path)
{
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, key_path.c_str(), 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
        return false;
    RegCloseKey(key);
    return true;
}

// A null id stands for the root of the tree. The cast is needed because the call takes a non-const
// string. When the lookup fails, the failure is recorded and the test goes on with the node it
// got.
DEVINST located(const char *id)
{
    DEVINST node = 0;
    EXPECT_EQ(CM_Locate_DevNodeA(&node, const_cast<char *>(id), CM_LOCATE_DEVNODE_NORMAL), static_cast<CONFIGRET>(CR_SUCCESS))
        << id;
    return node;
}

// Checks the chain from both ends: first down from the root by walking the whole tree, then up
// from the disk by asking for parents. The expected order is root hub, USB device, disk, volume.
TEST_F(MachineDevices, APluggedStickHangsBelowTheUsbBusWithItsIds)
{
    plug_stick();
    DEVINST root = 0;
    ASSERT_EQ(CM_Locate_DevNodeA(&root, nullptr, 0), static_cast<CONFIGRET>(CR_SUCCESS));
    EXPECT_EQ(device_id(root), "HTREE\\ROOT\\0");
    DEVINST first = 0;
    ASSERT_EQ(CM_Get_Child(&first, root, 0), static_cast<CONFIGRET>(CR_SUCCESS));
    std::vector<std::pair<std::string, std::string>> seen;
    // Starts at the root's first child, so the root itself appears only as a parent in the list.
    walk(first, device_id(root), seen);
    // Ids from the walk are matched in their exact case, while the lookup further down passes the
    // same id in lower case and must still find the node.
    auto disk_node = std::find_if(seen.begin(), seen.end(), [](const auto &node) { return node.first == stick_disk_id; });
    ASSERT_NE(disk_node, seen.end()) << "the walk from the root finds the stick";
    // The second half of the pair is the parent's id: the USB device, which carries the same
    // serial number as the disk.
    EXPECT_TRUE(disk_node->second.starts_with(stick_usb_id_prefix)) << disk_node->second;
    EXPECT_TRUE(disk_node->second.ends_with("\\4C530001"));

    // The disk is not removable itself; the USB device it is on is, below the root hub.
    DEVINST node = located("usbstor\\disk&ven_sandisk&prod_cruzer_blade&rev_1.0\\4c530001&0");
    ULONG status = 0, problem = 0;
    ASSERT_EQ(CM_Get_DevNode_Status(&status, &problem, node, 0), static_cast<CONFIGRET>(CR_SUCCESS));
    EXPECT_EQ(status & DN_REMOVABLE, 0u);
    EXPECT_NE(status & DN_STARTED, 0u);
    EXPECT_EQ(problem, 0u);
    DEVINST usb = 0, hub = 0;
    ASSERT_EQ(CM_Get_Parent(&usb, node, 0), static_cast<CONFIGRET>(CR_SUCCESS));
    ASSERT_EQ(CM_Get_DevNode_Status(&status, &problem, usb, 0), static_cast<CONFIGRET>(CR_SUCCESS));
    // The status of the USB device now, not of the disk; the same two variables are used again.
    // This flag is why the eject tests ask for the parent of the disk.
    EXPECT_NE(status & DN_REMOVABLE, 0u);
    ASSERT_EQ(CM_Get_Parent(&hub, usb, 0), static_cast<CONFIGRET>(CR_SUCCESS));
    EXPECT_EQ(device_id(hub), "USB\\ROOT_HUB\\4&2D2E0C2E&0");
    DEVINST volume = 0;
    ASSERT_EQ(CM_Get_Child(&volume, node, 0), static_cast<CONFIGRET>(CR_SUCCESS));
    EXPECT_TRUE(device_id(volume).starts_with("STORAGE\\RemovableMedia\\")) << device_id(volume);
}

// Each kind of bad request has its own code: an unknown id, a null result pointer, an unknown
// flag, a node number that names nothing, and a relative that does not exist.
TEST_F(MachineDevices, TheConfigurationManagerRefusesWhatItCannotAnswer)
{
    plug_stick();
    DEVINST node = located(stick_disk_id);
    DEVINST none = 0;
    EXPECT_EQ(CM_Locate_DevNodeA(&none, const_cast<char *>("USBSTOR\\Disk&Ven_None\\1&0"), 0),
              static_cast<CONFIGRET>(CR_NO_SUCH_DEVNODE));
    EXPECT_EQ(CM_Locate_DevNodeA(nullptr, nullptr, 0), static_cast<CONFIGRET>(CR_INVALID_POINTER));
    EXPECT_EQ(CM_Locate_DevNodeA(&none, nullptr, 0x100), static_cast<CONFIGRET>(CR_INVALID_FLAG));
    // A number that is no node is an invalid node, whereas a valid node without a child, as
    // checked below, gives "no such node".
    EXPECT_EQ(CM_Get_Child(&none, 0x7FFFFFF, 0), static_cast<CONFIGRET>(CR_INVALID_DEVNODE));
    DEVINST volume = 0;
    ASSERT_EQ(CM_Get_Child(&volume, node, 0), static_cast<CONFIGRET>(CR_SUCCESS));
    EXPECT_EQ(CM_Get_Child(&none, volume, 0), static_cast<CONFIGRET>(CR_NO_SUCH_DEVNODE)) << "a volume has no child";
    DEVINST root = located(nullptr), parent = 0;
    EXPECT_EQ(CM_Get_Parent(&parent, root, 0), static_cast<CONFIGRET>(CR_NO_SUCH_DEVNODE));

    char small[8];
    // Too small a buffer is an error, yet it is still filled. Its 8 bytes hold "USBSTOR\" with no
    // terminator, which is why the comparison below builds its strings with an explicit length.
    EXPECT_EQ(CM_Get_Device_IDA(node, small, sizeof small, 0), static_cast<CONFIGRET>(CR_BUFFER_SMALL));
    EXPECT_EQ(std::string(small, sizeof small), std::string(stick_disk_id, sizeof small));
}

// Does what a program does to get from a drive letter to a device node: it reads the device number
// behind the letter, opens every disk interface, and takes the node of the one with the same
// number.
TEST_F(MachineDevices, TheDiskInterfaceOpensTheDiskOfTheDrive)
{
    std::string root = plug_stick();
    // Only the letter and colon are used, so "E:\" becomes "\\.\E:". With the backslash kept, the
    // path would name the root directory and not the volume.
    std::string volume_path = "\\\\.\\" + root.substr(0, 2);
    // No access rights are asked for; the device number can be queried without them.
    HANDLE volume = CreateFileA(volume_path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                                nullptr);
    ASSERT_NE(volume, INVALID_HANDLE_VALUE);
    STORAGE_DEVICE_NUMBER wanted{};
    DWORD returned = 0;
    ASSERT_TRUE(DeviceIoControl(volume, IOCTL_STORAGE_GET_DEVICE_NUMBER, nullptr, 0, &wanted, sizeof wanted, &returned,
                                nullptr));
    CloseHandle(volume);

    HDEVINFO set = SetupDiGetClassDevsA(&GUID_DEVINTERFACE_DISK, nullptr, nullptr, DIGCF_PRESENT | DIGCF_DEVICEINTERFACE);
    ASSERT_NE(set, INVALID_HANDLE_VALUE);
    std::vector<std::string> paths;
    std::optional<DEVINST> found;
    SP_DEVICE_INTERFACE_DATA interface{};
    // The setup library checks this size to tell which record it was given, so it is set before
    // the first call.
    interface.cbSize = sizeof interface;
    // Runs until the enumeration fails. The reason for that failure is checked after the loop, so
    // an early stop for another cause does not pass as the end of the list.
    for (DWORD index = 0; SetupDiEnumDeviceInterfaces(set, nullptr, &GUID_DEVINTERFACE_DISK, index, &interface); ++index) {
        DWORD needed = 0;
        // The first of two calls: without a buffer it must fail, but it reports the size to
        // allocate for the second.
        EXPECT_FALSE(SetupDiGetDeviceInterfaceDetailA(set, &interface, nullptr, 0, &needed, nullptr));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
        ASSERT_GT(needed, 0u);
        ASSERT_LE(needed, interface_detail_limit);
        std::vector<std::byte> room(needed);
        auto *detail = reinterpret_cast<PSP_DEVICE_INTERFACE_DETAIL_DATA_A>(room.data());
        // The size of the fixed record, not of the whole buffer, although the path runs on past
        // the record's end.
        detail->cbSize = sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_A);
        SP_DEVINFO_DATA info{};
        info.cbSize = sizeof info;
        // Fills the path and, through the last argument, the device node that the interface
        // belongs to.
        ASSERT_TRUE(SetupDiGetDeviceInterfaceDetailA(set, &interface, detail, needed, nullptr, &info));
        paths.push_back(detail->DevicePath);
        HANDLE device = CreateFileA(detail->DevicePath, 0, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                    0, nullptr);
        ASSERT_NE(device, INVALID_HANDLE_VALUE) << detail->DevicePath;
        STORAGE_DEVICE_NUMBER number{};
        ASSERT_TRUE(DeviceIoControl(device, IOCTL_STORAGE_GET_DEVICE_NUMBER, nullptr, 0, &number, sizeof number,
                                    &returned, nullptr));
        CloseHandle(device);
        // The interface and the drive letter lead to the same disk when their device numbers
        // agree.
        if (number.DeviceNumber == wanted.DeviceNumber) {
            found = info.DevInst;
            char name[256];
            DWORD type = 0;
            ASSERT_TRUE(SetupDiGetDeviceRegistryPropertyA(set, &info, SPDRP_FRIENDLYNAME, &type,
                                                          reinterpret_cast<PBYTE>(name), sizeof name, nullptr));
            EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
            EXPECT_STREQ(name, "SanDisk Cruzer Blade USB Device");
        }
    }
    // Still the code of the enumeration that ended the loop, as no other call has been made since.
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_MORE_ITEMS));
    EXPECT_TRUE(SetupDiDestroyDeviceInfoList(set));
    // The first call ended the set, so its handle is refused the second time.
    EXPECT_FALSE(SetupDiDestroyDeviceInfoList(set));
    // The stick is the only disk interface, although the machine also has a drive C.
    ASSERT_EQ(paths.size(), 1u);
    // The path comes back in lower case, so the expected name is lowered before it is compared.
    // The lambda takes unsigned char because std::tolower is undefined for negative values.
    std::string lowered = stick_interface;
    std::transform(lowered.begin(), lowered.end(), lowered.begin(), [](unsigned char c) { return std::tolower(c); });
    EXPECT_EQ(paths[0], "\\\\?\\" + lowered);
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(device_id(*found), stick_disk_id);
}

// Goes through the calls in the order a program makes them and spoils one thing at a time. The
// good calls in between give the later ones a valid set, interface and device record to work on.
TEST_F(MachineDevices, TheSetupLibraryRefusesMalformedRequests)
{
    plug_stick();
    EXPECT_EQ(SetupDiGetClassDevsA(&GUID_DEVINTERFACE_DISK, nullptr, nullptr, DIGCF_PRESENT), INVALID_HANDLE_VALUE)
        << "only interface sets are kept";
    EXPECT_EQ(SetupDiGetClassDevsA(nullptr, nullptr, nullptr, DIGCF_DEVICEINTERFACE), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));

    HDEVINFO set = SetupDiGetClassDevsA(&GUID_DEVINTERFACE_DISK, "USBSTOR", nullptr, DIGCF_PRESENT | DIGCF_DEVICEINTERFACE);
    ASSERT_NE(set, INVALID_HANDLE_VALUE);
    SP_DEVICE_INTERFACE_DATA interface{};
    // One byte short of the real record, which is enough to have it refused.
    interface.cbSize = sizeof interface - 1;
    EXPECT_FALSE(SetupDiEnumDeviceInterfaces(set, nullptr, &GUID_DEVINTERFACE_DISK, 0, &interface));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_USER_BUFFER));
    interface.cbSize = sizeof interface;
    EXPECT_FALSE(SetupDiEnumDeviceInterfaces(set, nullptr, &GUID_DEVINTERFACE_VOLUME, 0, &interface))
        << "the set holds the disk interfaces alone";
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_MORE_ITEMS));
    ASSERT_TRUE(SetupDiEnumDeviceInterfaces(set, nullptr, &GUID_DEVINTERFACE_DISK, 0, &interface));

    // The fixed record and 512 bytes for the path, so that size is not the reason for the refusal
    // below.
    std::vector<std::byte> room(sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_A) + 512);
    auto *detail = reinterpret_cast<PSP_DEVICE_INTERFACE_DETAIL_DATA_A>(room.data());
    detail->cbSize = 5;
    EXPECT_FALSE(SetupDiGetDeviceInterfaceDetailA(set, &interface, detail, static_cast<DWORD>(room.size()), nullptr,
                                                  nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_USER_BUFFER)) << "the size of this build's record";

    SP_DEVINFO_DATA info{};
    info.cbSize = sizeof info;
    detail->cbSize = sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_A);
    ASSERT_TRUE(SetupDiGetDeviceInterfaceDetailA(set, &interface, detail, static_cast<DWORD>(room.size()), nullptr,
                                                 &info));
    char small[4];
    DWORD needed = 0;
    EXPECT_FALSE(SetupDiGetDeviceRegistryPropertyA(set, &info, SPDRP_DEVICEDESC, nullptr, reinterpret_cast<PBYTE>(small),
                                                   sizeof small, &needed));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    // The needed size counts the terminator: 10 characters and a null make 11, as sizeof gives for
    // the literal.
    EXPECT_EQ(needed, sizeof "Disk drive");
    EXPECT_TRUE(SetupDiDestroyDeviceInfoList(set));
    // The interface record is still filled in, so it is the ended set that makes this call fail.
    EXPECT_FALSE(SetupDiEnumDeviceInterfaces(set, nullptr, &GUID_DEVINTERFACE_DISK, 0, &interface));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

TEST_F(MachineDevices, AFloppyDriveIsRemovedWithItsSubtree)
{
    // 80 tracks, 2 sides and 18 sectors of 512 bytes: 80 * 2 * 18 * 512 = 1474560.
    constexpr std::uintmax_t high_density_bytes = 1474560;
    std::filesystem::path image = machine.layout().disks() / "floppy.img";
    // The temporary stream creates the file and closes it at the end of the statement, so the
    // resize below works on a closed file and fills the rest with zeros.
    std::ofstream(image) << '\0';
    std::filesystem::resize_file(image, high_density_bytes);
    auto number = kernel().attach_disk(image.string(), {.floppy = true});
    ASSERT_TRUE(number.ok());
    HDEVINFO set = SetupDiGetClassDevsA(&GUID_DEVINTERFACE_FLOPPY, nullptr, nullptr, DIGCF_PRESENT | DIGCF_DEVICEINTERFACE);
    ASSERT_NE(set, INVALID_HANDLE_VALUE);
    SP_DEVICE_INTERFACE_DATA interface{};
    interface.cbSize = sizeof interface;
    ASSERT_TRUE(SetupDiEnumDeviceInterfaces(set, nullptr, &GUID_DEVINTERFACE_FLOPPY, 0, &interface));
    SP_DEVINFO_DATA info{};
    info.cbSize = sizeof info;
    DWORD needed = 0;
    // The call fails for want of a buffer, yet it still fills in the device record. The node in it
    // remains usable after the set is destroyed.
    EXPECT_FALSE(SetupDiGetDeviceInterfaceDetailA(set, &interface, nullptr, 0, &needed, &info));
    EXPECT_TRUE(SetupDiDestroyDeviceInfoList(set));
    // The id ends in the disk's number, so disk 1 would be "5&1&0&1".
    EXPECT_EQ(device_id(info.DevInst), "FDC\\GENERIC_FLOPPY_DRIVE\\5&1&0&" + std::to_string(number.value()));

    DEVINST controller = 0;
    ULONG status = 0, problem = 0;
    ASSERT_EQ(CM_Get_Parent(&controller, info.DevInst, 0), static_cast<CONFIGRET>(CR_SUCCESS));
    ASSERT_EQ(CM_Get_DevNode_Status(&status, &problem, controller, 0), static_cast<CONFIGRET>(CR_SUCCESS));
    EXPECT_EQ(status & DN_REMOVABLE, 0u) << "so a program removes the drive's subtree instead of ejecting";
    // Starts as something other than the expected result, so the check below shows that the call
    // wrote to it.
    PNP_VETO_TYPE veto = PNP_VetoDevice;
    WCHAR name[64];
    // The wide version counts the name buffer in characters, here 64, and not in bytes.
    EXPECT_EQ(CM_Query_And_Remove_SubTreeW(info.DevInst, &veto, name, 64, 0), static_cast<CONFIGRET>(CR_SUCCESS));
    EXPECT_EQ(veto, PNP_VetoTypeUnknown);
    EXPECT_TRUE(kernel().list_disks().empty());
    EXPECT_EQ(GetDriveTypeA("A:\\"), static_cast<UINT>(DRIVE_NO_ROOT_DIR));
}

// The eject is asked of the USB device above the disk, as that is the node marked removable.
// Afterwards the disk, the drive letter and the node must all be gone.
TEST_F(MachineDevices, AnEjectPullsTheStickOutAndItsLetterGoes)
{
    std::string root = plug_stick();
    ASSERT_EQ(GetDriveTypeA(root.c_str()), static_cast<UINT>(DRIVE_REMOVABLE));
    DEVINST node = located(stick_disk_id), usb = 0;
    ASSERT_EQ(CM_Get_Parent(&usb, node, 0), static_cast<CONFIGRET>(CR_SUCCESS));
    PNP_VETO_TYPE veto = PNP_VetoDevice;
    char name[MAX_PATH] = "unchanged";
    EXPECT_EQ(CM_Request_Device_EjectA(usb, &veto, name, sizeof name, 0), static_cast<CONFIGRET>(CR_SUCCESS));
    EXPECT_EQ(veto, PNP_VetoTypeUnknown);
    EXPECT_TRUE(kernel().list_disks().empty());
    EXPECT_EQ(GetDriveTypeA(root.c_str()), static_cast<UINT>(DRIVE_NO_ROOT_DIR));
    ULONG status = 0, problem = 0;
    // The node number was valid before the eject; a program that kept it is told that the node no
    // longer exists.
    EXPECT_EQ(CM_Get_DevNode_Status(&status, &problem, node, 0), static_cast<CONFIGRET>(CR_NO_SUCH_DEVNODE));
}

// A refused eject must change nothing: the disk stays listed and the open file can still be read.
// Once the handle is closed, the removal goes through.
TEST_F(MachineDevices, AnOpenFileVetoesTheEjectUntilItIsClosed)
{
    std::string root = plug_stick();
    ASSERT_TRUE(write_file(root + "OPEN.TXT", "held"));
    HANDLE file = CreateFileA((root + "OPEN.TXT").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0,
                              nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DEVINST usb = 0;
    ASSERT_EQ(CM_Get_Parent(&usb, located(stick_disk_id), 0), static_cast<CONFIGRET>(CR_SUCCESS));
    // Starts as the "unknown" value here, because a refusal is expected to replace it with a
    // reason.
    PNP_VETO_TYPE veto = PNP_VetoTypeUnknown;
    WCHAR name[MAX_PATH] = {};
    EXPECT_EQ(CM_Request_Device_EjectW(usb, &veto, name, MAX_PATH, 0), static_cast<CONFIGRET>(CR_REMOVE_VETOED));
    EXPECT_EQ(veto, PNP_VetoOutstandingOpen);
    // The name tells who objected: the volume below the disk, not the USB device the eject was
    // asked of.
    EXPECT_TRUE(std::u16string(name).starts_with(u"STORAGE\\RemovableMedia\\")) << host::utf8_of(name);
    EXPECT_EQ(kernel().list_disks().size(), 1u);
    EXPECT_EQ(read_file(root + "OPEN.TXT"), "held") << "the volume stays mounted and usable";

    CloseHandle(file);
    // Asks for the disk's subtree this time, and with no name buffer at all, which the call
    // accepts.
    EXPECT_EQ(CM_Query_And_Remove_SubTreeA(located(stick_disk_id), &veto, nullptr, 0, 0), static_cast<CONFIGRET>(CR_SUCCESS));
    EXPECT_TRUE(kernel().list_disks().empty());
}

// A lock takes the volume away from other handles, but it must not make the volume vanish from the
// tree or let the disk be pulled from under its holder.
TEST_F(MachineDevices, AVolumeLockedByAnotherHandleStaysInTheTreeAndVetoesTheEject)
{
    std::string root = plug_stick();
    std::string volume_path = "\\\\.\\" + root.substr(0, 2);
    HANDLE volume = CreateFileA(volume_path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(volume, INVALID_HANDLE_VALUE);
    DWORD returned = 0;
    // The lock belongs to this handle and lasts until the handle is closed, so it is in force for
    // all the checks below.
    ASSERT_TRUE(DeviceIoControl(volume, FSCTL_LOCK_VOLUME, nullptr, 0, nullptr, 0, &returned, nullptr));
    DEVINST node = located(stick_disk_id), child = 0;
    ASSERT_EQ(CM_Get_Child(&child, node, 0), static_cast<CONFIGRET>(CR_SUCCESS)) << "the locked volume is still there";
    PNP_VETO_TYPE veto = PNP_VetoTypeUnknown;
    EXPECT_EQ(CM_Query_And_Remove_SubTreeA(node, &veto, nullptr, 0, 0), static_cast<CONFIGRET>(CR_REMOVE_VETOED));
    // The same veto as for an open file: the locking handle counts as an outstanding open.
    EXPECT_EQ(veto, PNP_VetoOutstandingOpen);
    EXPECT_EQ(kernel().list_disks().size(), 1u);
    CloseHandle(volume);
}

// No stick is plugged in; the root hub is part of the tree without one.
TEST_F(MachineDevices, TheBusesCannotBeRemoved)
{
    PNP_VETO_TYPE veto = PNP_VetoTypeUnknown;
    EXPECT_EQ(CM_Request_Device_EjectA(located("USB\\ROOT_HUB\\4&2D2E0C2E&0"), &veto, nullptr, 0, 0),
              static_cast<CONFIGRET>(CR_REMOVE_VETOED));
    EXPECT_EQ(veto, PNP_VetoNonDisableable);
}

TEST_F(MachineDevices, DeviceValuesComeWithTheStickAndGoWithItWhileItsLetterStays)
{
    std::string root = plug_stick();
    std::string key = std::string("SYSTEM\\CurrentControlSet\\Enum\\") + stick_disk_id;
    DWORD type = 0;
    auto friendly = machine_value(key, "FriendlyName", type);
    ASSERT_TRUE(friendly.has_value());
    EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
    // The data can be compared as a C string because a REG_SZ value is stored with its terminator.
    EXPECT_STREQ(reinterpret_cast<const char *>(friendly->data()), "SanDisk Cruzer Blade USB Device");
    auto description = machine_value(key, "DeviceDesc", type);
    ASSERT_TRUE(description.has_value());
    EXPECT_STREQ(reinterpret_cast<const char *>(description->data()), "Disk drive");

    std::string letter_value = "\\DosDevices\\" + root.substr(0, 2);
    auto mounted = machine_value("SYSTEM\\MountedDevices", letter_value, type);
    ASSERT_TRUE(mounted.has_value());
    EXPECT_EQ(type, static_cast<DWORD>(REG_BINARY));
    std::u16string expected = host::utf16_of(std::string("_??_") + stick_interface);
    ASSERT_EQ(mounted->size(), expected.size() * sizeof(char16_t));
    EXPECT_EQ(std::memcmp(mounted->data(), expected.data(), mounted->size()), 0);

    ASSERT_EQ(kernel().detach_disk(disk, false), STATUS_SUCCESS);
    EXPECT_FALSE(machine_key_exists(key));
    // The parent key goes as well once no device is left below it.
    EXPECT_FALSE(machine_key_exists("SYSTEM\\CurrentControlSet\\Enum\\USBSTOR"));
    // The letter stays the stick's, for when it comes back.
    EXPECT_EQ(machine_value("SYSTEM\\MountedDevices", letter_value, type), mounted);
}

// What a program finds by a drive letter: the letter's MountedDevices value names the device
// instance whose Enum key holds the name the stick was plugged in with.
TEST_F(MachineDevices, TheLettersValueLeadsToTheDeviceNode)
{
    std::string root = plug_stick();
    DWORD type = 0;
    auto mounted = machine_value("SYSTEM\\MountedDevices", "\\DosDevices\\" + root.substr(0, 2), type);
    ASSERT_TRUE(mounted.has_value());
    // Two bytes make one character. The bytes are copied into a string of the right type, as the
    // registry data is a plain byte vector.
    std::u16string text(mounted->size() / sizeof(char16_t), u'\0');
    std::memcpy(text.data(), mounted->data(), text.size() * sizeof(char16_t));
    ASSERT_TRUE(text.starts_with(u"_??_"));
    std::string id;
    for (std::size_t i = 4; i < text.size() && text[i] != u'{' && !(text[i] == u'#' && i + 1 < text.size() && text[i + 1] == u'{');
         ++i)
        id += text[i] == u'#' ? '\\' : static_cast<char>(text[i]);
    EXPECT_EQ(id, stick_disk_id);
    DEVINST node = located(id.c_str());
    EXPECT_EQ(device_id(node), stick_disk_id);
    auto friendly = machine_value("SYSTEM\\CurrentControlSet\\Enum\\" + id, "FriendlyName", type);
    ASSERT_TRUE(friendly.has_value());
    EXPECT_STREQ(reinterpret_cast<const char *>(friendly->data()), "SanDisk Cruzer Blade USB Device");
}

// The machine keeps its devices' values itself, whether or not its user may change HKLM.
class ANonAdministratorsMachine : public MachineDevices {
protected:
    void SetUp() override
    {
        // Done before the base class sets up, so that no part of a test body runs with the rights.
        machine.take_administrator_rights();
        MachineDevices::SetUp();
    }
};

TEST_F(ANonAdministratorsMachine, StillGetsTheValuesOfItsDevices)
{
    std::string root = plug_stick();
    DWORD type = 0;
    EXPECT_TRUE(machine_value("SYSTEM\\MountedDevices", "\\DosDevices\\" + root.substr(0, 2), type).has_value());
    EXPECT_TRUE(machine_key_exists(std::string("SYSTEM\\CurrentControlSet\\Enum\\") + stick_disk_id));
    HKEY key = nullptr;
    // The key exists by now, so the refusal concerns the right to set values and not a missing
    // key.
    EXPECT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "SYSTEM\\MountedDevices", 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key,
                              nullptr),
              static_cast<LONG>(ERROR_ACCESS_DENIED))
        << "the user still may not";
    ASSERT_EQ(owner().detach_disk(disk, false), STATUS_SUCCESS);
    EXPECT_FALSE(machine_key_exists(std::string("SYSTEM\\CurrentControlSet\\Enum\\") + stick_disk_id));
}

// A fixed disk differs from the stick in two ways: it hangs below an IDE channel, and its letter
// is tied to a partition by binary data and not to a device by name.
TEST_F(MachineDevices, AFixedDiskHangsBelowTheIdeChannelAndIsKnownByItsPartition)
{
    std::filesystem::path image = machine.layout().disks() / "fixed.img";
    write_fat_partition_image(image, "-n FIXED");
    ASSERT_TRUE(kernel().attach_disk(image.string(), {.vendor = "WDC", .product = "WD800JB"}).ok());
    std::string root = only_disk_drive();
    DEVINST channel = located("PCIIDE\\IDECHANNEL\\4&1F7E0BD4&0&0"), node = 0;
    ASSERT_EQ(CM_Get_Child(&node, channel, 0), static_cast<CONFIGRET>(CR_SUCCESS));
    // Only the start of the id is compared; vendor and product are joined by an underscore.
    EXPECT_TRUE(device_id(node).starts_with("IDE\\DiskWDC_WD800JB")) << device_id(node);
    DWORD type = 0;
    auto mounted = machine_value("SYSTEM\\MountedDevices", "\\DosDevices\\" + root.substr(0, 2), type);
    ASSERT_TRUE(mounted.has_value());
    // Four bytes of signature and eight of offset. This length is what tells the value apart from
    // the longer text kept for a removable disk.
    EXPECT_EQ(mounted->size(), 12u) << "the disk's signature and the partition's offset";
    std::uint64_t offset = 0;
    // The offset starts at byte 4, right after the signature, and is copied out because the data
    // there need not be aligned for a 64-bit read.
    std::memcpy(&offset, mounted->data() + 4, sizeof offset);
    EXPECT_EQ(offset, std::uint64_t{partition_first_sector} * sector_bytes);
}

// These texts become parts of a device id, where a backslash separates the parts and '#' takes its
// place in interface names. Either one inside a name would make the id split in the wrong place.
TEST_F(MachineDevices, NamesThatWouldBreakADeviceIdAreRefused)
{
    std::filesystem::path image = machine.layout().disks() / "bad.img";
    // One MiB of zeros. The same image serves all the cases, so that they differ only in their
    // names.
    std::ofstream(image) << std::string(1 << 20, '\0');
    // Each entry spoils one field. "NINECHARS" has nine characters, one more than the vendor field
    // of a SCSI inquiry holds.
    const host::DiskOptions refused[] = {
        {.removable = true, .vendor = "A\\B"},
        {.removable = true, .product = "Stick#2"},
        {.removable = true, .serial = "12 34"},
        {.removable = true, .vendor = "NINECHARS"},
    };
    for (const host::DiskOptions &options : refused)
        EXPECT_EQ(kernel().attach_disk(image.string(), options).error(), STATUS_INVALID_PARAMETER)
            << options.vendor << options.product << options.serial;
}

// Programs may look up the configuration manager's calls in setupapi.dll at run time, so the names
// have to be found there too.
TEST_F(MachineDevices, TheConfigurationManagerIsBoundFromTheSetupLibrary)
{
    HMODULE library = LoadLibraryA("setupapi.dll");
    ASSERT_NE(library, nullptr);
    for (const char *name : {"CM_Locate_DevNodeA", "CM_Get_Child", "CM_Get_Sibling", "CM_Get_DevNode_Status",
                             "CM_Get_Device_ID_Size", "CM_Get_Device_IDA", "CM_Request_Device_EjectA"})
        EXPECT_NE(GetProcAddress(library, name), nullptr) << name;
    using Locate = CONFIGRET(WINAPI *)(PDEVINST, DEVINSTID_A, ULONG);
    // Goes through void (*)() for the same reason as any cast from GetProcAddress: GCC warns about
    // a direct one between unlike function types.
    auto locate = reinterpret_cast<Locate>(reinterpret_cast<void (*)()>(GetProcAddress(library, "CM_Locate_DevNodeA")));
    DEVINST root = 0;
    // Calls through the address that was found, to show that it leads to the working function and
    // is not merely present.
    EXPECT_EQ(locate(&root, nullptr, 0), static_cast<CONFIGRET>(CR_SUCCESS));
    EXPECT_TRUE(FreeLibrary(library));
}

} // namespace
} // namespace machine::testing
