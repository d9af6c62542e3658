// How volumes begin and end in the kernel: a container the driver may only read, the end of every
// volume at shutdown and at unload, and the activity each volume records.
#include "InKernelKorvdrv.h"

#include "crypto/tests/program/SectorPattern.h"

#include <ntdddisk.h>

#include <algorithm>
#include <fstream>
#include <functional>

namespace korvdrv::testing {
namespace {

constexpr const char *password = "lifetime";
constexpr uint64_t volume_sectors = 64;
constexpr ULONG kernel_drive_g = 6;
constexpr uint64_t fat_volume_sectors = 2048;

// A way the driver's volumes all end, and whether the control device is still there after it.
struct Ending {
    const char *name;
    std::function<void()> end;
    bool control_device_stays;
};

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
    // Gives the volume a FAT file system made by mkfs.fat, written through its device, and has the
    // raw file system that served the writes let go of it, so that the next open mounts FAT.
    void format_fat(const char16_t *device, uint64_t sectors)
    {
        std::filesystem::path image = root / "fat.img";
        std::ofstream(image, std::ios::binary).close();
        std::filesystem::resize_file(image, sectors * 512);
        std::string command = "PATH=$PATH:/usr/sbin:/sbin mkfs.fat " + image.string() + " >/dev/null";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        std::ifstream in(image, std::ios::binary);
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
        HANDLE raw = open(device, FILE_SYNCHRONOUS_IO_NONALERT);
        ASSERT_NE(raw, nullptr);
        ASSERT_EQ(transfer(raw, false, bytes.data(), static_cast<ULONG>(bytes.size()), 0), STATUS_SUCCESS);
        IO_STATUS_BLOCK io{};
        EXPECT_EQ(ZwFsControlFile(raw, nullptr, nullptr, nullptr, &io, FSCTL_LOCK_VOLUME, nullptr, 0, nullptr, 0),
                  STATUS_SUCCESS);
        EXPECT_EQ(ZwFsControlFile(raw, nullptr, nullptr, nullptr, &io, FSCTL_DISMOUNT_VOLUME, nullptr, 0, nullptr, 0),
                  STATUS_SUCCESS);
        ZwClose(raw);
        std::filesystem::remove(image);
    }
    // A file created on the drive and left open, so that its file system refuses a lock.
    HANDLE open_new_file(const char16_t *path)
    {
        HANDLE handle = nullptr;
        EXPECT_EQ(create_file(path, 0, FILE_CREATE, FILE_SYNCHRONOUS_IO_NONALERT, handle), STATUS_SUCCESS);
        return handle;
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

// Three volumes, a file open on the middle one: without force only that one stays; with force all
// three go and the dismount-all reports success, whether it is called or comes from a shutdown or an unload.
TEST_F(VolumeLifetime, DismountAllEndsEveryVolumeEvenOneThatCannotBeLocked)
{
    const Ending endings[] = {
        {"dismount-all with force", [this] { EXPECT_EQ(DismountAllVolumes(driver->DeviceObject, TRUE), VOLDRV_OK); },
         true},
        {"machine shutdown", [this] { kernel->shutdown(); }, true},
        {"service stop", [this] { ASSERT_TRUE(kernel->unload_driver(driver).ok()); }, false},
    };
    for (const Ending &ending : endings) {
        SCOPED_TRACE(ending.name);
        ASSERT_EQ(mount(make_container("e.qvd", 1, password, volume_sectors), password, kernel_drive_e), VOLDRV_OK);
        ASSERT_EQ(mount(make_container("f.qvd", 3, password, fat_volume_sectors), password, kernel_drive_f),
                  VOLDRV_OK);
        ASSERT_EQ(mount(make_container("g.qvd", 2, password, volume_sectors), password, kernel_drive_g), VOLDRV_OK);
        format_fat(u"\\Device\\KorvdrvVolumeF", fat_volume_sectors);
        HANDLE busy = open_new_file(u"\\??\\F:\\busy.txt");
        ASSERT_NE(busy, nullptr);
        uint8_t data[512] = {1, 2, 3};
        ASSERT_EQ(transfer(busy, false, data, sizeof data, 0), STATUS_SUCCESS);

        if (ending.control_device_stays) {
            EXPECT_EQ(DismountAllVolumes(driver->DeviceObject, FALSE), VOLDRV_ERR_IN_USE) << "the file keeps F";
            EXPECT_FALSE(named(u"\\Device\\KorvdrvVolumeE"));
            EXPECT_TRUE(named(u"\\Device\\KorvdrvVolumeF"));
            EXPECT_FALSE(named(u"\\Device\\KorvdrvVolumeG"));
            ASSERT_EQ(mount(make_container("e.qvd", 1, password, volume_sectors), password, kernel_drive_e),
                      VOLDRV_OK);
            ASSERT_EQ(mount(make_container("g.qvd", 2, password, volume_sectors), password, kernel_drive_g),
                      VOLDRV_OK);
        } else {
            ZwClose(control);
            control = nullptr;
        }

        ending.end();

        for (std::u16string_view name : {u"\\Device\\KorvdrvVolumeE", u"\\Device\\KorvdrvVolumeF",
                                         u"\\Device\\KorvdrvVolumeG", u"\\GLOBAL??\\E:", u"\\GLOBAL??\\F:",
                                         u"\\GLOBAL??\\G:"})
            EXPECT_FALSE(named(name));
        EXPECT_EQ(named(u"\\GLOBAL??\\Korvdrv"), ending.control_device_stays);
        EXPECT_FALSE(NT_SUCCESS(transfer(busy, true, data, sizeof data, 0))) << "the open file ends with its volume";
        ZwClose(busy);
    }
}

// The container shrinks under the mounted volume: the host reads fewer bytes than asked, and only
// the whole sectors among them reach the caller; the rest of its buffer is left as it was.
TEST_F(VolumeLifetime, ShortReadsFromTheHostHandOverTheirWholeSectorsOnly)
{
    struct ShortCase {
        const char *what;
        uint64_t container_bytes; // after the truncation
        LONGLONG offset;
        NTSTATUS status;
        ULONG_PTR information;
    };
    const ShortCase cases[] = {
        {"ends on a sector", 512 + 3 * 512, 0, STATUS_SUCCESS, 3 * 512},
        {"ends inside a sector", 512 + 3 * 512 + 100, 0, STATUS_SUCCESS, 3 * 512},
        {"ends inside the first sector", 512 + 2 * 512 + 100, 2 * 512, STATUS_SUCCESS, 0},
        {"begins past the end", 512 + 3 * 512, 4 * 512, STATUS_END_OF_FILE, 0},
    };
    for (const ShortCase &c : cases) {
        SCOPED_TRACE(c.what);
        std::string path = make_container("short.qvd", 1, password, volume_sectors);
        ASSERT_EQ(mount(path, password, kernel_drive_e), VOLDRV_OK);
        std::filesystem::resize_file(root / "short.qvd", c.container_bytes);
        HANDLE e = open(u"\\Device\\KorvdrvVolumeE", FILE_SYNCHRONOUS_IO_NONALERT);
        ASSERT_NE(e, nullptr);
        constexpr ULONG asked = 8 * 512;
        std::vector<uint8_t> data(asked, 0xEE);
        IO_STATUS_BLOCK io{};
        LARGE_INTEGER at;
        at.QuadPart = c.offset;
        EXPECT_EQ(ZwReadFile(e, nullptr, nullptr, nullptr, &io, data.data(), asked, &at, nullptr), c.status);
        EXPECT_EQ(io.Information, c.information);
        uint8_t expected[512];
        for (ULONG_PTR sector = 0; sector < c.information / 512; sector++) {
            SectorPattern(static_cast<uint64_t>(c.offset / 512) + sector + 1, expected);
            EXPECT_EQ(std::memcmp(data.data() + sector * 512, expected, 512), 0) << "sector " << sector;
        }
        EXPECT_TRUE(std::all_of(data.begin() + static_cast<std::ptrdiff_t>(c.information), data.end(),
                                [](uint8_t byte) { return byte == 0xEE; }))
            << "nothing past what was read is written";
        ZwClose(e);
        EXPECT_EQ(dismount(kernel_drive_e, 0), VOLDRV_OK);
    }
}

// A drive's stamp read out of the packed answer by value: gtest's comparisons take references,
// which a packed member cannot give.
ULONGLONG stamp(const ActivityList &list, ULONG drive)
{
    return list.LastActivity[drive];
}

// The activity stamp the driver takes: the tick count in 100 ns units.
ULONGLONG activity_time_now()
{
    LARGE_INTEGER ticks;
    KeQueryTickCount(&ticks);
    return static_cast<ULONGLONG>(ticks.QuadPart) * KeQueryTimeIncrement() * 100;
}

TEST_F(VolumeLifetime, ActivityListFollowsEachVolumesOwnRequests)
{
    // A fresh kernel's tick count may still be 0 here, so the stamp is bounded by the clock read
    // around the mount rather than taken for non-zero.
    std::string e_container = make_container("e.qvd", 1, password, volume_sectors);
    ULONGLONG before_mount = activity_time_now();
    ASSERT_EQ(mount(e_container, password, kernel_drive_e), VOLDRV_OK);
    ULONGLONG after_mount = activity_time_now();
    ASSERT_EQ(mount(make_container("f.qvd", 2, password, volume_sectors), password, kernel_drive_f), VOLDRV_OK);
    ActivityList mounted = activity();
    EXPECT_EQ(mounted.MountedDrives, (1u << kernel_drive_e) | (1u << kernel_drive_f));
    EXPECT_GE(stamp(mounted, kernel_drive_e), before_mount);
    EXPECT_LE(stamp(mounted, kernel_drive_e), after_mount);
    for (ULONG drive = 0; drive < VOLDRV_DRIVE_COUNT; drive++) {
        if (drive != kernel_drive_e && drive != kernel_drive_f) {
            EXPECT_EQ(stamp(mounted, drive), 0u) << "entries of unmounted drives are cleared";
        }
    }

    HANDLE f = open(u"\\Device\\KorvdrvVolumeF");
    ASSERT_NE(f, nullptr);
    uint8_t sector[512] = {};
    ASSERT_EQ(transfer(f, false, sector, 512, 512), STATUS_SUCCESS);
    ASSERT_EQ(transfer(f, true, sector, 512, 0), STATUS_SUCCESS);
    ZwClose(f);
    ActivityList after = activity();
    EXPECT_EQ(stamp(after, kernel_drive_e), stamp(mounted, kernel_drive_e)) << "E had no request";
    EXPECT_GE(stamp(after, kernel_drive_f), stamp(mounted, kernel_drive_f));

    EXPECT_EQ(control_request(IOCTL_VOLDRV_GET_ACTIVITY, nullptr, 0, &after, sizeof after - 1).status,
              STATUS_INVALID_PARAMETER);
    EXPECT_EQ(dismount(kernel_drive_e, 0), VOLDRV_OK);
    ActivityList one_left = activity();
    EXPECT_EQ(one_left.MountedDrives, 1u << kernel_drive_f);
    EXPECT_EQ(stamp(one_left, kernel_drive_e), 0u);
    EXPECT_EQ(dismount(kernel_drive_f, 0), VOLDRV_OK);
}

} // namespace
} // namespace korvdrv::testing
