/*
 * Tests disks backed by image files, from plugging in to unplugging. Most tests write an image
 * into the fixture's folder, plug it, open one of the resulting devices by name and compare the
 * answers to control codes with what the image holds. Drive letters are checked through the
 * recorded list of changes, which depends on the order of plugging. A derived fixture keeps a
 * partition open for tests that read, write, lock or unplug under a live handle.
 */
#include "DiskFixture.h"

#include <mountdev.h>

#include <cstdio>
#include <fstream>

namespace nt::test {
namespace {

using drivers::mountmgr::DriveChange;
namespace disk = drivers::disk;

// Enough for the queries made here; tests that transfer sectors or lock the volume call open
// without this mask.
constexpr ACCESS_MASK query_only = FILE_READ_ATTRIBUTES | SYNCHRONIZE;

// Looks at the link itself instead of following it, so two names can be shown to lead to the same
// device by comparing targets. A missing name or an object of another type gives an empty string.
std::u16string link_target(const char16_t *link)
{
    auto found = Kernel::current().names().lookup(link, true);
    if (!found || found->object.type() != &ob::symbolic_link_type)
        return {};
    return found->object.as<ob::SymbolicLink>()->target;
}

STORAGE_DEVICE_NUMBER device_number(const char16_t *path)
{
    OpenResult opened = open(path, query_only);
    EXPECT_EQ(opened.status, STATUS_SUCCESS) << "opening the device";
    // Starts zeroed, so a failed query returns zeros and the caller's own comparisons still run.
    STORAGE_DEVICE_NUMBER number{};
    EXPECT_EQ(query(opened.handle.get(), IOCTL_STORAGE_GET_DEVICE_NUMBER, number).status, STATUS_SUCCESS);
    return number;
}

TEST_F(DiskTest, PluggingAnMbrImageGivesTheDiskItsPartitionsAndTheirLetters)
{
    auto plugged = disk::plug(two_partition_image(), {});
    ASSERT_TRUE(plugged.ok()) << std::hex << plugged.error();
    EXPECT_EQ(plugged->number, 1u);
    EXPECT_EQ(plugged->device, u"\\Device\\Harddisk1\\Partition0");
    EXPECT_EQ(plugged->partitions,
              (std::vector<std::u16string>{u"\\Device\\Harddisk1\\Partition1", u"\\Device\\Harddisk1\\Partition2"}));
    for (ULONG partition : {0u, 1u, 2u}) {
        // Builds the name from a single digit, which covers the partition numbers 0 to 2 used
        // here.
        std::u16string name = u"\\Device\\Harddisk1\\Partition" + std::u16string(1, char16_t(u'0' + partition));
        STORAGE_DEVICE_NUMBER number = device_number(name.c_str());
        EXPECT_EQ(number.DeviceType, static_cast<DEVICE_TYPE>(FILE_DEVICE_DISK));
        EXPECT_EQ(number.DeviceNumber, 1u);
        EXPECT_EQ(number.PartitionNumber, partition);
    }
    // C: is taken by the system drive, so the partitions get the next free letters in order.
    EXPECT_EQ(changes, (decltype(changes){{u'D', DriveChange::arrived}, {u'E', DriveChange::arrived}}));
    // The drive letter and the partition name are separate links, and equal targets show that both
    // reach one device.
    EXPECT_EQ(link_target(u"\\DosDevices\\D:"), link_target(u"\\Device\\Harddisk1\\Partition1"));
    // The lower-case letter also checks that names are found without regard to case.
    EXPECT_EQ(device_number(u"\\??\\e:").PartitionNumber, 2u);

    // Emptied so that the next comparison sees only the removals.
    changes.clear();
    ASSERT_TRUE(disk::unplug(two_partition_image()).ok());
    EXPECT_EQ(changes, (decltype(changes){{u'D', DriveChange::removed}, {u'E', DriveChange::removed}}));
    // The last name is the disk's own directory, which has to go along with the devices named in
    // it.
    for (const char16_t *gone : {u"\\Device\\Harddisk1\\Partition0", u"\\Device\\Harddisk1\\Partition2", u"\\??\\D:",
                                 u"\\??\\E:", u"\\Device\\Harddisk1"})
        EXPECT_FALSE(Kernel::current().names().lookup(gone, true).ok()) << "still named";
    EXPECT_TRUE(disk::plugged().empty());
    // A second unplug finds no disk for this image and has to say so.
    EXPECT_EQ(disk::unplug(two_partition_image()).error(), STATUS_NO_SUCH_DEVICE);
}

TEST_F(DiskTest, APluggedDiskComesBackOnTheLettersItHad)
{
    auto image = two_partition_image();
    auto other = folder / "other.img";
    write_image(other, 2u << 20, 0x1111, {{PARTITION_FAT_12, 64, 1024}});
    // Plugged first so that its one partition takes D: and pushes the two of the other image to E:
    // and F:.
    ASSERT_TRUE(disk::plug(other, {}).ok());
    ASSERT_TRUE(disk::plug(image, {}).ok());
    EXPECT_EQ(changes, (decltype(changes){{u'D', DriveChange::arrived}, {u'E', DriveChange::arrived},
                                          {u'F', DriveChange::arrived}}));
    ASSERT_TRUE(disk::unplug(other).ok());
    ASSERT_TRUE(disk::unplug(image).ok());
    changes.clear();
    ASSERT_TRUE(disk::plug(image, {}).ok());
    // D: is free again, but the partitions are known by their unique ids and get E: and F: back.
    EXPECT_EQ(changes, (decltype(changes){{u'E', DriveChange::arrived}, {u'F', DriveChange::arrived}}));
    // An image that is already plugged cannot be plugged again.
    EXPECT_EQ(disk::plug(image, {}).error(), STATUS_OBJECT_NAME_COLLISION);
}

TEST_F(DiskTest, AKnownImageAnswersItsGeometryPartitionsLengthAndNumber)
{
    ASSERT_TRUE(disk::plug(two_partition_image(), {}).ok());
    OpenResult whole = open(u"\\Device\\Harddisk1\\Partition0", query_only);
    OpenResult second = open(u"\\Device\\Harddisk1\\Partition2", query_only);
    ASSERT_EQ(whole.status, STATUS_SUCCESS);
    ASSERT_EQ(second.status, STATUS_SUCCESS);

    // Asked through the second partition, yet the answer describes the whole disk. A cylinder of
    // 64 tracks with 32 sectors of 512 bytes is 1 MiB, so the 4 MiB image has 4 of them, while the
    // partition alone would have 1.
    DISK_GEOMETRY geometry{};
    ASSERT_EQ(query(second.handle.get(), IOCTL_DISK_GET_DRIVE_GEOMETRY, geometry).information, sizeof geometry);
    EXPECT_EQ(geometry.Cylinders.QuadPart, 4); // a megabyte a cylinder
    EXPECT_EQ(geometry.MediaType, FixedMedia);
    EXPECT_EQ(geometry.TracksPerCylinder, 64u);
    EXPECT_EQ(geometry.SectorsPerTrack, 32u);
    EXPECT_EQ(geometry.BytesPerSector, sector_bytes);

    DISK_GEOMETRY_EX geometry_ex{};
    // The reported length stops where the variable data would begin, so only the fixed fields
    // count as returned.
    EXPECT_EQ(query(whole.handle.get(), IOCTL_DISK_GET_DRIVE_GEOMETRY_EX, geometry_ex).information,
              offsetof(DISK_GEOMETRY_EX, Data));
    EXPECT_EQ(geometry_ex.DiskSize.QuadPart, 4 << 20);

    PARTITION_INFORMATION partition{};
    ASSERT_EQ(query(second.handle.get(), IOCTL_DISK_GET_PARTITION_INFO, partition).status, STATUS_SUCCESS);
    EXPECT_EQ(partition.StartingOffset.QuadPart, 2 << 20);
    EXPECT_EQ(partition.PartitionLength.QuadPart, 1 << 20);
    // The sectors before the partition: its offset of 2 MiB divided by 512 is 4096.
    EXPECT_EQ(partition.HiddenSectors, 4096u);
    EXPECT_EQ(partition.PartitionNumber, 2u);
    EXPECT_EQ(partition.PartitionType, PARTITION_IFS);
    EXPECT_FALSE(partition.BootIndicator);
    EXPECT_TRUE(partition.RecognizedPartition);
    // Partition 0 stands for the whole disk, so it starts at 0 and is as long as the image.
    ASSERT_EQ(query(whole.handle.get(), IOCTL_DISK_GET_PARTITION_INFO, partition).status, STATUS_SUCCESS);
    EXPECT_EQ(partition.StartingOffset.QuadPart, 0);
    EXPECT_EQ(partition.PartitionLength.QuadPart, 4 << 20);
    EXPECT_EQ(partition.PartitionNumber, 0u);

    PARTITION_INFORMATION_EX partition_ex{};
    ASSERT_EQ(query(second.handle.get(), IOCTL_DISK_GET_PARTITION_INFO_EX, partition_ex).status, STATUS_SUCCESS);
    EXPECT_EQ(partition_ex.PartitionStyle, PARTITION_STYLE_MBR);
    EXPECT_EQ(partition_ex.StartingOffset.QuadPart, 2 << 20);
    EXPECT_EQ(partition_ex.Mbr.PartitionType, PARTITION_IFS);

    // The system structure ends in an array of one entry. The extra member gives the second
    // partition its room, and the size of both together is exactly what the call must report.
    struct {
        DRIVE_LAYOUT_INFORMATION head;
        PARTITION_INFORMATION more[1];
    } layout{};
    ASSERT_EQ(query(whole.handle.get(), IOCTL_DISK_GET_DRIVE_LAYOUT, layout).information, sizeof layout);
    EXPECT_EQ(layout.head.PartitionCount, 2u);
    EXPECT_EQ(layout.head.Signature, two_partition_signature);
    EXPECT_TRUE(layout.head.PartitionEntry[0].BootIndicator);
    EXPECT_EQ(layout.more[0].PartitionNumber, 2u);

    GET_LENGTH_INFORMATION length{};
    ASSERT_EQ(query(second.handle.get(), IOCTL_DISK_GET_LENGTH_INFO, length).status, STATUS_SUCCESS);
    EXPECT_EQ(length.Length.QuadPart, 1 << 20);
    // The answer is the status alone, so no buffers are passed.
    EXPECT_EQ(control(second.handle.get(), IOCTL_DISK_IS_WRITABLE, nullptr, 0, nullptr, 0).status, STATUS_SUCCESS);
    EXPECT_EQ(device_number(u"\\Device\\Harddisk1\\Partition2").PartitionNumber, 2u);
}

// Runs refused requests against one partition and checks three things for each: the status, a
// reported length of zero, and that nothing was written beyond the stated length.
TEST_F(DiskTest, ShortAnswerBuffersAndUnknownCodesGetACleanStatus)
{
    ASSERT_TRUE(disk::plug(two_partition_image(), {}).ok());
    OpenResult opened = open(u"\\Device\\Harddisk1\\Partition1", query_only);
    ASSERT_EQ(opened.status, STATUS_SUCCESS);
    struct Case {
        ULONG code;
        ULONG output_length;
        NTSTATUS expected;
    };
    // The fixed-size answers get one byte less than they need. The layout gets room for one entry
    // although the disk has two, and the unique id query gets only the length field, which is less
    // than its smallest structure.
    const Case cases[] = {
        {IOCTL_DISK_GET_DRIVE_GEOMETRY, sizeof(DISK_GEOMETRY) - 1, STATUS_BUFFER_TOO_SMALL},
        {IOCTL_DISK_GET_DRIVE_GEOMETRY_EX, offsetof(DISK_GEOMETRY_EX, Data) - 1, STATUS_BUFFER_TOO_SMALL},
        {IOCTL_DISK_GET_PARTITION_INFO, sizeof(PARTITION_INFORMATION) - 1, STATUS_BUFFER_TOO_SMALL},
        {IOCTL_DISK_GET_PARTITION_INFO_EX, sizeof(PARTITION_INFORMATION_EX) - 1, STATUS_BUFFER_TOO_SMALL},
        {IOCTL_DISK_GET_DRIVE_LAYOUT, sizeof(DRIVE_LAYOUT_INFORMATION), STATUS_BUFFER_TOO_SMALL}, // two entries
        {IOCTL_DISK_GET_LENGTH_INFO, 0, STATUS_BUFFER_TOO_SMALL},
        {IOCTL_STORAGE_GET_DEVICE_NUMBER, sizeof(STORAGE_DEVICE_NUMBER) - 1, STATUS_BUFFER_TOO_SMALL},
        {IOCTL_MOUNTDEV_QUERY_UNIQUE_ID, sizeof(USHORT), STATUS_INVALID_PARAMETER},
        {IOCTL_MOUNTDEV_QUERY_DEVICE_NAME, 0, STATUS_INVALID_PARAMETER},
        {IOCTL_STORAGE_QUERY_PROPERTY, 0, STATUS_INVALID_PARAMETER}, // no query given
        {IOCTL_STORAGE_EJECT_MEDIA, 0, STATUS_INVALID_DEVICE_REQUEST}, // a fixed disk
        {CTL_CODE(FILE_DEVICE_DISK, 0x7FF, METHOD_BUFFERED, FILE_ANY_ACCESS), 64, STATUS_INVALID_DEVICE_REQUEST},
    };
    for (const Case &c : cases) {
        // The extra last byte is a guard that the driver is not told about. It also keeps the
        // vector from being empty when the stated length is 0.
        std::vector<unsigned char> output(c.output_length + 1, 0xCD);
        ControlResult result = control(opened.handle.get(), c.code, nullptr, 0, output.data(), c.output_length);
        EXPECT_EQ(result.status, c.expected) << std::hex << "code " << c.code;
        EXPECT_EQ(result.information, 0u) << std::hex << "code " << c.code;
        EXPECT_EQ(output.back(), 0xCD) << "written past the buffer";
    }
}

// Follows the two-step protocol of the mount queries: a buffer of just the head gets the length
// along with an overflow status, and a second call with a buffer of that size gets everything.
TEST_F(DiskTest, MountDeviceQueriesAnswerTheHeadFirstThenTheWhole)
{
    ASSERT_TRUE(disk::plug(two_partition_image(), {}).ok());
    OpenResult opened = open(u"\\Device\\Harddisk1\\Partition2", query_only);
    ASSERT_EQ(opened.status, STATUS_SUCCESS);

    MOUNTDEV_UNIQUE_ID id_head{};
    ControlResult result = query(opened.handle.get(), IOCTL_MOUNTDEV_QUERY_UNIQUE_ID, id_head);
    EXPECT_EQ(result.status, STATUS_BUFFER_OVERFLOW);
    EXPECT_EQ(result.information, sizeof id_head);
    // Four bytes of signature and eight bytes of offset.
    ASSERT_EQ(id_head.UniqueIdLength, 12u); // the disk's signature and the partition's offset
    // The data starts right after the two-byte length field, so the full answer takes 2 + 12 = 14
    // bytes.
    std::vector<unsigned char> id(offsetof(MOUNTDEV_UNIQUE_ID, UniqueId) + id_head.UniqueIdLength);
    result = control(opened.handle.get(), IOCTL_MOUNTDEV_QUERY_UNIQUE_ID, nullptr, 0, id.data(), ULONG(id.size()));
    EXPECT_EQ(result.status, STATUS_SUCCESS);
    EXPECT_EQ(result.information, id.size());
    ULONG signature = 0;
    ULONGLONG offset = 0;
    // Copied out byte by byte, because the fields at offsets 2 and 6 are not aligned for their
    // types.
    std::memcpy(&signature, id.data() + 2, sizeof signature);
    std::memcpy(&offset, id.data() + 6, sizeof offset);
    EXPECT_EQ(signature, two_partition_signature);
    EXPECT_EQ(offset, 2u << 20);

    MOUNTDEV_NAME name_head{};
    result = query(opened.handle.get(), IOCTL_MOUNTDEV_QUERY_DEVICE_NAME, name_head);
    EXPECT_EQ(result.status, STATUS_BUFFER_OVERFLOW);
    EXPECT_EQ(result.information, sizeof name_head);
    // The device reports the name that the partition link points to, not the name it was opened
    // by.
    std::u16string expected = link_target(u"\\Device\\Harddisk1\\Partition2");
    // The length is in bytes, two for each character.
    ASSERT_EQ(name_head.NameLength, expected.size() * sizeof(char16_t));
    std::vector<unsigned char> name(offsetof(MOUNTDEV_NAME, Name) + name_head.NameLength);
    result = control(opened.handle.get(), IOCTL_MOUNTDEV_QUERY_DEVICE_NAME, nullptr, 0, name.data(), ULONG(name.size()));
    EXPECT_EQ(result.status, STATUS_SUCCESS);
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t *>(name.data() + 2), expected.size()), expected);

    MOUNTDEV_SUGGESTED_LINK_NAME suggested{};
    EXPECT_EQ(query(opened.handle.get(), IOCTL_MOUNTDEV_QUERY_SUGGESTED_LINK_NAME, suggested).status, STATUS_NOT_FOUND);

    OpenResult whole = open(u"\\Device\\Harddisk1\\Partition0", query_only);
    EXPECT_EQ(query(whole.handle.get(), IOCTL_MOUNTDEV_QUERY_UNIQUE_ID, id_head).status, STATUS_INVALID_DEVICE_REQUEST)
        << "the whole of a partitioned disk is no volume";
}

TEST_F(DiskTest, StorageDescriptorGivesTheHeaderAloneToAHeaderSizedBuffer)
{
    auto image = folder / "stick.img";
    // An image without partitions will do, since only the description of the device is examined.
    write_image(image, 1u << 20, 0, {});
    ASSERT_TRUE(disk::plug(image, {.removable = true}).ok());
    OpenResult opened = open(u"\\Device\\Harddisk1\\Partition0", query_only);
    ASSERT_EQ(opened.status, STATUS_SUCCESS);
    STORAGE_PROPERTY_QUERY request{StorageDeviceProperty, PropertyStandardQuery, {}};

    // A buffer the size of the header is a success here, not an overflow, and its Size field tells
    // how much the whole descriptor needs.
    STORAGE_DESCRIPTOR_HEADER header{};
    ControlResult result = control(opened.handle.get(), IOCTL_STORAGE_QUERY_PROPERTY, &request, sizeof request,
                                   &header, sizeof header);
    EXPECT_EQ(result.status, STATUS_SUCCESS);
    EXPECT_EQ(result.information, sizeof header);
    // Larger than the fixed structure, because the identification strings come after it.
    ASSERT_GT(header.Size, sizeof(STORAGE_DEVICE_DESCRIPTOR));

    // Sixteen bytes more than needed, to show that the reported length is that of the descriptor
    // and not of the buffer.
    std::vector<unsigned char> whole(header.Size + 16, 0);
    result = control(opened.handle.get(), IOCTL_STORAGE_QUERY_PROPERTY, &request, sizeof request, whole.data(),
                     ULONG(whole.size()));
    ASSERT_EQ(result.status, STATUS_SUCCESS);
    EXPECT_EQ(result.information, header.Size);
    auto *descriptor = reinterpret_cast<const STORAGE_DEVICE_DESCRIPTOR *>(whole.data());
    EXPECT_TRUE(descriptor->RemovableMedia);
    EXPECT_EQ(descriptor->BusType, BusTypeUsb);
    // The offsets count from the start of the descriptor and lead to strings that end in a NUL.
    auto text = [&](ULONG offset) { return std::string(reinterpret_cast<const char *>(whole.data() + offset)); };
    EXPECT_EQ(text(descriptor->VendorIdOffset), "KORVANA");
    EXPECT_EQ(text(descriptor->ProductIdOffset), "REMOVABLE IMAGE");
    EXPECT_EQ(text(descriptor->SerialNumberOffset).size(), 8u);

    // Only the property type differs from the request that succeeded, so the refusal is about the
    // adapter property.
    STORAGE_PROPERTY_QUERY adapter{StorageAdapterProperty, PropertyStandardQuery, {}};
    EXPECT_EQ(control(opened.handle.get(), IOCTL_STORAGE_QUERY_PROPERTY, &adapter, sizeof adapter, whole.data(),
                      ULONG(whole.size()))
                  .status,
              STATUS_NOT_SUPPORTED);
}

TEST_F(DiskTest, RemovableMediaWithoutATableIsOnePartitionFixedOneIsNone)
{
    auto stick = folder / "stick.img";
    auto blank = folder / "blank.img";
    // Both images are written alike; only the options given to plug make their results differ.
    write_image(stick, 1u << 20, 0, {});
    write_image(blank, 1u << 20, 0, {});
    auto removable = disk::plug(stick, {.removable = true});
    ASSERT_TRUE(removable.ok());
    EXPECT_EQ(removable->partitions, std::vector<std::u16string>{u"\\Device\\Harddisk1\\Partition1"});
    PARTITION_INFORMATION partition{};
    OpenResult opened = open(u"\\Device\\Harddisk1\\Partition1", query_only);
    ASSERT_EQ(query(opened.handle.get(), IOCTL_DISK_GET_PARTITION_INFO, partition).status, STATUS_SUCCESS);
    // The single partition covers the medium from its first byte to its last.
    EXPECT_EQ(partition.StartingOffset.QuadPart, 0);
    EXPECT_EQ(partition.PartitionLength.QuadPart, 1 << 20);
    PFILE_OBJECT file = nullptr;
    PDEVICE_OBJECT device = nullptr;
    UNICODE_STRING name = unicode(u"\\??\\D:");
    ASSERT_EQ(IoGetDeviceObjectPointer(&name, FILE_READ_ATTRIBUTES, &file, &device), STATUS_SUCCESS);
    EXPECT_TRUE(device->Characteristics & FILE_REMOVABLE_MEDIA);
    // The call above returned the file object with a reference that belongs to the caller. It is
    // dropped only after the device has been examined.
    ObDereferenceObject(file);

    auto fixed = disk::plug(blank, {});
    ASSERT_TRUE(fixed.ok());
    EXPECT_EQ(fixed->number, 2u);
    EXPECT_TRUE(fixed->partitions.empty());
    // One arrival for two plugged disks: the fixed one has no partition that could take a letter.
    EXPECT_EQ(changes, (decltype(changes){{u'D', DriveChange::arrived}})) << "an uninitialised disk gets no letter";
}

// A boot sector ends in the same two signature bytes as a partition table sector, so the driver
// must look at the other fields to tell them apart. Each case builds such a sector and expects one
// volume.
TEST_F(DiskTest, RemovableMediaFormattedWholeAreOneVolumeNotATable)
{
    struct BootSector {
        const char *what;
        std::vector<std::uint8_t> start; // jump and OEM name
        std::uint16_t bytes_per_sector;
        std::uint8_t sectors_per_cluster;
    };
    const BootSector sectors[] = {
        {"FAT", {0xEB, 0x3C, 0x90, 'm', 'k', 'f', 's', '.', 'f', 'a', 't'}, 512, 4},
        {"NTFS", {0xEB, 0x52, 0x90, 'N', 'T', 'F', 'S', ' ', ' ', ' ', ' '}, 512, 8},
    };
    for (const BootSector &b : sectors) {
        auto stick = folder / (std::string(b.what) + ".img");
        write_image(stick, 1u << 20, 0, {});
        std::vector<std::uint8_t> sector(512, 0);
        std::copy(b.start.begin(), b.start.end(), sector.begin());
        // The sector size is stored low byte first, so 512 becomes 00 02 at offsets 11 and 12.
        sector[11] = static_cast<std::uint8_t>(b.bytes_per_sector);
        sector[12] = static_cast<std::uint8_t>(b.bytes_per_sector >> 8);
        sector[13] = b.sectors_per_cluster;
        // Without this signature the sector could not be taken for a partition table in the first
        // place, and the test would prove little.
        sector[510] = 0x55;
        sector[511] = 0xAA;
        // This mode overwrites the start and keeps the rest of the file, so the image stays at 1
        // MiB.
        std::FILE *f = std::fopen(stick.c_str(), "r+b");
        ASSERT_NE(f, nullptr);
        ASSERT_EQ(std::fwrite(sector.data(), 1, sector.size(), f), sector.size());
        // Closing flushes the sector to the file before the image is plugged.
        std::fclose(f);

        auto plugged = disk::plug(stick, {.removable = true});
        ASSERT_TRUE(plugged.ok()) << b.what;
        EXPECT_EQ(plugged->partitions.size(), 1u) << b.what << " is one volume over the whole disk";
        ASSERT_TRUE(disk::unplug(stick).ok());
    }
}

TEST_F(DiskTest, FloppyImagesAreFloppyDrivesOnTheFirstLetters)
{
    auto image = folder / "a.img";
    // The size of a 1.44 MB floppy: 80 cylinders, 2 heads and 18 sectors of 512 bytes make
    // 1474560.
    write_image(image, 1474560, 0, {});
    auto odd = folder / "odd.img";
    write_image(odd, 1u << 20, 0, {});
    // An image of 1 MiB matches no accepted floppy format, so it is refused, and the next image
    // still becomes Floppy0.
    EXPECT_EQ(disk::plug(odd, {.floppy = true}).error(), STATUS_UNRECOGNIZED_MEDIA);
    auto floppy = disk::plug(image, {.floppy = true});
    ASSERT_TRUE(floppy.ok());
    EXPECT_EQ(floppy->device, u"\\Device\\Floppy0");
    EXPECT_EQ(changes, (decltype(changes){{u'A', DriveChange::arrived}}));
    OpenResult opened = open(u"\\??\\A:", query_only);
    ASSERT_EQ(opened.status, STATUS_SUCCESS);
    DISK_GEOMETRY geometry{};
    ASSERT_EQ(query(opened.handle.get(), IOCTL_DISK_GET_DRIVE_GEOMETRY, geometry).status, STATUS_SUCCESS);
    EXPECT_EQ(geometry.MediaType, F3_1Pt44_512);
    EXPECT_EQ(geometry.Cylinders.QuadPart, 80);
    PARTITION_INFORMATION partition{};
    EXPECT_EQ(query(opened.handle.get(), IOCTL_DISK_GET_PARTITION_INFO, partition).status,
              STATUS_INVALID_DEVICE_REQUEST)
        << "a floppy has no partitions; its size comes from the geometry";
    // All bits set in place of a partition number, as a floppy has none.
    EXPECT_EQ(device_number(u"\\Device\\Floppy0").PartitionNumber, 0xFFFFFFFFu);
}

// Plugs the two-partition image and keeps its first partition open, for tests that need a live
// handle.
class DiskTransfers : public DiskTest {
protected:
    void SetUp() override
    {
        // Comes first, because the image and the plugging rely on what the base fixture prepares.
        DiskTest::SetUp();
        image = two_partition_image();
        ASSERT_TRUE(disk::plug(image, {}).ok());
        partition = open(u"\\Device\\Harddisk1\\Partition1");
        ASSERT_EQ(partition.status, STATUS_SUCCESS);
    }
    void TearDown() override
    {
        // Closed by hand before the base tears down, since members are destroyed only after
        // TearDown has finished.
        partition.handle.reset();
        DiskTest::TearDown();
    }
    // Reads or writes at a byte offset counted from the start of the partition and returns the
    // status of the call. The vector is resized to the length, so a write sends what the caller
    // put there, and zeros where it was shorter.
    NTSTATUS transfer(bool read, LONGLONG offset, ULONG length, std::vector<char> &data)
    {
        data.resize(length);
        IO_STATUS_BLOCK status_block{};
        LARGE_INTEGER at{};
        at.QuadPart = offset;
        return read ? ZwReadFile(partition.handle.get(), nullptr, nullptr, nullptr, &status_block, data.data(),
                                 length, &at, nullptr)
                    : ZwWriteFile(partition.handle.get(), nullptr, nullptr, nullptr, &status_block, data.data(),
                                  length, &at, nullptr);
    }
    std::filesystem::path image;
    OpenResult partition;
};

TEST_F(DiskTransfers, WholeSectorsWithinThePartitionReachTheImageAtItsOffset)
{
    std::vector<char> data(2 * sector_bytes, 'k');
    // Writes the last two sectors of the partition, the highest offset at which this length is
    // still allowed.
    ASSERT_EQ(transfer(false, (1 << 20) - 2 * sector_bytes, 2 * sector_bytes, data), STATUS_SUCCESS);
    std::ifstream in(image, std::ios::binary);
    // The partition begins 1 MiB into the image, so its offset 1047552 lies at 2096128 in the
    // file, which is 2 MiB less 1024 bytes. The separate stream checks the file without going
    // through the driver.
    in.seekg((2 << 20) - 2 * sector_bytes);
    std::vector<char> on_disk(2 * sector_bytes);
    in.read(on_disk.data(), static_cast<std::streamsize>(on_disk.size()));
    EXPECT_EQ(on_disk, std::vector<char>(2 * sector_bytes, 'k')) << "the partition's last sectors, in the image";
    std::vector<char> back;
    // Reads only the last sector, so the end of the partition is reached from both directions of
    // transfer.
    ASSERT_EQ(transfer(true, (1 << 20) - sector_bytes, sector_bytes, back), STATUS_SUCCESS);
    EXPECT_EQ(back, std::vector<char>(sector_bytes, 'k'));
}

TEST_F(DiskTransfers, TransfersOutsideThePartitionOrOfPartSectorsAreRefused)
{
    struct Case {
        const char *what;
        LONGLONG offset;
        ULONG length;
    };
    // The partition is 1 MiB long, so offset 1 << 20 is the first byte outside it. The second case
    // starts inside and ends one sector too far, and must be refused whole instead of being
    // shortened.
    const Case cases[] = {
        {"one sector past the end", 1 << 20, sector_bytes},
        {"running over the end", (1 << 20) - sector_bytes, 2 * sector_bytes},
        {"part of a sector", 0, 100},
        {"at an unaligned offset", 256, sector_bytes},
        {"before the start", -static_cast<LONGLONG>(sector_bytes), sector_bytes},
    };
    for (const Case &c : cases)
        for (bool read : {true, false}) {
            // Fresh for each call, so nothing carries over from one case to the next.
            std::vector<char> data;
            EXPECT_EQ(transfer(read, c.offset, c.length, data), STATUS_INVALID_PARAMETER)
                << c.what << (read ? " (read)" : " (write)");
        }
}

TEST_F(DiskTransfers, LockFailsWithASecondHandleOpenAndDismountInvalidatesTheOthers)
{
    // The same partition opened by its letter, which makes a second handle on the volume.
    OpenResult second = open(u"\\??\\D:");
    ASSERT_EQ(second.status, STATUS_SUCCESS);
    PDEVICE_OBJECT device = nullptr;
    {
        PFILE_OBJECT file = nullptr;
        UNICODE_STRING name = unicode(u"\\Device\\Harddisk1\\Partition1");
        ASSERT_EQ(IoGetDeviceObjectPointer(&name, FILE_READ_ATTRIBUTES, &file, &device), STATUS_SUCCESS);
        // Given back at once, so that this file object is not held while the lock is tried. The
        // device pointer is still used below, while the disk stays plugged.
        ObDereferenceObject(file);
    }
    // The partition is mounted raw, without a file system on it.
    EXPECT_TRUE(device->Vpb->Flags & VPB_RAW_MOUNT);
    IO_STATUS_BLOCK status_block{};
    auto fsctl = [&](HANDLE handle, ULONG code) {
        return ZwFsControlFile(handle, nullptr, nullptr, nullptr, &status_block, code, nullptr, 0, nullptr, 0);
    };
    // Refused because the handle opened through the letter is still there.
    EXPECT_EQ(fsctl(partition.handle.get(), FSCTL_LOCK_VOLUME), STATUS_ACCESS_DENIED);
    OpenResult keeper = std::move(second);
    // Closes the second handle, now held by keeper, and the same lock request then succeeds.
    keeper.handle.reset();
    EXPECT_EQ(fsctl(partition.handle.get(), FSCTL_LOCK_VOLUME), STATUS_SUCCESS);
    EXPECT_EQ(fsctl(partition.handle.get(), FSCTL_DISMOUNT_VOLUME), STATUS_SUCCESS);
    EXPECT_FALSE(device->Vpb->Flags & VPB_MOUNTED);
    std::vector<char> data;
    // The handle that asked for the dismount is refused too, as it was opened on the mount that
    // has ended.
    EXPECT_EQ(transfer(true, 0, sector_bytes, data), STATUS_VOLUME_DISMOUNTED);
}

TEST_F(DiskTransfers, HandlesLeftOpenOnAnUnpluggedDiskFailCleanly)
{
    // Unplugging succeeds although the fixture still holds a handle to the partition.
    ASSERT_TRUE(disk::unplug(image).ok());
    std::vector<char> data;
    // The handle itself stays valid to pass in; it is the request that fails, for transfers and
    // control codes alike.
    EXPECT_EQ(transfer(true, 0, sector_bytes, data), STATUS_NO_SUCH_DEVICE);
    GET_LENGTH_INFORMATION length{};
    EXPECT_EQ(query(partition.handle.get(), IOCTL_DISK_GET_LENGTH_INFO, length).status, STATUS_NO_SUCH_DEVICE);
    // The status speaks of the path because the disk's directory is gone, not just the last part
    // of the name.
    EXPECT_EQ(open(u"\\Device\\Harddisk1\\Partition1").status, STATUS_OBJECT_PATH_NOT_FOUND);
}

// Counts the entries of the process's descriptor directory on Linux. The descriptor used for the
// listing may be counted too, but equally in both measurements.
std::size_t open_descriptors()
{
    return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator("/proc/self/fd"), {}));
}

// A machine that plugs and unplugs a drive all day must not run out of host files.
TEST_F(DiskTest, UnpluggingGivesTheImageFileBack)
{
    auto image = two_partition_image();
    // One full round before measuring, so that files opened once and then kept do not count as a
    // leak.
    ASSERT_TRUE(disk::plug(image, {}).ok());
    ASSERT_TRUE(disk::unplug(image).ok());
    const std::size_t before = open_descriptors();
    // Eight rounds make even one lost descriptor per round show as a clear difference.
    for (int round = 0; round < 8; ++round) {
        ASSERT_TRUE(disk::plug(image, {}).ok());
        ASSERT_TRUE(disk::unplug(image).ok());
    }
    EXPECT_EQ(open_descriptors(), before);
}

TEST_F(DiskTest, EjectIsRefusedWhileRemovalIsPreventedAndLeavesNoMedium)
{
    auto image = folder / "stick.img";
    write_image(image, 1u << 20, 0, {});
    ASSERT_TRUE(disk::plug(image, {.removable = true}).ok());
    OpenResult opened = open(u"\\Device\\Harddisk1\\Partition1", query_only);
    ASSERT_EQ(opened.status, STATUS_SUCCESS);
    HANDLE h = opened.handle.get();
    PREVENT_MEDIA_REMOVAL prevent{TRUE};
    PREVENT_MEDIA_REMOVAL allow{FALSE};
    // Without an input structure the request does not say whether to prevent or allow removal.
    EXPECT_EQ(control(h, IOCTL_STORAGE_MEDIA_REMOVAL, nullptr, 0, nullptr, 0).status, STATUS_INVALID_PARAMETER);
    EXPECT_EQ(control(h, IOCTL_STORAGE_MEDIA_REMOVAL, &prevent, sizeof prevent, nullptr, 0).status, STATUS_SUCCESS);
    // The eject fails while removal is prevented, and the same request succeeds after it is
    // allowed again.
    EXPECT_EQ(control(h, IOCTL_STORAGE_EJECT_MEDIA, nullptr, 0, nullptr, 0).status, STATUS_DEVICE_BUSY);
    EXPECT_EQ(control(h, IOCTL_STORAGE_MEDIA_REMOVAL, &allow, sizeof allow, nullptr, 0).status, STATUS_SUCCESS);
    // A successful check returns the count of media changes, which is kept to compare with later.
    ULONG changes_before = 0;
    EXPECT_EQ(query(h, IOCTL_STORAGE_CHECK_VERIFY, changes_before).status, STATUS_SUCCESS);
    EXPECT_EQ(control(h, IOCTL_STORAGE_EJECT_MEDIA, nullptr, 0, nullptr, 0).status, STATUS_SUCCESS);
    ULONG changes_after = 0;
    // The device and its handle are still there after the eject; only the medium is missing.
    EXPECT_EQ(query(h, IOCTL_STORAGE_CHECK_VERIFY, changes_after).status, STATUS_NO_MEDIA_IN_DEVICE);
    EXPECT_EQ(control(h, IOCTL_STORAGE_LOAD_MEDIA, nullptr, 0, nullptr, 0).status, STATUS_SUCCESS);
    EXPECT_EQ(query(h, IOCTL_STORAGE_CHECK_VERIFY, changes_after).status, STATUS_SUCCESS);
    // Ejecting and loading count as one change each, hence two more than before.
    EXPECT_EQ(changes_after, changes_before + 2);
}

} // namespace
} // namespace nt::test
