// A mount and an unmount tell the shell and every top-level window of the drive: what another
// program of the machine hears besides the mount manager's own broadcasts.
#include "OnAMachineForTheEngine.h"

#include "win32/shell32/ShellChangeReceiver.h"
#include "win32/user32/DeviceChangeReceiver.h"

#include <dbt.h>
#include <shlobj.h>

#include <chrono>
#include <mutex>
#include <thread>

namespace engine::testing {
namespace {

// Compares the notices of two mounts of the same volume on the same drive: one requested straight
// from the driver, one made through the client. Two receivers append what they hear to a shared,
// locked record that is never cleared, so the counts are running totals. The direct mount must
// come first, as it measures how many broadcasts the mount manager sends by itself; what the
// client adds is found by comparison with that number.
constexpr const char *password = "correct horse";

class DriveChangeNotice : public OnAMachineWithTheClient {
protected:
    // The receivers' callbacks fill both vectors while the test reads them, so each access takes
    // the lock.
    struct Heard {
        std::mutex lock;
        std::vector<win32::shell::ShellChangeNotice> shell;
        std::vector<std::pair<WPARAM, DWORD>> devices;
    };

    // Broadcasts reach the receivers on their own threads; give them a moment to arrive.
    static void settle() { std::this_thread::sleep_for(std::chrono::milliseconds(300)); }

    // Counts matches of both event and drive mask since listening began, so broadcasts for other
    // drives don't disturb the result.
    int device_events(Heard &heard, WPARAM event, DWORD mask)
    {
        std::lock_guard guard(heard.lock);
        int count = 0;
        for (const auto &device : heard.devices)
            count += device.first == event && device.second == mask;
        return count;
    }

    // Returns a copy made under the lock, which the caller can inspect while further notices
    // arrive.
    std::vector<win32::shell::ShellChangeNotice> shell_notices(Heard &heard)
    {
        std::lock_guard guard(heard.lock);
        return heard.shell;
    }
};

TEST_F(DriveChangeNotice, MountAndUnmountAnnounceTheDriveToTheShellAndEveryWindow)
{
    // Declared before the receivers, whose callbacks hold a reference to it, so that it is
    // destroyed after them.
    Heard heard;
    auto shell = win32::shell::ShellChangeReceiver::listen([&](const win32::shell::ShellChangeNotice &notice) {
        std::lock_guard guard(heard.lock);
        heard.shell.push_back(notice);
    });
    ASSERT_TRUE(shell.ok());
    auto devices = win32::broadcast::DeviceChangeReceiver::listen([&](WPARAM event, const DEV_BROADCAST_VOLUME &v) {
        std::lock_guard guard(heard.lock);
        heard.devices.emplace_back(event, v.dbcv_unitmask);
    });
    ASSERT_TRUE(devices.ok());
    std::string path = make_container("v.qvd", 1, password, 64);

    // What the mount manager alone announces, for a mount the program does not make.
    MountRequest request{};
    // The request is zeroed, so the widened path stays terminated without copying an end
    // character.
    for (std::size_t i = 0; i < path.size(); i++)
        request.VolumePath[i] = static_cast<char16_t>(path[i]);
    std::memcpy(request.Password, password, std::strlen(password));
    request.PasswordLength = static_cast<uint32_t>(std::strlen(password));
    request.DriveNumber = 6;
    request.UseMountManager = 1;
    HANDLE control = CreateFileA(VOLDRV_USER_PATH, 0, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    DWORD returned = 0;
    // The same structure serves as input and output, because the driver's verdict comes back in
    // Result. DeviceIoControl succeeding does not yet mean that the volume was mounted.
    ASSERT_TRUE(DeviceIoControl(control, IOCTL_VOLDRV_MOUNT, &request, sizeof request, &request, sizeof request,
                                &returned, nullptr));
    ASSERT_EQ(request.Result, VOLDRV_OK);
    DismountRequest dismount{6, 0, -1};
    ASSERT_TRUE(DeviceIoControl(control, IOCTL_VOLDRV_DISMOUNT, &dismount, sizeof dismount, &dismount,
                                sizeof dismount, &returned, nullptr));
    CloseHandle(control);
    settle();
    int managerArrivals = device_events(heard, DBT_DEVICEARRIVAL, 1u << 6);
    int managerRemovals = device_events(heard, DBT_DEVICEREMOVECOMPLETE, 1u << 6);
    // No shell notice may come from the direct mount, so those counted below belong to the client.
    EXPECT_TRUE(shell_notices(heard).empty());

    ASSERT_TRUE(client.Mount(path.c_str(), "G:\\", password));
    settle();
    // The total holds the manager's broadcasts twice, once per mount, plus one from the client:
    // with 1 measured before, 3 are expected now.
    EXPECT_EQ(device_events(heard, DBT_DEVICEARRIVAL, 1u << 6), 2 * managerArrivals + 1);
    auto notices = shell_notices(heard);
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].event, SHCNE_DRIVEADD);
    EXPECT_EQ(notices[0].item_kind, static_cast<UINT>(SHCNF_PATHA));
    EXPECT_EQ(notices[0].item1, "G:\\");

    ASSERT_TRUE(client.Unmount("G:\\", 0));
    settle();
    EXPECT_EQ(device_events(heard, DBT_DEVICEREMOVECOMPLETE, 1u << 6), 2 * managerRemovals + 1);
    notices = shell_notices(heard);
    // The notice of the mount is still in the record, so the removal is the second entry.
    ASSERT_EQ(notices.size(), 2u);
    EXPECT_EQ(notices[1].event, SHCNE_DRIVEREMOVED);
    EXPECT_EQ(notices[1].item1, "G:\\");
}

} // namespace
} // namespace engine::testing
