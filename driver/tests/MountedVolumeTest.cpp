/*
 * Mounts containers through the driver and checks the volume from several sides: the drive letter,
 * the device's own name, the driver's volume list and the container file on the host. A typical
 * test makes a container, mounts it on E, reads or writes through a handle, dismounts and looks at
 * what is left. SectorPattern gives the expected plain text, where volume sector n is container
 * sector n + 1 because the header takes sector 0. Handles are closed before a plain dismount,
 * which open files would refuse.
 */
#include "OnAMachineWithKorvdrv.h"

#include "crypto/Modes.h"
#include "crypto/VolumeHeader.h"
#include "crypto/tests/program/SectorPattern.h"

#include <mountdev.h>
#include <ntdddisk.h>

#include <fstream>
#include <sys/stat.h>

namespace korvdrv::testing {
namespace {

constexpr const char *password = "correct horse";
// Data sectors only: 64 of them make a volume of 32768 bytes in a container of 65 sectors.
constexpr uint64_t volume_sectors = 64;

class MountedVolume : public OnAMachineWithKorvdrv {
protected:
    // Opens the volume through its drive letter, so it also proves that the link to the device
    // exists. The caller closes the handle.
    HANDLE open_e()
    {
        return CreateFileA("\\\\.\\E:", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_EXISTING, 0, nullptr);
    }
    static bool seek(HANDLE file, LONGLONG offset)
    {
        LARGE_INTEGER to;
        to.QuadPart = offset;
        return SetFilePointerEx(file, to, nullptr, FILE_BEGIN);
    }
    // Asks the device by its kernel name, which yields the exact NTSTATUS and the returned bytes
    // instead of a translated Win32 error.
    host::ControlResult query_e(ULONG code, ULONG output_length)
    {
        return kernel_control(u"\\Device\\KorvdrvVolumeE", code, nullptr, 0, output_length);
    }
};

TEST_F(MountedVolume, EveryProgramChainMountsWithItsPasswordOnly)
{
    // The program that writes containers and the driver number the cipher chains differently: the
    // program's 2 is reported by the driver as 6, and its 3 as 2.
    struct ChainCase {
        int program_chain;
        int32_t driver_chain;
    };
    for (ChainCase chain : {ChainCase{1, 1}, ChainCase{2, 6}, ChainCase{3, 2}}) {
        std::string path = make_container("chain.qvd", chain.program_chain, password, volume_sectors);
        // The wrong password is tried first, so the check below sees that a refused mount leaves
        // no drive behind.
        EXPECT_EQ(mount(path, "wrong password"), VOLDRV_ERR_BAD_PASSWORD);
        EXPECT_EQ(list_volumes().MountedDrives, 0u);
        ASSERT_EQ(mount(path, password), VOLDRV_OK) << chain.program_chain;
        VolumeList list = list_volumes();
        EXPECT_EQ(list.MountedDrives, 1u << drive_e);
        EXPECT_EQ(list.ChainId[drive_e], chain.driver_chain);
        // The header is not counted: 64 * 512 = 32768.
        EXPECT_EQ(ULONGLONG{list.VolumeSize[drive_e]}, volume_sectors * 512);
        EXPECT_EQ(ULONGLONG{list.VolumeSize[0]}, 0u) << "entries of unmounted drives are cleared";

        VolumeDetails details{};
        details.DriveNumber = drive_e;
        ASSERT_TRUE(send(IOCTL_VOLDRV_GET_VOLUME_INFO, details));
        EXPECT_EQ(std::u16string(details.VolumePath), u"\\??\\C:\\chain.qvd");
        EXPECT_EQ(details.ChainId, chain.driver_chain);

        // Device offset 0 is container sector 1, decrypted with sector number 1.
        HANDLE e = open_e();
        ASSERT_NE(e, INVALID_HANDLE_VALUE) << GetLastError();
        uint8_t sector[512];
        uint8_t expected[512];
        DWORD done = 0;
        ASSERT_TRUE(ReadFile(e, sector, sizeof sector, &done, nullptr)) << GetLastError();
        EXPECT_EQ(done, 512u);
        SectorPattern(1, expected);
        EXPECT_EQ(std::memcmp(sector, expected, 512), 0);
        // The last sector lies at offset 63 * 512 = 32256 and holds the pattern of container
        // sector 64. Reading both ends shows that the sector number follows the offset.
        ASSERT_TRUE(seek(e, (volume_sectors - 1) * 512));
        ASSERT_TRUE(ReadFile(e, sector, sizeof sector, &done, nullptr));
        SectorPattern(volume_sectors, expected);
        EXPECT_EQ(std::memcmp(sector, expected, 512), 0);
        CloseHandle(e);

        EXPECT_EQ(dismount(), VOLDRV_OK);
        EXPECT_EQ(list_volumes().MountedDrives, 0u);
        EXPECT_EQ(QueryDosDeviceA("E:", nullptr, 0), 0u);
    }
}

TEST_F(MountedVolume, BoundsOfTheVolumeAreKept)
{
    ASSERT_EQ(mount(make_container("bounds.qvd", 1, password, volume_sectors), password), VOLDRV_OK);
    // Goes to the kernel interface directly, because the cases below need an explicit offset with
    // each transfer, negative ones included, and the exact status.
    host::CreateFileRequest open{u"\\Device\\KorvdrvVolumeE", GENERIC_READ | GENERIC_WRITE, 0,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE, FILE_OPEN, 0};
    auto opened = kernel().create_file(open);
    ASSERT_TRUE(opened.ok()) << std::hex << opened.error();
    host::KernelHandle handle = opened.value().handle;
    std::vector<std::byte> buffer(1024);
    const LONGLONG size = volume_sectors * 512;
    // The last whole sector must still be readable, or a bound that is one sector too tight would
    // go unnoticed.
    EXPECT_TRUE(kernel().read(handle, size - 512, std::span(buffer).first(512)).ok());
    struct Refused {
        LONGLONG offset;
        std::size_t length;
    };
    // With a size of 32768, these are: 512 bytes past the end, a start at the end, an offset off
    // the sector grid, a length that is no whole sector, and a negative offset. In the last case
    // offset plus length exceeds the largest LONGLONG, so a check that adds them first could wrap
    // to a negative end and let it through.
    for (Refused refused : {Refused{size - 512, 1024}, Refused{size, 512}, Refused{256, 512}, Refused{0, 100},
                            Refused{-512, 512}, Refused{0x7FFFFFFFFFFFFE00LL, 1024}}) {
        EXPECT_EQ(kernel().read(handle, refused.offset, std::span(buffer).first(refused.length)).error(),
                  STATUS_INVALID_PARAMETER)
            << refused.offset;
        EXPECT_EQ(kernel().write(handle, refused.offset, std::span(buffer).first(refused.length)).error(),
                  STATUS_INVALID_PARAMETER)
            << refused.offset;
    }
    kernel().close(handle);
    EXPECT_EQ(dismount(), VOLDRV_OK);
}

TEST_F(MountedVolume, WritesChangeTheirSectorsOnlyAndTheContainerKeepsItsTimes)
{
    std::string path = make_container("write.qvd", 1, password, volume_sectors);
    std::filesystem::path host_path = machine.c_drive("write.qvd");
    // Read before the times are taken, so that an access time stamped by this read is part of the
    // baseline.
    std::vector<uint8_t> before = read_container(host_path);
    struct stat times_before {};
    ASSERT_EQ(::stat(host_path.c_str(), &times_before), 0);

    ASSERT_EQ(mount(path, password), VOLDRV_OK);
    HANDLE e = open_e();
    ASSERT_NE(e, INVALID_HANDLE_VALUE) << GetLastError();
    std::vector<uint8_t> written(1024);
    for (std::size_t i = 0; i < written.size(); i++)
        written[i] = static_cast<uint8_t>(i * 13 + 5);
    // Volume sector 3 is container sector 4, so these 1024 bytes cover container sectors 4 and 5,
    // the two expected to change below.
    ASSERT_TRUE(seek(e, 3 * 512));
    DWORD done = 0;
    ASSERT_TRUE(WriteFile(e, written.data(), 1024, &done, nullptr)) << GetLastError();
    EXPECT_EQ(done, 1024u);
    std::vector<uint8_t> back(1024);
    ASSERT_TRUE(seek(e, 3 * 512));
    ASSERT_TRUE(ReadFile(e, back.data(), 1024, &done, nullptr));
    EXPECT_EQ(back, written);
    CloseHandle(e);
    ASSERT_EQ(dismount(), VOLDRV_OK);

    // Taken before the test reads the container back: restoring the times moves its change
    // time, so the host's relatime rule would let that read stamp a new access time.
    struct stat times_after {};
    ASSERT_EQ(::stat(host_path.c_str(), &times_after), 0);
    EXPECT_EQ(times_after.st_mtim.tv_sec, times_before.st_mtim.tv_sec);
    // Windows file times count units of 100 ns, so finer digits cannot survive being saved and
    // restored.
    EXPECT_EQ(times_after.st_mtim.tv_nsec / 100, times_before.st_mtim.tv_nsec / 100);
    EXPECT_EQ(times_after.st_atim.tv_sec, times_before.st_atim.tv_sec);

    std::vector<uint8_t> after = read_container(host_path);
    ASSERT_EQ(after.size(), before.size());
    // Runs up to and including volume_sectors, as the header makes 65 sectors in all; sector 0
    // must stay unchanged too.
    for (uint64_t sector = 0; sector <= volume_sectors; sector++) {
        bool changed = std::memcmp(before.data() + sector * 512, after.data() + sector * 512, 512) != 0;
        EXPECT_EQ(changed, sector == 4 || sector == 5) << "container sector " << sector;
    }
    PCRYPTO_CONTEXT context = nullptr;
    ASSERT_EQ(DecryptVolumeHeader(after.data(), password, &context), VOLDRV_OK);
    // Decrypts in place, so it has to follow the comparison with the old bytes. The two sectors
    // are decrypted under their container numbers, 4 and 5, which proves that the driver encrypted
    // them under the same ones.
    DecryptSectors(after.data() + 4 * 512, 4, 2, context->KeySchedules, context->IvSeed, context->ChainId);
    EXPECT_EQ(std::memcmp(after.data() + 4 * 512, written.data(), 1024), 0);
    CloseCrypto(context);

}

TEST_F(MountedVolume, AnswersDiskQueriesFromTheRecord)
{
    std::string path = make_container("big.qvd", 1, password, 8);
    // Grows the file after its header was written for 8 sectors. The answers below must therefore
    // follow the file's length: 104857600 bytes less the 512 of the header are 104857088, or
    // 204799 sectors.
    std::filesystem::resize_file(machine.c_drive("big.qvd"), 104857600);
    ASSERT_EQ(mount(path, password), VOLDRV_OK);

    auto length = query_e(IOCTL_DISK_GET_LENGTH_INFO, 8);
    ASSERT_EQ(length.status, STATUS_SUCCESS);
    LONGLONG bytes = 0;
    std::memcpy(&bytes, length.output.data(), 8);
    EXPECT_EQ(bytes, 104857088);
    // One byte less than the 8-byte length is refused.
    EXPECT_EQ(query_e(IOCTL_DISK_GET_LENGTH_INFO, 7).status, STATUS_BUFFER_OVERFLOW);

    auto geometry = query_e(IOCTL_DISK_GET_DRIVE_GEOMETRY, sizeof(DISK_GEOMETRY));
    ASSERT_EQ(geometry.output.size(), sizeof(DISK_GEOMETRY));
    DISK_GEOMETRY disk;
    std::memcpy(&disk, geometry.output.data(), sizeof disk);
    // With one track per cylinder and one sector per track, the cylinder count equals the sector
    // count, so the geometry multiplies out to the exact volume size.
    EXPECT_EQ(disk.Cylinders.QuadPart, 204799);
    EXPECT_EQ(disk.MediaType, FixedMedia);
    EXPECT_EQ(disk.TracksPerCylinder, 1u);
    EXPECT_EQ(disk.SectorsPerTrack, 1u);
    EXPECT_EQ(disk.BytesPerSector, 512u);

    // 40 bytes are the 8-byte head of the layout and a single 32-byte partition entry.
    auto layout = query_e(IOCTL_DISK_GET_DRIVE_LAYOUT, 40);
    ASSERT_EQ(layout.output.size(), 40u);
    DRIVE_LAYOUT_INFORMATION drive_layout;
    std::memcpy(&drive_layout, layout.output.data(), 40);
    EXPECT_EQ(drive_layout.PartitionCount, 1u);
    EXPECT_EQ(drive_layout.PartitionEntry[0].PartitionLength.QuadPart, 104857088);
    EXPECT_EQ(drive_layout.PartitionEntry[0].HiddenSectors, 1u);
    EXPECT_TRUE(drive_layout.PartitionEntry[0].RecognizedPartition);
    EXPECT_EQ(query_e(IOCTL_DISK_IS_WRITABLE, 0).status, STATUS_SUCCESS);
    // The control device's codes mean nothing to a volume device, even one it answers elsewhere.
    EXPECT_EQ(query_e(IOCTL_VOLDRV_GET_VERSION, 4).status, STATUS_INVALID_DEVICE_REQUEST);

    // Each mount-device answer: a head-sized buffer gets the head and the overflow, a full one all.
    struct SizedCase {
        ULONG code;
        // The size of the answer's structure as declared, with room for the first element of its
        // name or id.
        ULONG head;
        std::vector<uint8_t> full;
    };
    auto utf16 = [](const std::u16string &text) {
        std::vector<uint8_t> bytes(text.size() * 2);
        std::memcpy(bytes.data(), text.data(), bytes.size());
        return bytes;
    };
    // A little-endian 16-bit length of 8, then the eight bytes of the id, ending in the drive
    // letter.
    std::vector<uint8_t> unique_id = {8, 0, 'K', 'o', 'r', 'v', 'd', 'r', 'v', 'E'};
    std::vector<uint8_t> name = {44, 0};
    auto name_text = utf16(u"\\Device\\KorvdrvVolumeE");
    name.insert(name.end(), name_text.begin(), name_text.end());
    // A zero flag byte, a padding byte, then the length 28 in two bytes; the link text follows at
    // offset 4.
    std::vector<uint8_t> link = {0, 0, 28, 0};
    auto link_text = utf16(u"\\DosDevices\\E:");
    link.insert(link.end(), link_text.begin(), link_text.end());
    for (const SizedCase &sized : {SizedCase{IOCTL_MOUNTDEV_QUERY_UNIQUE_ID, 4, unique_id},
                                   SizedCase{IOCTL_MOUNTDEV_QUERY_DEVICE_NAME, 4, name},
                                   SizedCase{IOCTL_MOUNTDEV_QUERY_SUGGESTED_LINK_NAME, 6, link}}) {
        auto too_short = query_e(sized.code, sized.head - 1);
        EXPECT_EQ(too_short.status, STATUS_BUFFER_OVERFLOW);
        auto head = query_e(sized.code, sized.head);
        EXPECT_EQ(head.status, STATUS_BUFFER_OVERFLOW) << std::hex << sized.code;
        ASSERT_EQ(head.output.size(), sized.head);
        // Compares just the 2-byte length field, at offset 0 for a head of 4 and at offset 2 for
        // the link's head of 6. From it a caller works out the full size: a device name of 44
        // bytes needs a buffer of 46.
        EXPECT_EQ(std::memcmp(head.output.data() + sized.head - 4, sized.full.data() + sized.head - 4, 2), 0);
        auto full = query_e(sized.code, static_cast<ULONG>(sized.full.size()));
        EXPECT_EQ(full.status, STATUS_SUCCESS);
        ASSERT_EQ(full.output.size(), sized.full.size());
        EXPECT_EQ(std::memcmp(full.output.data(), sized.full.data(), sized.full.size()), 0) << std::hex << sized.code;
    }
    EXPECT_EQ(dismount(), VOLDRV_OK);
}

TEST_F(MountedVolume, SecondMountOnTheSameLetterCollides)
{
    std::string first = make_container("first.qvd", 1, password, volume_sectors);
    std::string second = make_container("second.qvd", 2, password, volume_sectors);
    ASSERT_EQ(mount(first, password), VOLDRV_OK);
    MountRequest again = mount_request(second, password, drive_e);
    // Sent directly rather than with mount, because here the request itself fails with a status
    // and the Result field is not what counts.
    EXPECT_EQ(kernel_control(u"\\??\\Korvdrv", IOCTL_VOLDRV_MOUNT, &again, sizeof again, sizeof again).status,
              STATUS_OBJECT_NAME_COLLISION);
    // Still the first container's chain; the second one would have shown 6.
    EXPECT_EQ(list_volumes().ChainId[drive_e], 1);
    HANDLE e = open_e();
    ASSERT_NE(e, INVALID_HANDLE_VALUE);
    uint8_t sector[512];
    uint8_t expected[512];
    DWORD done = 0;
    // The first volume must go on decrypting properly after the refused mount, not merely stay in
    // the list.
    ASSERT_TRUE(ReadFile(e, sector, 512, &done, nullptr));
    SectorPattern(1, expected);
    EXPECT_EQ(std::memcmp(sector, expected, 512), 0);
    CloseHandle(e);
    EXPECT_EQ(dismount(), VOLDRV_OK);
}

TEST_F(MountedVolume, ReadOnlyMountRefusesWrites)
{
    std::string path = make_container("ro.qvd", 1, password, volume_sectors);
    MountRequest request = mount_request(path, password, drive_e);
    // The mount helper has no argument for this field, so the request is built and sent by hand.
    request.ReadOnly = 1;
    ASSERT_TRUE(send(IOCTL_VOLDRV_MOUNT, request));
    ASSERT_EQ(request.Result, VOLDRV_OK);
    EXPECT_EQ(query_e(IOCTL_DISK_IS_WRITABLE, 0).status, STATUS_MEDIA_WRITE_PROTECTED);
    // Opening with write access still succeeds on a read-only volume; the refusal comes with the
    // write itself.
    host::CreateFileRequest open{u"\\Device\\KorvdrvVolumeE", GENERIC_READ | GENERIC_WRITE, 0,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE, FILE_OPEN, 0};
    auto opened = kernel().create_file(open);
    ASSERT_TRUE(opened.ok());
    std::vector<std::byte> buffer(512);
    EXPECT_EQ(kernel().write(opened.value().handle, 0, buffer).error(), STATUS_MEDIA_WRITE_PROTECTED);
    kernel().close(opened.value().handle);
    EXPECT_EQ(dismount(), VOLDRV_OK);
}

TEST_F(MountedVolume, OpenFilesRefuseADismountUnlessForced)
{
    ASSERT_EQ(mount(make_container("busy.qvd", 1, password, volume_sectors), password), VOLDRV_OK);
    HANDLE e = open_e();
    ASSERT_NE(e, INVALID_HANDLE_VALUE) << GetLastError();
    // The second argument is the force flag. A refused dismount must change nothing, so the drive
    // stays listed and the open handle still reads.
    EXPECT_EQ(dismount(drive_e, 0), VOLDRV_ERR_IN_USE);
    EXPECT_EQ(list_volumes().MountedDrives, 1u << drive_e);
    uint8_t sector[512];
    DWORD done = 0;
    EXPECT_TRUE(ReadFile(e, sector, 512, &done, nullptr));

    EXPECT_EQ(dismount(drive_e, 1), VOLDRV_OK);
    EXPECT_EQ(list_volumes().MountedDrives, 0u);
    // Moving the file pointer still works after the forced dismount, and going back to offset 0
    // means the failing read below is not just one past the end.
    ASSERT_TRUE(seek(e, 0));
    EXPECT_FALSE(ReadFile(e, sector, 512, &done, nullptr));
    CloseHandle(e);
}

// An image disk whose first partition (sectors 2048 to 6143) holds a volume.
TEST_F(MountedVolume, PartitionOfAnImageDiskMountsAndReadsTheSameWay)
{
    // 4095 data sectors and the header fill the partition's 4096 sectors exactly.
    make_container("part.qvd", 1, password, 4095);
    std::vector<uint8_t> volume = read_container(machine.c_drive("part.qvd"));
    std::vector<uint8_t> image(8u << 20, 0);
    const uint32_t first = 2048, sectors = 4096;
    // The partition table starts at byte 446 of the first sector. In an entry, byte 4 is the type,
    // bytes 8 to 11 the first sector and 12 to 15 the sector count; 0x55 0xAA ends a valid boot
    // record.
    uint8_t *entry = image.data() + 446;
    entry[4] = 0x06;
    std::memcpy(entry + 8, &first, 4);
    std::memcpy(entry + 12, &sectors, 4);
    image[510] = 0x55;
    image[511] = 0xAA;
    // Sector 2048 is byte 1048576, so the volume's header becomes the first sector of the
    // partition.
    std::memcpy(image.data() + first * 512, volume.data(), volume.size());
    std::filesystem::path image_path = machine.layout().disks() / "part.img";
    std::ofstream(image_path, std::ios::binary).write(reinterpret_cast<const char *>(image.data()),
                                                       static_cast<std::streamsize>(image.size()));
    ASSERT_TRUE(kernel().attach_disk(image_path.string(), {}).ok());

    // Drive numbers count from A as 0, which makes 20 the letter U.
    ASSERT_EQ(mount("\\Device\\Harddisk1\\Partition1", password, 20), VOLDRV_OK);
    EXPECT_EQ(ULONGLONG{list_volumes().VolumeSize[20]}, (4096u - 1) * 512);
    HANDLE u = CreateFileA("\\\\.\\U:", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(u, INVALID_HANDLE_VALUE) << GetLastError();
    uint8_t sector[512];
    uint8_t expected[512];
    DWORD done = 0;
    ASSERT_TRUE(ReadFile(u, sector, 512, &done, nullptr)) << GetLastError();
    SectorPattern(1, expected);
    EXPECT_EQ(std::memcmp(sector, expected, 512), 0);
    std::vector<uint8_t> written(512, 0x5A);
    // Offset 512 is the volume's second sector. Seeking back before the read matters, because the
    // write moved the file pointer on.
    ASSERT_TRUE(seek(u, 512));
    ASSERT_TRUE(WriteFile(u, written.data(), 512, &done, nullptr)) << GetLastError();
    ASSERT_TRUE(seek(u, 512));
    ASSERT_TRUE(ReadFile(u, sector, 512, &done, nullptr));
    EXPECT_EQ(std::memcmp(sector, written.data(), 512), 0);
    CloseHandle(u);
    EXPECT_EQ(dismount(20), VOLDRV_OK);
}

TEST_F(MountedVolume, StoppingTheServiceDismountsEverything)
{
    ASSERT_EQ(mount(make_container("one.qvd", 1, password, volume_sectors), password, 4), VOLDRV_OK);
    ASSERT_EQ(mount(make_container("two.qvd", 3, password, volume_sectors), password, 5), VOLDRV_OK);
    // Closed before the stop, as an open control handle would hold the driver in memory.
    CloseHandle(control);
    control = INVALID_HANDLE_VALUE;
    SERVICE_STATUS status{};
    ASSERT_TRUE(ControlService(service, SERVICE_CONTROL_STOP, &status));
    char targets[256];
    for (const char *name : {"E:", "F:", "Korvdrv"})
        EXPECT_EQ(QueryDosDeviceA(name, targets, sizeof targets), 0u) << name;
    // The loop above covers the links only; opening by device name shows that the volume device
    // itself is gone.
    host::CreateFileRequest open{u"\\Device\\KorvdrvVolumeE", GENERIC_READ, 0, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                 FILE_OPEN, 0};
    EXPECT_FALSE(kernel().create_file(open).ok());
}

} // namespace
} // namespace korvdrv::testing
