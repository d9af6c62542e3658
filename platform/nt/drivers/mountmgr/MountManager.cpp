/*
 * Gives drive letters to volumes and answers requests to create, query and delete them. An
 * arriving volume is named by its device; query_volume turns the name into an identity with no
 * lock held, and then a letter is chosen, linked and recorded under the manager's lock. Changes
 * are gathered in a list and announced after the lock is released, since listeners may call into
 * the kernel. Removing a volume keeps its letters in the remembered map, so that it can get one
 * back when it returns, while deleting a point forgets the letter. DriverEntry must succeed before
 * requests are served.
 */
#include "nt/drivers/mountmgr/MountManager.h"

#include "nt/BuiltInDrivers.h"
#include "nt/Kernel.h"
#include "nt/drivers/mountmgr/DriveNotification.h"
#include "nt/drivers/mountmgr/VolumeQueries.h"
#include "nt/rtl/Upcase.h"

#include <mountmgr.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

namespace nt::drivers::mountmgr {
namespace {

constexpr std::u16string_view floppy_prefix = u"\\Device\\Floppy";
constexpr char16_t first_floppy_letter = u'A';
constexpr char16_t last_floppy_letter = u'B';
constexpr char16_t first_disk_letter = u'C'; // C: is the system drive, so plugged disks start at D: in practice
constexpr char16_t last_letter = u'Z';

using UniqueId = std::vector<unsigned char>;

// A volume may have no letters, because none was free or its points were deleted. It stays listed,
// so create_point can find it without querying the device.
struct Volume {
    std::u16string device_name;
    UniqueId unique_id;
    std::vector<char16_t> letters;
};

// A copy of one letter of one volume, which stays good while take_letter changes the volume's own
// list during a deletion.
struct Point {
    char16_t letter;
    std::u16string device_name;
    UniqueId unique_id;
};

struct Change {
    char16_t letter;
    DriveChange change;
};

// The volumes it knows, and the database of letters: which volume, by unique id, each letter was
// last given to, whether or not the volume is here now. A letter names one volume; the volumes of
// one removable disk share its id, and so its letters.
// Lock order: this lock before the object namespace's; no driver is called while it is held.
struct Manager {
    std::mutex lock;
    std::vector<Volume> volumes;
    std::map<char16_t, UniqueId> remembered;
};

// Empty until DriverEntry has succeeded and again after unload; remember_letters and
// volume_removed do nothing then.
std::optional<Manager> manager;

NTSTATUS complete(PIRP irp, NTSTATUS status, ULONG_PTR information = 0)
{
    irp->IoStatus.Status = status;
    irp->IoStatus.Information = information;
    IoCompleteRequest(irp, IO_NO_INCREMENT);
    return status;
}

// Call it without the manager's lock: a listener that came back to the mount manager in the same
// thread would wait for that lock forever.
void announce(const std::vector<Change> &changes)
{
    for (const Change &change : changes)
        notify_drive_change(change.letter, change.change);
}

// The lock must be held, and the pointer is good until the list of volumes next changes.
Volume *find_volume(std::u16string_view device_name)
{
    for (Volume &volume : manager->volumes)
        if (rtl::equal_ignoring_case(volume.device_name, device_name))
            return &volume;
    return nullptr;
}

// A device name that is already known keeps its entry and its letters and takes the id just
// reported. Adding a new entry may move the others, so a Volume pointer from before this call must
// not be used after it.
Volume &known_volume(const VolumeIdentity &identity)
{
    if (Volume *volume = find_volume(identity.device_name)) {
        volume->unique_id = identity.unique_id;
        return *volume;
    }
    manager->volumes.push_back({identity.device_name, identity.unique_id, {}});
    return manager->volumes.back();
}

bool letter_taken(char16_t letter)
{
    for (const Volume &volume : manager->volumes)
        if (std::find(volume.letters.begin(), volume.letters.end(), letter) != volume.letters.end())
            return true;
    // Links made by others count too, such as those of attached host folders, which are in the
    // namespace but not in the list of volumes.
    return Kernel::current().names().lookup(link_of_letter(letter), true).ok();
}

std::optional<char16_t> free_remembered_letter(const UniqueId &unique_id)
{
    // The map is ordered by letter: with D: and F: both remembered for one id, D: is tried first,
    // and F: when D: is in use.
    for (const auto &[letter, id] : manager->remembered)
        if (id == unique_id && !letter_taken(letter))
            return letter;
    return std::nullopt;
}

// Tries a letter the volume had before, then the suggested one, then the first free letter of its
// range.
std::optional<char16_t> free_letter(const Volume &volume, std::optional<char16_t> suggested)
{
    if (auto remembered = free_remembered_letter(volume.unique_id))
        return remembered;
    if (suggested && !letter_taken(*suggested))
        return suggested;
    // \Device\Floppy0 matches and looks at A: and B:, while a bare \Device\Floppy does not, as
    // something has to follow the prefix. With both floppy letters in use the result is none, not
    // C:.
    bool floppy = volume.device_name.size() > floppy_prefix.size() &&
                  rtl::equal_ignoring_case(std::u16string_view(volume.device_name).substr(0, floppy_prefix.size()),
                                           floppy_prefix);
    char16_t first = floppy ? first_floppy_letter : first_disk_letter;
    char16_t last = floppy ? last_floppy_letter : last_letter;
    for (char16_t letter = first; letter <= last; ++letter)
        if (!letter_taken(letter))
            return letter;
    return std::nullopt;
}

// The link is made first, so a failure leaves both the volume and the database as they were.
// Recording the letter replaces the id it was remembered for until now.
Result<void> give_letter(Volume &volume, char16_t letter)
{
    auto linked = Kernel::current().names().create_link(link_of_letter(letter), volume.device_name);
    if (!linked)
        return linked;
    volume.letters.push_back(letter);
    manager->remembered[letter] = volume.unique_id;
    return {};
}

// The remembered id is left alone: volume_removed relies on that, and mount_points erases it
// separately.
void take_letter(Volume &volume, char16_t letter)
{
    std::u16string link = link_of_letter(letter);
    UNICODE_STRING name{static_cast<USHORT>(link.size() * sizeof(WCHAR)),
                        static_cast<USHORT>(link.size() * sizeof(WCHAR)), link.data()};
    (void)IoDeleteSymbolicLink(&name);
    std::erase(volume.letters, letter);
}

// A counted name or id inside a request's input; nothing when it reaches past the input.
std::optional<std::u16string> name_in(const unsigned char *input, ULONG input_length, ULONG offset, USHORT length)
{
    // The sum is made in 64 bits: in 32 bits an offset of 0xFFFFFFF0 and a length of 0x20 would
    // wrap to 0x10 and pass. An odd length is refused because it would cut a character in half.
    if (length % sizeof(WCHAR) || static_cast<ULONGLONG>(offset) + length > input_length)
        return std::nullopt;
    std::u16string name(length / sizeof(WCHAR), u'\0');
    // Copied as bytes, since an offset chosen by the caller need not be aligned for a character.
    std::memcpy(name.data(), input + offset, length);
    return name;
}

std::optional<UniqueId> bytes_in(const unsigned char *input, ULONG input_length, ULONG offset, USHORT length)
{
    if (static_cast<ULONGLONG>(offset) + length > input_length)
        return std::nullopt;
    return UniqueId(input + offset, input + offset + length);
}

NTSTATUS volume_arrival(PIRP irp, const unsigned char *input, ULONG input_length)
{
    USHORT length = 0;
    // Just the length field is needed so far; name_in checks the rest. \Device\Floppy0 has 15
    // characters, so 30 bytes, and with the 2 bytes of the length in front it needs an input of
    // 32.
    if (input_length < sizeof length)
        return complete(irp, STATUS_INVALID_PARAMETER);
    std::memcpy(&length, input, sizeof length);
    auto name = name_in(input, input_length, offsetof(MOUNTMGR_TARGET_NAME, DeviceName), length);
    if (!name || name->empty())
        return complete(irp, STATUS_INVALID_PARAMETER);
    // Asked before the lock is taken, because no driver may be called while it is held.
    auto identity = query_volume(*name);
    if (!identity)
        return complete(irp, identity.error());
    std::vector<Change> changes;
    {
        std::lock_guard guard(manager->lock);
        Volume &volume = known_volume(*identity);
        // A repeated arrival changes nothing once the volume has a letter. Finding no free letter,
        // or failing to make the link, is no error either: the volume stays known without one and
        // the request succeeds.
        if (volume.letters.empty())
            if (auto letter = free_letter(volume, identity->suggested); letter && give_letter(volume, *letter))
                changes.push_back({*letter, DriveChange::arrived});
    }
    announce(changes);
    return complete(irp, STATUS_SUCCESS);
}

NTSTATUS create_point(PIRP irp, const unsigned char *input, ULONG input_length)
{
    MOUNTMGR_CREATE_POINT_INPUT point{};
    if (input_length < sizeof point)
        return complete(irp, STATUS_INVALID_PARAMETER);
    std::memcpy(&point, input, sizeof point);
    auto link = name_in(input, input_length, point.SymbolicLinkNameOffset, point.SymbolicLinkNameLength);
    auto device = name_in(input, input_length, point.DeviceNameOffset, point.DeviceNameLength);
    if (!link || !device || device->empty())
        return complete(irp, STATUS_INVALID_PARAMETER);
    auto letter = letter_of_link(*link);
    if (!letter)
        return complete(irp, STATUS_INVALID_PARAMETER);
    std::optional<VolumeIdentity> identity;
    {
        // The identity is copied out, because the pointer cannot be kept once the lock is
        // released. The list may change before the lock is taken again, so known_volume looks the
        // name up afresh below.
        std::lock_guard guard(manager->lock);
        if (Volume *volume = find_volume(*device))
            identity = VolumeIdentity{volume->unique_id, volume->device_name, std::nullopt};
    }
    if (!identity) {
        auto queried = query_volume(*device);
        if (!queried)
            return complete(irp, queried.error());
        identity = std::move(*queried);
    }
    {
        std::lock_guard guard(manager->lock);
        Volume &volume = known_volume(*identity);
        // Has to come before letter_taken, which would find the volume's own letter and report a
        // collision. Nothing is announced, as nothing changed.
        if (std::find(volume.letters.begin(), volume.letters.end(), *letter) != volume.letters.end())
            return complete(irp, STATUS_SUCCESS);
        if (letter_taken(*letter))
            return complete(irp, STATUS_OBJECT_NAME_COLLISION);
        if (auto given = give_letter(volume, *letter); !given)
            return complete(irp, given.error());
    }
    announce({{*letter, DriveChange::arrived}});
    return complete(irp, STATUS_SUCCESS);
}

// Each criterion that is set narrows the choice further; they are combined, not alternatives.
struct Criteria {
    std::optional<char16_t> letter;
    bool by_link = false; // a link was named; one that is no drive letter chooses nothing
    std::optional<UniqueId> unique_id;
    std::optional<std::u16string> device_name;
};

Result<Criteria> criteria_in(const unsigned char *input, ULONG input_length)
{
    MOUNTMGR_MOUNT_POINT point{};
    if (input_length < sizeof point)
        return fail(STATUS_INVALID_PARAMETER);
    std::memcpy(&point, input, sizeof point);
    Criteria criteria;
    // A zero length means the caller did not give this criterion. With all three lengths zero, the
    // points of all volumes are chosen.
    if (point.SymbolicLinkNameLength) {
        auto link = name_in(input, input_length, point.SymbolicLinkNameOffset, point.SymbolicLinkNameLength);
        if (!link)
            return fail(STATUS_INVALID_PARAMETER);
        criteria.by_link = true;
        criteria.letter = letter_of_link(*link);
    }
    if (point.UniqueIdLength) {
        criteria.unique_id = bytes_in(input, input_length, point.UniqueIdOffset, point.UniqueIdLength);
        if (!criteria.unique_id)
            return fail(STATUS_INVALID_PARAMETER);
    }
    if (point.DeviceNameLength) {
        criteria.device_name = name_in(input, input_length, point.DeviceNameOffset, point.DeviceNameLength);
        if (!criteria.device_name)
            return fail(STATUS_INVALID_PARAMETER);
    }
    return criteria;
}

// The lock must be held. A volume without letters adds nothing, so asking for it by id or device
// name finds no points.
std::vector<Point> points_matching(const Criteria &criteria)
{
    std::vector<Point> points;
    for (const Volume &volume : manager->volumes) {
        if (criteria.unique_id && *criteria.unique_id != volume.unique_id)
            continue;
        if (criteria.device_name && !rtl::equal_ignoring_case(*criteria.device_name, volume.device_name))
            continue;
        for (char16_t letter : volume.letters)
            if (!criteria.by_link || criteria.letter == letter)
                points.push_back({letter, volume.device_name, volume.unique_id});
    }
    return points;
}

// MOUNTMGR_MOUNT_POINTS with the names and ids after the array.
std::vector<unsigned char> answer_for(const std::vector<Point> &points)
{
    // The header and records come first and the strings are appended behind them. With two points,
    // an 8-byte header and 24-byte records, head is 56: a first link of 28 bytes goes to 56, its
    // id to 84, and if that id has 12 bytes the device name goes to 96.
    std::size_t head = offsetof(MOUNTMGR_MOUNT_POINTS, MountPoints) + points.size() * sizeof(MOUNTMGR_MOUNT_POINT);
    std::vector<unsigned char> answer(std::max(head, sizeof(MOUNTMGR_MOUNT_POINTS)));
    auto append = [&answer](const void *data, std::size_t bytes) {
        auto offset = static_cast<ULONG>(answer.size());
        auto *from = static_cast<const unsigned char *>(data);
        answer.insert(answer.end(), from, from + bytes);
        return offset;
    };
    // Kept apart until the end, because append may move the answer's storage and would leave a
    // pointer to a record inside it dangling.
    std::vector<MOUNTMGR_MOUNT_POINT> records;
    for (const Point &point : points) {
        std::u16string link = link_of_letter(point.letter);
        MOUNTMGR_MOUNT_POINT record{};
        record.SymbolicLinkNameLength = static_cast<USHORT>(link.size() * sizeof(WCHAR));
        record.SymbolicLinkNameOffset = append(link.data(), record.SymbolicLinkNameLength);
        record.UniqueIdLength = static_cast<USHORT>(point.unique_id.size());
        record.UniqueIdOffset = append(point.unique_id.data(), record.UniqueIdLength);
        record.DeviceNameLength = static_cast<USHORT>(point.device_name.size() * sizeof(WCHAR));
        record.DeviceNameOffset = append(point.device_name.data(), record.DeviceNameLength);
        records.push_back(record);
    }
    // Counts the strings as well as the records, so it is the full room a caller has to provide.
    auto size = static_cast<ULONG>(answer.size());
    auto count = static_cast<ULONG>(points.size());
    std::memcpy(answer.data() + offsetof(MOUNTMGR_MOUNT_POINTS, Size), &size, sizeof size);
    std::memcpy(answer.data() + offsetof(MOUNTMGR_MOUNT_POINTS, NumberOfMountPoints), &count, sizeof count);
    if (!records.empty())
        std::memcpy(answer.data() + offsetof(MOUNTMGR_MOUNT_POINTS, MountPoints), records.data(),
                    records.size() * sizeof(MOUNTMGR_MOUNT_POINT));
    return answer;
}

// Query and delete answer alike; a deletion happens only when its answer fits, so that a caller
// told to ask again with more room finds the points still there.
NTSTATUS mount_points(PIRP irp, unsigned char *buffer, ULONG input_length, ULONG output_length, bool remove)
{
    // Request and answer share one buffer, so the criteria are copied out of it before anything is
    // written there.
    auto criteria = criteria_in(buffer, input_length);
    if (!criteria)
        return complete(irp, criteria.error());
    // Also makes sure that the header returned on overflow fits.
    if (output_length < sizeof(MOUNTMGR_MOUNT_POINTS))
        return complete(irp, STATUS_INVALID_PARAMETER);
    std::vector<Change> changes;
    std::vector<unsigned char> answer;
    {
        std::lock_guard guard(manager->lock);
        std::vector<Point> points = points_matching(*criteria);
        if (points.empty())
            return complete(irp, STATUS_OBJECT_NAME_NOT_FOUND);
        answer = answer_for(points);
        if (answer.size() > output_length) {
            // Just the header goes back, with the size needed and the number of points.
            // STATUS_BUFFER_OVERFLOW is a warning and not an error, so the I/O manager still
            // copies these bytes to the caller.
            std::memcpy(buffer, answer.data(), offsetof(MOUNTMGR_MOUNT_POINTS, MountPoints));
            return complete(irp, STATUS_BUFFER_OVERFLOW, offsetof(MOUNTMGR_MOUNT_POINTS, MountPoints));
        }
        if (remove)
            for (const Point &point : points) {
                // Cannot be null: the points were gathered under this same hold of the lock, and
                // take_letter removes letters, not volumes.
                Volume *volume = find_volume(point.device_name);
                take_letter(*volume, point.letter);
                // Forgotten as well, or the volume's next arrival would claim the deleted letter
                // again through free_remembered_letter.
                manager->remembered.erase(point.letter);
                changes.push_back({point.letter, DriveChange::removed});
            }
    }
    std::memcpy(buffer, answer.data(), answer.size());
    announce(changes);
    return complete(irp, STATUS_SUCCESS, answer.size());
}

NTSTATUS device_control(PIRP irp)
{
    PIO_STACK_LOCATION stack = IoGetCurrentIrpStackLocation(irp);
    auto *buffer = static_cast<unsigned char *>(irp->AssociatedIrp.SystemBuffer);
    // Without a buffer both lengths count as zero, and the first size check of each handler
    // refuses the request before it reads anything.
    ULONG input_length = buffer ? stack->Parameters.DeviceIoControl.InputBufferLength : 0;
    ULONG output_length = buffer ? stack->Parameters.DeviceIoControl.OutputBufferLength : 0;
    switch (stack->Parameters.DeviceIoControl.IoControlCode) {
    case IOCTL_MOUNTMGR_VOLUME_ARRIVAL_NOTIFICATION:
        return volume_arrival(irp, buffer, input_length);
    case IOCTL_MOUNTMGR_CREATE_POINT:
        return create_point(irp, buffer, input_length);
    case IOCTL_MOUNTMGR_DELETE_POINTS:
        return mount_points(irp, buffer, input_length, output_length, true);
    case IOCTL_MOUNTMGR_QUERY_POINTS:
        return mount_points(irp, buffer, input_length, output_length, false);
    default:
        return complete(irp, STATUS_INVALID_DEVICE_REQUEST);
    }
}

NTSTATUS dispatch(PDEVICE_OBJECT, PIRP irp)
{
    switch (IoGetCurrentIrpStackLocation(irp)->MajorFunction) {
    // An open of this device carries no state, so there is nothing to set up or release.
    case IRP_MJ_CREATE:
    case IRP_MJ_CLEANUP:
    case IRP_MJ_CLOSE:
        return complete(irp, STATUS_SUCCESS);
    case IRP_MJ_DEVICE_CONTROL:
        return device_control(irp);
    default:
        return complete(irp, STATUS_INVALID_DEVICE_REQUEST);
    }
}

void unload(PDRIVER_OBJECT driver)
{
    // DriverEntry makes a single device, so the head of the driver's device list is all there is
    // to delete.
    IoDeleteDevice(driver->DeviceObject);
    manager.reset();
}

} // namespace

NTSTATUS DriverEntry(PDRIVER_OBJECT driver, PUNICODE_STRING)
{
    for (UCHAR major : {IRP_MJ_CREATE, IRP_MJ_CLEANUP, IRP_MJ_CLOSE, IRP_MJ_DEVICE_CONTROL})
        driver->MajorFunction[major] = dispatch;
    driver->DriverUnload = unload;
    UNICODE_STRING name;
    RtlInitUnicodeString(&name, MOUNTMGR_DEVICE_NAME);
    PDEVICE_OBJECT device = nullptr;
    NTSTATUS status = IoCreateDevice(driver, 0, &name, FILE_DEVICE_UNKNOWN, 0, FALSE, &device);
    if (!NT_SUCCESS(status))
        return status;
    device->Flags |= DO_BUFFERED_IO;
    device->Flags &= ~DO_DEVICE_INITIALIZING;
    // Made last, after the one step that can fail, so a failed start leaves no manager behind.
    manager.emplace();
    return STATUS_SUCCESS;
}

// Meant to run before the volumes arrive: a volume that already has a letter is not moved by what
// is remembered later. An entry replaces the id its letter had before.
void remember_letters(const std::vector<RememberedLetter> &letters)
{
    if (!manager)
        return;
    std::lock_guard guard(manager->lock);
    // A lower-case letter lies outside A to Z and is skipped. An empty id is skipped too, as it
    // would match a volume whose own id is empty.
    for (const RememberedLetter &remembered : letters)
        if (remembered.letter >= first_floppy_letter && remembered.letter <= last_letter && !remembered.unique_id.empty())
            manager->remembered[remembered.letter] = remembered.unique_id;
}

void volume_removed(std::u16string_view device_name)
{
    std::vector<Change> changes;
    {
        if (!manager)
            return;
        std::lock_guard guard(manager->lock);
        Volume *volume = find_volume(device_name);
        if (!volume)
            return;
        // Goes over a copy because take_letter erases from the volume's own list.
        for (char16_t letter : std::vector<char16_t>(volume->letters)) {
            take_letter(*volume, letter);
            changes.push_back({letter, DriveChange::removed});
        }
        std::erase_if(manager->volumes, [volume](const Volume &v) { return &v == volume; });
    }
    announce(changes);
}

namespace {

const BuiltInDriverRegistration registration{{u"\\Driver\\MountMgr", DriverEntry, StartStage::mount_manager}};

} // namespace

} // namespace nt::drivers::mountmgr
