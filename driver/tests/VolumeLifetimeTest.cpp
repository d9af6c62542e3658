// How volumes begin and end in the kernel: a container the driver may only read, the end of every
// volume at shutdown and at unload, and the activity each volume records.
#include "InKernelKorvdrv.h"

#include "crypto/tests/program/SectorPattern.h"

#include <ntdddisk.h>

#include <functional>

namespace korvdrv::testing {
namespace {

constexpr const char *password = "lifetime";
constexpr uint64_t volume_sectors = 64;

class VolumeLifetime : public InKernelKorvdrv {
protected:
    Answer volume_control(HANDLE volume, ULONG code)
    {
        IO_STATUS_BLOCK io{};
        NTSTATUS status = ZwDeviceIoControlFile(volume, nullptr, nullptr, nullptr, &io, code, nullptr, 0, nullptr, 0);
        return {status, io.Information};
    }
    static NTSTATUS transfer(HANDLE volume, bool read, uint8_t *data, ULONG length, LONGLONG offset)
    {
        IO_STATUS_BLOCK io{};
        LARGE_INTEGER at;
        at.QuadPart = offset;
        return read ? ZwReadFile(volume, nullptr, nullptr, nullptr, &io, data, length, &at, nullptr)
                    : ZwWriteFile(volume, nullptr, nullptr, nullptr, &io, data, length, &at, nullptr);
    }
    ActivityList activity()
    {
        ActivityList list;
        std::memset(&list, 0xCC, sizeof list);
        Answer answer = control_request(IOCTL_VOLDRV_GET_ACTIVITY, nullptr, 0, &list, sizeof list);
        EXPECT_EQ(answer.status, STATUS_SUCCESS);
        EXPECT_EQ(answer.information, sizeof list);
        return list;
    }
    // The container's file attributes as C: keeps them.
    void set_container_attributes(const char16_t *path, ULONG attributes)
    {
        HANDLE file = open(path, FILE_SYNCHRONOUS_IO_NONALERT);
        ASSERT_NE(file, nullptr);
        FILE_BASIC_INFORMATION basic{};
        basic.FileAttributes = attributes;
        IO_STATUS_BLOCK io{};
        EXPECT_EQ(ZwSetInformationFile(file, &io, &basic, sizeof basic, FileBasicInformation), STATUS_SUCCESS);
        ZwClose(file);
    }
};

TEST_F(VolumeLifetime, ReadOnlyContainerMountsReadOnlyWhenReadWriteWasAsked)
{
    std::string path = make_container("ro.qvd", 1, password, volume_sectors);
    set_container_attributes(u"\\??\\C:\\ro.qvd", FILE_ATTRIBUTE_READONLY);
    ASSERT_EQ(mount(path, password, kernel_drive_e), VOLDRV_OK);

    HANDLE e = open(u"\\Device\\KorvdrvVolumeE");
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(volume_control(e, IOCTL_DISK_IS_WRITABLE).status, STATUS_MEDIA_WRITE_PROTECTED);
    uint8_t sector[512];
    uint8_t expected[512];
    ASSERT_EQ(transfer(e, true, sector, 512, 0), STATUS_SUCCESS);
    SectorPattern(1, expected);
    EXPECT_EQ(std::memcmp(sector, expected, 512), 0);
    EXPECT_EQ(transfer(e, false, sector, 512, 0), STATUS_MEDIA_WRITE_PROTECTED);
    ZwClose(e);
    EXPECT_EQ(dismount(kernel_drive_e, 0), VOLDRV_OK);
}

// Shutdown and unload both end every volume, the busy ones too, and leave no name behind.
TEST_F(VolumeLifetime, ShutdownAndUnloadLeaveNoVolumeOrLinkBehind)
{
    struct Ending {
        const char *name;
        std::function<void()> end;
        bool control_device_stays;
    };
    const Ending endings[] = {
        {"machine shutdown", [this] { kernel->shutdown(); }, true},
        {"service stop", [this] { ASSERT_TRUE(kernel->unload_driver(driver).ok()); },
         false},
    };
    for (const Ending &ending : endings) {
        ASSERT_EQ(mount(make_container("one.qvd", 1, password, volume_sectors), password, kernel_drive_e), VOLDRV_OK)
            << ending.name;
        ASSERT_EQ(mount(make_container("two.qvd", 3, password, volume_sectors), password, kernel_drive_f), VOLDRV_OK)
            << ending.name;
        HANDLE busy = open(u"\\Device\\KorvdrvVolumeF");
        ASSERT_NE(busy, nullptr);
        if (!ending.control_device_stays) {
            ZwClose(control);
            control = nullptr;
        }

        ending.end();

        for (std::u16string_view name : {u"\\Device\\KorvdrvVolumeE", u"\\Device\\KorvdrvVolumeF", u"\\GLOBAL??\\E:",
                                         u"\\GLOBAL??\\F:"})
            EXPECT_FALSE(named(name)) << ending.name;
        EXPECT_EQ(named(u"\\GLOBAL??\\Korvdrv"), ending.control_device_stays) << ending.name;
        uint8_t sector[512];
        EXPECT_FALSE(NT_SUCCESS(transfer(busy, true, sector, 512, 0))) << ending.name;
        ZwClose(busy);
    }
}

TEST_F(VolumeLifetime, ActivityListFollowsEachVolumesOwnRequests)
{
    ASSERT_EQ(mount(make_container("e.qvd", 1, password, volume_sectors), password, kernel_drive_e), VOLDRV_OK);
    ASSERT_EQ(mount(make_container("f.qvd", 2, password, volume_sectors), password, kernel_drive_f), VOLDRV_OK);
    ActivityList mounted = activity();
    EXPECT_EQ(mounted.MountedDrives, (1u << kernel_drive_e) | (1u << kernel_drive_f));
    EXPECT_NE(mounted.LastActivity[kernel_drive_e], 0u);
    for (ULONG drive = 0; drive < VOLDRV_DRIVE_COUNT; drive++) {
        if (drive != kernel_drive_e && drive != kernel_drive_f) {
            EXPECT_EQ(mounted.LastActivity[drive], 0u) << "entries of unmounted drives are cleared";
        }
    }

    HANDLE f = open(u"\\Device\\KorvdrvVolumeF");
    ASSERT_NE(f, nullptr);
    uint8_t sector[512] = {};
    ASSERT_EQ(transfer(f, false, sector, 512, 512), STATUS_SUCCESS);
    ASSERT_EQ(transfer(f, true, sector, 512, 0), STATUS_SUCCESS);
    ZwClose(f);
    ActivityList after = activity();
    EXPECT_EQ(after.LastActivity[kernel_drive_e], mounted.LastActivity[kernel_drive_e]) << "E had no request";
    EXPECT_GE(after.LastActivity[kernel_drive_f], mounted.LastActivity[kernel_drive_f]);

    EXPECT_EQ(control_request(IOCTL_VOLDRV_GET_ACTIVITY, nullptr, 0, &after, sizeof after - 1).status,
              STATUS_INVALID_PARAMETER);
    EXPECT_EQ(dismount(kernel_drive_e, 0), VOLDRV_OK);
    ActivityList one_left = activity();
    EXPECT_EQ(one_left.MountedDrives, 1u << kernel_drive_f);
    EXPECT_EQ(one_left.LastActivity[kernel_drive_e], 0u);
    EXPECT_EQ(dismount(kernel_drive_f, 0), VOLDRV_OK);
}

} // namespace
} // namespace korvdrv::testing
