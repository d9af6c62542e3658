/*
 * Creates volumes through the engine's client in container files, on a partition and on a whole
 * disk, then proves them usable. A new volume is mounted and a file is written and read back, or
 * its decrypted image is handed to file system tools on the host, or both. The fixture gives the
 * engine a progress window whose thread collects the posted messages for the test to query. The
 * same file goes by two names: a C: path for the client and the host path from machine.c_drive.
 */
#include "OnAMachineForTheEngine.h"
#include "VolumeImages.h"

#include "engine/CreationMessages.h"
#include "engine/VolumeCreation.h"
#include "PageWindow.h"

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace {

using machine::testing::Command;
using machine::testing::run;

constexpr uint64_t mib = 1024 * 1024;

class CreationOnTheMachine : public engine::testing::OnAMachineWithTheClient {
protected:
    void SetUp() override
    {
        OnAMachineWithTheClient::SetUp();
        // The receiver runs on the window's own thread while the test reads the list on another,
        // so both sides take the lock.
        page = std::make_unique<PageWindow>([this](UINT message, WPARAM, LPARAM) {
            std::lock_guard guard(lock);
            messages.push_back(message);
        });
        // The PageWindow constructor returns only once the window exists, so the handle is valid
        // here.
        CreationProgressWindow = page->handle();
    }
    void TearDown() override
    {
        // The engine's global is cleared before the window goes, so it never holds a dead handle.
        // The reset joins the window thread while lock and messages still exist; by plain member
        // destruction they would go before page.
        CreationProgressWindow = nullptr;
        page.reset();
        OnAMachineWithTheClient::TearDown();
    }

    bool posted(UINT message)
    {
        // Drain before locking: the window thread needs this lock to deliver what is still queued,
        // so draining with it held would deadlock. The list is never emptied, so a match may come
        // from any moment since SetUp.
        page->drain();
        std::lock_guard guard(lock);
        return std::find(messages.begin(), messages.end(), message) != messages.end();
    }

    std::string file_system_of(const char *root)
    {
        char name[32] = {};
        // A failed query gives an empty string, which matches no expected name and so fails the
        // comparison.
        if (!GetVolumeInformationA(root, nullptr, 0, nullptr, nullptr, nullptr, name, sizeof name))
            return {};
        return name;
    }

    // A file written on the mounted drive reads back the same.
    void expect_file_round_trip(const char *path)
    {
        HANDLE file = CreateFileA(path, GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        ASSERT_NE(file, INVALID_HANDLE_VALUE) << GetLastError();
        const char text[] = "written on the new volume";
        DWORD done = 0;
        EXPECT_TRUE(WriteFile(file, text, sizeof text, &done, nullptr));
        // The first handle shares nothing, so the file can be opened again only after this close.
        CloseHandle(file);
        file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(file, INVALID_HANDLE_VALUE) << GetLastError();
        char back[64] = {};
        EXPECT_TRUE(ReadFile(file, back, sizeof back, &done, nullptr));
        CloseHandle(file);
        // The terminating NUL was written too: 26 bytes go out, and 26 of the 64 asked for come
        // back.
        EXPECT_EQ(done, sizeof text);
        EXPECT_STREQ(back, text);
    }

    std::unique_ptr<PageWindow> page;
    std::mutex lock;
    std::vector<UINT> messages;
};

TEST_F(CreationOnTheMachine, NewFatContainersMountEmptyAndTakeAFile)
{
    // Windows reports both FAT12 and FAT16 as "FAT". 257 MiB makes about 65,660 clusters of 8
    // sectors, just past the 65,524 at which FAT16 ends.
    struct Case {
        uint64_t size;
        const char *cipher;
        BOOL quick;
        const char *file_system;
    } cases[] = {
        {1 * mib, "Rijndael (AES)", FALSE, "FAT"},     // FAT12
        {10 * mib, "Two fish", FALSE, "FAT"},          // FAT16
        {257 * mib, "Blowfish", TRUE, "FAT32"},        // FAT32 where FAT16's estimate ends
        {1024 * mib, "Rijndael (AES)", TRUE, "FAT32"}, // FAT32
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.size / mib);
        ASSERT_TRUE(client.CreateVolume("C:\\fat.qvd", TRUE, c.size, c.cipher, "pw", CREATION_FS_FAT, c.quick));
        ASSERT_TRUE(client.Mount("C:\\fat.qvd", "E:", "pw"));
        EXPECT_EQ(file_system_of("E:\\"), c.file_system);
        WIN32_FIND_DATAA found;
        // A FAT root directory has no "." and ".." entries, so on an empty volume even the first
        // search finds nothing.
        HANDLE search = FindFirstFileA("E:\\*", &found);
        if (search != INVALID_HANDLE_VALUE) {
            ADD_FAILURE() << "found " << found.cFileName;
            FindClose(search);
        }
        expect_file_round_trip("E:\\hello.txt");
        EXPECT_TRUE(client.Unmount("E:", 1));
        EXPECT_TRUE(shown_texts().empty()) << shown_texts().front();
        // The next case creates its container under the same name, so this one must be unmounted
        // and gone.
        std::filesystem::remove(machine.c_drive("fat.qvd"));
    }
}

TEST_F(CreationOnTheMachine, NtfsContainerIsFormattedOnATemporaryMountThatIsGoneAfterwards)
{
    ASSERT_TRUE(client.CreateVolume("C:\\ntfs.qvd", TRUE, 64 * mib, "Rijndael (AES)", "pw", CREATION_FS_NTFS, TRUE));
    EXPECT_TRUE(posted(WM_VOLCREATE_NOCANCEL));
    // The mount list is loaded afresh before the mask is read; zero shows that the mount used for
    // formatting was undone.
    client.LoadMountList();
    EXPECT_EQ(client.GetMountedDrives(), 0u);
    EXPECT_TRUE(shown_texts().empty()) << shown_texts().front();

    ASSERT_TRUE(client.Mount("C:\\ntfs.qvd", "F:", "pw"));
    EXPECT_EQ(file_system_of("F:\\"), "NTFS");
    expect_file_round_trip("F:\\hello.txt");
    EXPECT_TRUE(client.Unmount("F:", 1));

    // After the unmount the container is decrypted outside the engine, so the NTFS tools judge the
    // plain image without its driver. With -n ntfsfix only looks and writes nothing.
    std::string image = machine.c_drive("ntfs.img").string();
    Command out = run(std::string(DECRYPT_VOLUME_PROGRAM) + " '" + machine.c_drive("ntfs.qvd").string() + "' pw '" +
                      image + "' all");
    ASSERT_EQ(out.exit_code, 0) << out.output;
    out = run("ntfsfix -n '" + image + "'");
    EXPECT_EQ(out.exit_code, 0) << out.output;
    out = run("ntfsls '" + image + "'");
    EXPECT_EQ(out.exit_code, 0) << out.output;
    EXPECT_NE(out.output.find("hello.txt"), std::string::npos) << out.output;
}

TEST_F(CreationOnTheMachine, NtfsCreationWithEveryLetterTakenFailsWith206AndMountsNothing)
{
    for (char letter = 'A'; letter <= 'Z'; letter++) {
        char name[3] = {letter, ':', 0};
        // Bit 0 stands for A:, so C: is bit 2. Letters already in use are left alone; the others
        // become names for a raw device path, which is enough to make them count as taken.
        if (!(GetLogicalDrives() & (1u << (letter - 'A')))) {
            ASSERT_TRUE(DefineDosDeviceA(DDD_RAW_TARGET_PATH, name, "\\Device\\Korvdrv")) << letter;
        }
    }
    ASSERT_EQ(GetLogicalDrives(), (1u << 26) - 1);
    EXPECT_FALSE(client.CreateVolume("C:\\full.qvd", TRUE, 64 * mib, "Blowfish", "pw", CREATION_FS_NTFS, TRUE));
    auto texts = shown_texts();
    // An assertion rather than an expectation, because the next line indexes the list.
    ASSERT_EQ(texts.size(), 2u); // once per pass
    EXPECT_EQ(texts[0], "No free drive letter available to format NTFS.");
    EXPECT_FALSE(posted(WM_VOLCREATE_NOCANCEL));
    client.LoadMountList();
    EXPECT_EQ(client.GetMountedDrives(), 0u);
    EXPECT_FALSE(std::filesystem::exists(machine.c_drive("full.qvd")));
}

// A partition that holds a mounted file system is locked and dismounted, then written through a
// raw device name of the creation's own that is gone afterwards.
TEST_F(CreationOnTheMachine, PartitionOfAnImageDiskBecomesAVolumeWrittenThroughATemporaryDeviceName)
{
    using namespace machine::testing;
    std::filesystem::path image = machine.layout().disks() / "disk.img";
    write_fat_partition_image(image, "-n OLDFILES");
    auto attached = kernel().attach_disk(image.string(), {});
    ASSERT_TRUE(attached.ok());
    // Shows that the old file system really is mounted, so that the creation has something to lock
    // and dismount.
    ASSERT_EQ(volume_information("D:\\").label, "OLDFILES");

    const uint64_t size = uint64_t{partition_sectors} * sector_bytes;
    ASSERT_TRUE(client.CreateVolume("\\Device\\Harddisk1\\Partition1", FALSE, size, "Blowfish", "pw",
                                    CREATION_FS_FAT, FALSE));
    EXPECT_TRUE(shown_texts().empty()) << shown_texts().front();
    // A null name asks for all device names, returned as NUL-terminated strings one after another
    // with an empty one at the end, where the loop stops.
    char names[8192] = {};
    DWORD length = QueryDosDeviceA(nullptr, names, sizeof names);
    for (const char *name = names; name < names + length && *name; name += std::strlen(name) + 1)
        EXPECT_NE(std::strncmp(name, "xyz", 3), 0) << name;

    ASSERT_TRUE(client.Mount("\\Device\\Harddisk1\\Partition1", "G:", "pw"));
    EXPECT_EQ(file_system_of("G:\\"), "FAT");
    expect_file_round_trip("G:\\moved.txt");
    EXPECT_TRUE(client.Unmount("G:", 1));
    // The disk is detached before the host reads its image file.
    EXPECT_EQ(kernel().detach_disk(attached.value(), false), STATUS_SUCCESS);

    // The volume begins at the partition's first byte, not the disk's, so the partition is cut out
    // before decryption.
    std::filesystem::path partition = extract_partition(image);
    std::filesystem::path plain = machine.c_drive("partition.img");
    Command out =
        run(std::string(DECRYPT_VOLUME_PROGRAM) + " '" + partition.string() + "' pw '" + plain.string() + "' all");
    ASSERT_EQ(out.exit_code, 0) << out.output;
    // Only the output is used: fsck.fat ends with a nonzero status when it has a finding, and the
    // label is one.
    std::string check = run("fsck.fat -n '" + plain.string() + "'").output;
    // The label stands in the boot sector only; nothing else may be found.
    const std::string label_finding = "Label in boot sector is 'ZELK VOL', but there is no volume label in root "
                                      "directory.\n  Auto-removing label from boot sector.\n\nLeaving filesystem "
                                      "unchanged.\n";
    EXPECT_NE(check.find(label_finding), std::string::npos) << check;
    // The label finding has four line ends, and the version line and the closing summary add two.
    // A further finding would raise the count.
    EXPECT_EQ(std::count(check.begin(), check.end(), '\n'), 6) << check;
    out = run("mtype -i '" + plain.string() + "' ::moved.txt");
    EXPECT_EQ(out.exit_code, 0) << out.output;
    EXPECT_NE(out.output.find("written on the new volume"), std::string::npos) << out.output;
}

// A whole disk: every partition's drive is locked and dismounted before the disk is written.
TEST_F(CreationOnTheMachine, WholeDiskBecomesAVolumeAfterItsPartitionsAreDismounted)
{
    using namespace machine::testing;
    std::filesystem::path image = machine.layout().disks() / "whole.img";
    write_fat_partition_image(image, "-n OLDFILES");
    auto attached = kernel().attach_disk(image.string(), {});
    ASSERT_TRUE(attached.ok());
    ASSERT_EQ(volume_information("D:\\").label, "OLDFILES");

    // Partition0 names the whole disk, so the size is the disk's and the old partition table is
    // overwritten as well.
    ASSERT_TRUE(client.CreateVolume("\\Device\\Harddisk1\\Partition0", FALSE, disk_bytes, "Rijndael (AES)", "pw",
                                    CREATION_FS_FAT, FALSE));
    EXPECT_TRUE(shown_texts().empty()) << shown_texts().front();
    EXPECT_NE(volume_information("D:\\").label, "OLDFILES");
    EXPECT_EQ(kernel().detach_disk(attached.value(), false), STATUS_SUCCESS);

    std::filesystem::path plain = machine.c_drive("whole.plain");
    // Here the volume starts at the disk's first byte, so the image is decrypted as it stands.
    Command out =
        run(std::string(DECRYPT_VOLUME_PROGRAM) + " '" + image.string() + "' pw '" + plain.string() + "' all");
    ASSERT_EQ(out.exit_code, 0) << out.output;
    std::string check = run("fsck.fat -n '" + plain.string() + "'").output;
    EXPECT_EQ(std::count(check.begin(), check.end(), '\n'), 6) << check;
}

} // namespace
