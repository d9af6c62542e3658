/*
 * Announces drive and shell events through the Win32 calls and checks what the registered
 * receivers are handed. The fixture registers one device receiver and one shell receiver on an
 * in-process machine; their callbacks append to two vectors, which the tests read straight after
 * each call. The last test works without the fixture: it connects to a machine's host, starts the
 * probe program as a second process and compares the lines it prints. There the order matters: the
 * probe must say it is listening before anything is announced, and the port is uninstalled before
 * the remote kernel is shut down.
 */
#include "OnAMachine.h"
#include "Subprocess.h"

#include "host/client/RemoteKernel.h"
#include "win32/shell32/ShellChangeReceiver.h"
#include "win32/user32/DeviceChangeReceiver.h"

#include <dbt.h>
#include <shlobj.h>
#include <windows.h>

#include <vector>

namespace {

using win32::broadcast::DeviceChangeReceiver;
using win32::shell::ShellChangeNotice;
using win32::shell::ShellChangeReceiver;

// Holds the volume record by value, so a test can still read it after the callback that delivered
// it has returned.
struct HeardDevice {
    WPARAM event;
    DEV_BROADCAST_VOLUME volume;
};

// The in-process machine gives every broadcast to its receivers in the sender's thread, so each
// is heard before the call returns.
class Notifications : public OnAMachine {
protected:
    // The base class has installed the kernel port by the time these listen calls run. Whether
    // they succeeded is not checked here, so a test asserts ok() on the receivers it relies on.
    // The callbacks capture this and write to the fixture's own vectors.
    Notifications()
        : devices(DeviceChangeReceiver::listen(
              [this](WPARAM event, const DEV_BROADCAST_VOLUME &volume) { heard_devices.push_back({event, volume}); })),
          shell(ShellChangeReceiver::listen([this](const ShellChangeNotice &notice) { heard_shell.push_back(notice); }))
    {
    }

    // Builds a volume record with the reserved field zeroed. In the unit mask bit 0 stands for A:,
    // bit 1 for B: and so on.
    static DEV_BROADCAST_VOLUME volume_record(DWORD unit_mask, WORD flags = 0)
    {
        DEV_BROADCAST_VOLUME volume{};
        volume.dbcv_size = sizeof(volume);
        volume.dbcv_devicetype = DBT_DEVTYP_VOLUME;
        volume.dbcv_unitmask = unit_mask;
        volume.dbcv_flags = flags;
        return volume;
    }

    // The vectors are declared before the receivers on purpose: members are built in this order
    // and destroyed in reverse, so the callbacks have somewhere to write for as long as a receiver
    // exists.
    std::vector<HeardDevice> heard_devices;
    std::vector<ShellChangeNotice> heard_shell;
    platform::Result<DeviceChangeReceiver, DWORD> devices;
    platform::Result<ShellChangeReceiver, DWORD> shell;
};

TEST_F(Notifications, TheDriveAnnouncementIsHeardAsSent)
{
    ASSERT_TRUE(devices.ok() && shell.ok());
    // What the driver client does after a mount of F:.
    SHChangeNotify(SHCNE_DRIVEADD, SHCNF_PATHA, "F:\\", nullptr);
    // F: is the sixth letter, so bit 5, which gives the mask 0x20 expected below.
    DEV_BROADCAST_VOLUME volume = volume_record(1u << 5);
    DWORD_PTR result = 77;
    EXPECT_TRUE(SendMessageTimeoutA(HWND_BROADCAST, WM_DEVICECHANGE, DBT_DEVICEARRIVAL,
                                    reinterpret_cast<LPARAM>(&volume), SMTO_NORMAL, 500, &result));
    // The size is asserted, not just expected, because the next lines index the vector and must
    // not run on an empty one.
    ASSERT_EQ(heard_shell.size(), 1u);
    EXPECT_EQ(heard_shell[0].event, SHCNE_DRIVEADD);
    EXPECT_EQ(heard_shell[0].item_kind, static_cast<UINT>(SHCNF_PATHA));
    EXPECT_EQ(heard_shell[0].item1, "F:\\");
    // The null second item arrives as an empty string.
    EXPECT_EQ(heard_shell[0].item2, "");
    ASSERT_EQ(heard_devices.size(), 1u);
    EXPECT_EQ(heard_devices[0].event, static_cast<WPARAM>(DBT_DEVICEARRIVAL));
    // Four DWORDs and one WORD make 18 bytes, padded to 20 for alignment.
    EXPECT_EQ(heard_devices[0].volume.dbcv_size, 20u);
    EXPECT_EQ(heard_devices[0].volume.dbcv_devicetype, static_cast<DWORD>(DBT_DEVTYP_VOLUME));
    EXPECT_EQ(heard_devices[0].volume.dbcv_unitmask, 0x20u);
    EXPECT_EQ(heard_devices[0].volume.dbcv_flags, 0);
}

TEST_F(Notifications, ShellItemsArriveInTheirKind)
{
    ASSERT_TRUE(shell.ok());
    // Each item starts with a two-byte little-endian size that counts itself: 4 for "ab", 3 for
    // "c", then a zero size ends the list. That is 4 + 3 + 2 = 9 bytes, all of which must arrive.
    const BYTE id_list[] = {4, 0, 'a', 'b', 3, 0, 'c', 0, 0};
    // The kind heard is listed apart from the flags sent because they can differ: the flush bit is
    // dropped, and a wide path is delivered as the ANSI kind with its text in UTF-8.
    struct Case {
        const char *what;
        LONG event;
        UINT flags;
        LPCVOID item1;
        LPCVOID item2;
        UINT kind;
        std::string heard1;
        std::string heard2;
    };
    // U+00E9 in the wide path becomes the two bytes C3 A9. For SHCNF_DWORD the pointer is itself
    // the number, heard as four little-endian bytes: 0x01020304 arrives as 04 03 02 01. The
    // explicit lengths keep the zero bytes, at which a plain literal would stop.
    const Case cases[] = {
        {"ANSI path, flushed", SHCNE_DRIVEREMOVED, SHCNF_PATHA | SHCNF_FLUSH, "G:\\", nullptr, SHCNF_PATHA, "G:\\", ""},
        {"wide path", SHCNE_RENAMEITEM, SHCNF_PATHW, u"C:\\\u00e9.qvd", u"C:\\b.qvd", SHCNF_PATHA, "C:\\\xC3\xA9.qvd",
         "C:\\b.qvd"},
        {"no items", SHCNE_ASSOCCHANGED, SHCNF_IDLIST, nullptr, nullptr, SHCNF_IDLIST, "", ""},
        {"item id list", SHCNE_RENAMEFOLDER, SHCNF_IDLIST, id_list, nullptr, SHCNF_IDLIST,
         std::string(reinterpret_cast<const char *>(id_list), sizeof(id_list)), ""},
        {"numbers", SHCNE_UPDATEIMAGE, SHCNF_DWORD, reinterpret_cast<LPCVOID>(static_cast<ULONG_PTR>(5)),
         reinterpret_cast<LPCVOID>(static_cast<ULONG_PTR>(0x01020304)), SHCNF_DWORD, std::string("\x05\0\0\0", 4),
         std::string("\x04\x03\x02\x01", 4)},
        {"printer", SHCNE_UPDATEITEM, SHCNF_PRINTERA, "Printer", nullptr, SHCNF_PRINTERA, "Printer", ""},
    };
    for (const Case &c : cases) {
        // Starts each case empty, so the one notice counted below is its own.
        heard_shell.clear();
        SHChangeNotify(c.event, c.flags, c.item1, c.item2);
        ASSERT_EQ(heard_shell.size(), 1u) << c.what;
        EXPECT_EQ(heard_shell[0].event, c.event) << c.what;
        EXPECT_EQ(heard_shell[0].item_kind, c.kind) << c.what;
        EXPECT_EQ(heard_shell[0].item1, c.heard1) << c.what;
        EXPECT_EQ(heard_shell[0].item2, c.heard2) << c.what;
    }
    // Items of a kind the shell does not know, and a malformed id list, announce nothing.
    heard_shell.clear();
    // An item size of 1 cannot even cover the two bytes of the size field.
    const BYTE broken[] = {1, 0, 0, 0};
    SHChangeNotify(SHCNE_UPDATEDIR, 0x7F, "C:\\", nullptr);
    SHChangeNotify(SHCNE_UPDATEDIR, SHCNF_IDLIST, broken, nullptr);
    EXPECT_TRUE(heard_shell.empty());
    EXPECT_TRUE(heard_devices.empty());
}

TEST_F(Notifications, OnlyVolumeBroadcastsReachTheDeviceReceivers)
{
    ASSERT_TRUE(devices.ok());
    // A bare header of another device type, with no volume fields behind it for a receiver to
    // read.
    DEV_BROADCAST_HDR port{sizeof(DEV_BROADCAST_HDR), DBT_DEVTYP_PORT, 0};
    DEV_BROADCAST_VOLUME removed = volume_record(0x3, DBTF_MEDIA);
    EXPECT_TRUE(SendMessageTimeoutA(HWND_BROADCAST, WM_DEVICECHANGE, DBT_DEVICEARRIVAL, reinterpret_cast<LPARAM>(&port),
                                    SMTO_NORMAL, 500, nullptr));
    // This event carries no record at all, only a zero lParam. The send still succeeds, but the
    // volume receiver is not called.
    EXPECT_TRUE(SendMessageTimeoutA(HWND_BROADCAST, WM_DEVICECHANGE, 0x0007, 0, SMTO_NORMAL, 500, nullptr));
    EXPECT_TRUE(SendMessageTimeoutA(HWND_BROADCAST, WM_DEVICECHANGE, DBT_DEVICEREMOVECOMPLETE,
                                    reinterpret_cast<LPARAM>(&removed), SMTO_NORMAL, 500, nullptr));
    // Three broadcasts succeeded and only the last is heard; mask 0x3 names A: and B:.
    ASSERT_EQ(heard_devices.size(), 1u);
    EXPECT_EQ(heard_devices[0].event, static_cast<WPARAM>(DBT_DEVICEREMOVECOMPLETE));
    EXPECT_EQ(heard_devices[0].volume.dbcv_unitmask, 0x3u);
    EXPECT_EQ(heard_devices[0].volume.dbcv_flags, DBTF_MEDIA);
    EXPECT_TRUE(heard_shell.empty());

    // There are no windows of one's own to send to yet.
    SetLastError(0);
    EXPECT_FALSE(SendMessageTimeoutA(reinterpret_cast<HWND>(static_cast<ULONG_PTR>(0x1234)), WM_DEVICECHANGE,
                                     DBT_DEVICEARRIVAL, reinterpret_cast<LPARAM>(&removed), SMTO_NORMAL, 500, nullptr));
    // The last error was set to zero before the call, so this value comes from the refused send.
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
}

// A program of its own hears through the machine's host what this one announces.
TEST(NotificationsOfAMachine, AnotherProgramHearsTheAnnouncements)
{
    host::testing::TemporaryMachine machine;
    auto port = win32::connect_remote_port(machine.layout().root);
    ASSERT_TRUE(port.ok()) << port.error();
    win32::install_kernel_port(port.value());
    // The probe exits after two notices, which must match the number of announcements made below,
    // or wait() would not see it end.
    host::testing::Subprocess listener({KORVANA_NOTIFICATION_PROBE, machine.layout().root.string(), "2"});
    // The probe prints this only once both of its receivers are registered; an announcement made
    // earlier could go unheard.
    ASSERT_EQ(listener.read_line(), "listening");
    SHChangeNotify(SHCNE_DRIVEREMOVED, SHCNF_PATHA, "E:\\", nullptr);
    // The listener hears the two on two threads: one at a time keeps its lines in order.
    EXPECT_EQ(listener.read_line(), "shell 00000080 kind 1 'E:\\' ''");
    DEV_BROADCAST_VOLUME volume{};
    volume.dbcv_size = sizeof(volume);
    volume.dbcv_devicetype = DBT_DEVTYP_VOLUME;
    // Bit 4 is E:, printed by the probe as mask 00000010.
    volume.dbcv_unitmask = 1u << 4;
    EXPECT_TRUE(SendMessageTimeoutA(HWND_BROADCAST, WM_DEVICECHANGE, DBT_DEVICEREMOVECOMPLETE,
                                    reinterpret_cast<LPARAM>(&volume), SMTO_NORMAL, 500, nullptr));
    EXPECT_EQ(listener.read_line(), "device 8004 mask 00000010 flags 0");
    // The probe returns 0 only after hearing its full count; its failures to start have other
    // codes.
    EXPECT_EQ(listener.wait(), 0);
    // Taken out of use before the shutdown, so that no later call goes to a kernel that is gone.
    // The local port still keeps the kernel reachable for the next lines.
    win32::install_kernel_port(nullptr);
    // The cast is to a reference, so a port with another sort of kernel would throw here instead
    // of giving null.
    auto &remote = dynamic_cast<host::RemoteKernel &>(port.value()->kernel());
    remote.shutdown();
    remote.wait_for_disconnect();
}

} // namespace
