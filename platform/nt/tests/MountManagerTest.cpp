/*
 * Tests the mount manager against a scripted volume that answers its queries for unique id, device
 * name and suggested link. SetUp installs the handlers, loads the driver, creates the volume and
 * opens the manager; arrive, create_point and points then pack variable-length requests and send
 * them through that handle. The volume logs each control code in queries, while changes shows
 * which drive letters came and went. Lengths in these structures count bytes and names are UTF-16,
 * hence the doubling and halving throughout.
 */
#include "DiskFixture.h"

#include "nt/drivers/mountmgr/MountManager.h"

#include <mountdev.h>
#include <mountmgr.h>

namespace nt::test {
namespace {

using drivers::mountmgr::DriveChange;

constexpr std::u16string_view volume_name = u"\\Device\\ScriptedVolumeE";
constexpr std::u16string_view suggested_link = u"\\DosDevices\\E:";
// Written as single characters so that sizeof gives exactly 8, with no terminator to become part
// of the id.
constexpr unsigned char volume_id[] = {'K', 'o', 'r', 'v', 'd', 'r', 'v', 'E'};

// Answers a counted query as the volume driver does: less than the head gets nothing.
NTSTATUS answer(PIRP irp, const void *head, ULONG head_size, ULONG body_offset, const void *body, ULONG body_size)
{
    // For the unique id the head takes 4 bytes, the body starts at 2 and is 8 long. A room of 3
    // gets nothing, a room of 4 to 9 gets the head alone, and from 10 on the whole answer fits.
    ULONG room = IoGetCurrentIrpStackLocation(irp)->Parameters.DeviceIoControl.OutputBufferLength;
    if (room < head_size)
        return complete(irp, STATUS_BUFFER_OVERFLOW);
    std::memcpy(irp->AssociatedIrp.SystemBuffer, head, head_size);
    // STATUS_BUFFER_OVERFLOW is a warning, so the head is still copied to the caller, who learns
    // from its length field how much room the next call needs.
    if (room < body_offset + body_size)
        return complete(irp, STATUS_BUFFER_OVERFLOW, head_size);
    // The body starts inside the head, over its one-element array and padding, so it must be
    // written after the head or the head would overwrite its first bytes.
    std::memcpy(static_cast<char *>(irp->AssociatedIrp.SystemBuffer) + body_offset, body, body_size);
    return complete(irp, STATUS_SUCCESS, body_offset + body_size);
}

// A volume device that suggests its own drive letter, as the encrypted-volume driver's do.
class MountManager : public DiskTest {
protected:
    void SetUp() override
    {
        DiskTest::SetUp();
        ScriptedDriver::handlers[IRP_MJ_CREATE] = [](PDEVICE_OBJECT, PIRP irp) { return complete(irp, STATUS_SUCCESS); };
        ScriptedDriver::handlers[IRP_MJ_CLEANUP] = ScriptedDriver::handlers[IRP_MJ_CREATE];
        ScriptedDriver::handlers[IRP_MJ_CLOSE] = ScriptedDriver::handlers[IRP_MJ_CREATE];
        ScriptedDriver::handlers[IRP_MJ_DEVICE_CONTROL] = [this](PDEVICE_OBJECT, PIRP irp) {
            ULONG code = IoGetCurrentIrpStackLocation(irp)->Parameters.DeviceIoControl.IoControlCode;
            // Logged before the room is checked, so an attempt that gets only the head counts too.
            queries.push_back(code);
            if (code == IOCTL_MOUNTDEV_QUERY_UNIQUE_ID) {
                MOUNTDEV_UNIQUE_ID head{sizeof volume_id, {}};
                return answer(irp, &head, sizeof head, 2, volume_id, sizeof volume_id);
            }
            if (code == IOCTL_MOUNTDEV_QUERY_DEVICE_NAME) {
                MOUNTDEV_NAME head{USHORT(volume_name.size() * 2), {}};
                return answer(irp, &head, sizeof head, 2, volume_name.data(), head.NameLength);
            }
            if (code == IOCTL_MOUNTDEV_QUERY_SUGGESTED_LINK_NAME) {
                // The flag takes one byte and a byte of padding, the length two more, so the name
                // starts at 4, not at 2 as in the other two answers. The link has 14 characters,
                // which makes NameLength 28 and the full answer 32 bytes.
                MOUNTDEV_SUGGESTED_LINK_NAME head{FALSE, USHORT(suggested_link.size() * 2), {}};
                return answer(irp, &head, sizeof head, 4, suggested_link.data(), head.NameLength);
            }
            return complete(irp, STATUS_INVALID_DEVICE_REQUEST);
        };
        PDRIVER_OBJECT driver = load();
        UNICODE_STRING name{USHORT(volume_name.size() * 2), USHORT(volume_name.size() * 2),
                            const_cast<char16_t *>(volume_name.data())};
        PDEVICE_OBJECT device = nullptr;
        ASSERT_EQ(IoCreateDevice(driver, 0, &name, FILE_DEVICE_DISK, 0, FALSE, &device), STATUS_SUCCESS);
        device->Flags = (device->Flags & ~DO_DEVICE_INITIALIZING) | DO_DIRECT_IO;
        manager = open(MOUNTMGR_DEVICE_NAME, FILE_READ_ATTRIBUTES | SYNCHRONIZE);
        ASSERT_EQ(manager.status, STATUS_SUCCESS);
    }
    void TearDown() override
    {
        // Closed here because the member itself is destroyed only with the fixture, after the base
        // teardown has ended the kernel that the handle belongs to.
        manager.handle.reset();
        DiskTest::TearDown();
    }

    ControlResult arrive(std::u16string_view name)
    {
        // A two-byte length followed by the name without a terminator. The scripted volume's name
        // has 23 characters, so the length is 46 and the input 48 bytes.
        std::vector<unsigned char> input(2 + name.size() * 2);
        auto length = USHORT(name.size() * 2);
        std::memcpy(input.data(), &length, 2);
        std::memcpy(input.data() + 2, name.data(), length);
        return control(manager.handle.get(), IOCTL_MOUNTMGR_VOLUME_ARRIVAL_NOTIFICATION, input.data(),
                       ULONG(input.size()), nullptr, 0);
    }
    ControlResult create_point(std::u16string_view link, std::u16string_view device)
    {
        // An 8-byte head, then the link, then the device name directly behind it. With the 28-byte
        // link for E: and the 46-byte volume name, the link starts at 8, the device name at 36,
        // and the input is 82 bytes long.
        std::vector<unsigned char> input(8 + (link.size() + device.size()) * 2);
        MOUNTMGR_CREATE_POINT_INPUT head{8, USHORT(link.size() * 2), USHORT(8 + link.size() * 2),
                                         USHORT(device.size() * 2)};
        std::memcpy(input.data(), &head, sizeof head);
        std::memcpy(input.data() + head.SymbolicLinkNameOffset, link.data(), head.SymbolicLinkNameLength);
        std::memcpy(input.data() + head.DeviceNameOffset, device.data(), head.DeviceNameLength);
        return control(manager.handle.get(), IOCTL_MOUNTMGR_CREATE_POINT, input.data(), ULONG(input.size()), nullptr, 0);
    }
    ControlResult points(ULONG code, std::u16string_view link, std::vector<unsigned char> &answer)
    {
        // Only the link is given as a criterion; unique id and device name stay zero. An empty
        // link sends a length of 0, so that nothing narrows the search. The reply goes into answer
        // at the size it already has, so the caller chooses the room.
        std::vector<unsigned char> input(sizeof(MOUNTMGR_MOUNT_POINT) + link.size() * 2);
        MOUNTMGR_MOUNT_POINT point{};
        point.SymbolicLinkNameOffset = sizeof point;
        point.SymbolicLinkNameLength = USHORT(link.size() * 2);
        std::memcpy(input.data(), &point, sizeof point);
        std::memcpy(input.data() + sizeof point, link.data(), link.size() * 2);
        return control(manager.handle.get(), code, input.data(), ULONG(input.size()), answer.data(), ULONG(answer.size()));
    }

    std::vector<ULONG> queries;
    OpenResult manager;
};

TEST_F(MountManager, AnArrivingVolumeIsAskedHeadFirstAndGetsTheLetterItSuggests)
{
    ASSERT_EQ(arrive(volume_name).status, STATUS_SUCCESS);
    // Each query comes twice: the first gets back just the head, the second the whole answer.
    EXPECT_EQ(queries, (std::vector<ULONG>{IOCTL_MOUNTDEV_QUERY_UNIQUE_ID, IOCTL_MOUNTDEV_QUERY_UNIQUE_ID,
                                           IOCTL_MOUNTDEV_QUERY_DEVICE_NAME, IOCTL_MOUNTDEV_QUERY_DEVICE_NAME,
                                           IOCTL_MOUNTDEV_QUERY_SUGGESTED_LINK_NAME,
                                           IOCTL_MOUNTDEV_QUERY_SUGGESTED_LINK_NAME}));
    EXPECT_EQ(changes, (decltype(changes){{u'E', DriveChange::arrived}}));
    EXPECT_EQ(create_point(u"\\DosDevices\\E:", volume_name).status, STATUS_SUCCESS) << "the point it has already";
    EXPECT_EQ(create_point(u"\\DosDevices\\C:", volume_name).status, STATUS_OBJECT_NAME_COLLISION);
    // Neither call above is reported as a change: the first repeats a point that exists, the
    // second is refused.
    EXPECT_EQ(changes.size(), 1u);

    std::vector<unsigned char> answer(300);
    ControlResult deleted = points(IOCTL_MOUNTMGR_DELETE_POINTS, u"\\DosDevices\\E:", answer);
    ASSERT_EQ(deleted.status, STATUS_SUCCESS);
    // points() never resizes answer, so list stays valid and shows whatever reply was written
    // last. The checks after the later query read through this same pointer.
    auto *list = reinterpret_cast<const MOUNTMGR_MOUNT_POINTS *>(answer.data());
    EXPECT_EQ(deleted.information, list->Size);
    ASSERT_EQ(list->NumberOfMountPoints, 1u);
    const MOUNTMGR_MOUNT_POINT &point = list->MountPoints[0];
    // Offsets count from the start of the whole answer, not from the point that holds them.
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t *>(answer.data() + point.SymbolicLinkNameOffset),
                             point.SymbolicLinkNameLength / 2),
              u"\\DosDevices\\E:");
    EXPECT_EQ(std::vector<unsigned char>(answer.data() + point.UniqueIdOffset,
                                         answer.data() + point.UniqueIdOffset + point.UniqueIdLength),
              std::vector<unsigned char>(std::begin(volume_id), std::end(volume_id)));
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t *>(answer.data() + point.DeviceNameOffset),
                             point.DeviceNameLength / 2),
              volume_name);
    EXPECT_EQ(changes.back(), std::make_pair(u'E', DriveChange::removed));
    EXPECT_FALSE(Kernel::current().names().lookup(u"\\??\\E:", true).ok());
    EXPECT_EQ(points(IOCTL_MOUNTMGR_DELETE_POINTS, u"\\DosDevices\\E:", answer).status, STATUS_OBJECT_NAME_NOT_FOUND);

    ASSERT_EQ(create_point(u"\\DosDevices\\G:", volume_name).status, STATUS_SUCCESS);
    ControlResult queried = points(IOCTL_MOUNTMGR_QUERY_POINTS, u"", answer);
    ASSERT_EQ(queried.status, STATUS_SUCCESS);
    EXPECT_EQ(list->NumberOfMountPoints, 1u);
    // Room for the fixed part with one point, but not for the strings that follow it.
    std::vector<unsigned char> short_answer(sizeof(MOUNTMGR_MOUNT_POINTS));
    ControlResult overflow = points(IOCTL_MOUNTMGR_QUERY_POINTS, u"", short_answer);
    EXPECT_EQ(overflow.status, STATUS_BUFFER_OVERFLOW);
    // Even a cut-off reply carries the full size, so a caller can allocate that much and ask
    // again.
    EXPECT_EQ(reinterpret_cast<const MOUNTMGR_MOUNT_POINTS *>(short_answer.data())->Size, list->Size);
}

// The database a machine kept from its last run outweighs what the volume suggests.
TEST_F(MountManager, AVolumeGetsBackTheLetterRememberedForIt)
{
    const std::vector<unsigned char> id(std::begin(volume_id), std::end(volume_id));
    // Has to come before the arrival. E is remembered for a different id and H for this volume's
    // own, so getting H shows that the id decides and not the suggested link.
    drivers::mountmgr::remember_letters({{u'E', {'o', 't', 'h', 'e', 'r'}}, {u'H', id}});
    ASSERT_EQ(arrive(volume_name).status, STATUS_SUCCESS);
    EXPECT_EQ(changes, (decltype(changes){{u'H', DriveChange::arrived}}));
    EXPECT_TRUE(Kernel::current().names().lookup(u"\\??\\H:", true).ok());
}

TEST_F(MountManager, MalformedRequestsAreRefusedWithoutTouchingTheNamespace)
{
    struct Case {
        const char *what;
        ULONG code;
        std::vector<unsigned char> input;
        ULONG output_length;
        NTSTATUS expected;
    };
    auto bytes = [](std::initializer_list<int> values) {
        std::vector<unsigned char> out;
        for (int v : values)
            out.push_back(static_cast<unsigned char>(v));
        return out;
    };
    // Lengths are little-endian byte pairs. {40, 0, '\\', 0} claims 40 bytes when 2 follow, and
    // {1, 0, ...} would split a UTF-16 character. {4, 0, '\\', 0, 'X', 0} is well formed and names
    // \X, so it gets as far as the lookup and fails there. The point {8, 0, 28, 0, 36, 0, 2, 0}
    // puts the link at 8 to 36 and the device name at 36 to 38, while the input ends at 8.
    const Case cases[] = {
        {"an arrival with no length", IOCTL_MOUNTMGR_VOLUME_ARRIVAL_NOTIFICATION, {}, 0, STATUS_INVALID_PARAMETER},
        {"a name longer than the input", IOCTL_MOUNTMGR_VOLUME_ARRIVAL_NOTIFICATION, bytes({40, 0, '\\', 0}), 0,
         STATUS_INVALID_PARAMETER},
        {"a name of odd length", IOCTL_MOUNTMGR_VOLUME_ARRIVAL_NOTIFICATION, bytes({1, 0, '\\', 0}), 0,
         STATUS_INVALID_PARAMETER},
        {"an empty name", IOCTL_MOUNTMGR_VOLUME_ARRIVAL_NOTIFICATION, bytes({0, 0, 0, 0}), 0, STATUS_INVALID_PARAMETER},
        {"a device that is not there", IOCTL_MOUNTMGR_VOLUME_ARRIVAL_NOTIFICATION, bytes({4, 0, '\\', 0, 'X', 0}), 0,
         STATUS_OBJECT_NAME_NOT_FOUND},
        {"a point shorter than its head", IOCTL_MOUNTMGR_CREATE_POINT, bytes({8, 0, 4}), 0, STATUS_INVALID_PARAMETER},
        {"a point's names past the input", IOCTL_MOUNTMGR_CREATE_POINT, bytes({8, 0, 28, 0, 36, 0, 2, 0}), 0,
         STATUS_INVALID_PARAMETER},
        {"a deletion without criteria room", IOCTL_MOUNTMGR_DELETE_POINTS, bytes({0, 0, 0, 0}), 300,
         STATUS_INVALID_PARAMETER},
        {"a query with no room for the answer's head", IOCTL_MOUNTMGR_QUERY_POINTS,
         std::vector<unsigned char>(sizeof(MOUNTMGR_MOUNT_POINT)), 8, STATUS_INVALID_PARAMETER},
        {"an unknown code", CTL_CODE(MOUNTMGRCONTROLTYPE, 60, METHOD_BUFFERED, FILE_ANY_ACCESS), {}, 0,
         STATUS_INVALID_DEVICE_REQUEST},
    };
    // The cases share one kernel and one handle, so a refused request must leave the manager able
    // to judge the next one.
    for (const Case &c : cases) {
        std::vector<unsigned char> output(c.output_length);
        EXPECT_EQ(control(manager.handle.get(), c.code, c.input.data(), ULONG(c.input.size()), output.data(),
                          c.output_length)
                      .status,
                  c.expected)
            << c.what;
    }
    // Sizes and offsets are right here, so what gets refused is the form of the link name itself.
    EXPECT_EQ(create_point(u"\\??\\Volume{not-a-letter}", volume_name).status, STATUS_INVALID_PARAMETER);
    EXPECT_TRUE(changes.empty());
}

} // namespace
} // namespace nt::test
