/*
 * Asks a volume's device for its identity through mount device control codes, and converts between
 * drive letters and their link names. query_volume opens the device and sends each question
 * through query_sized, which copes with answers of unknown length; text_of then turns name bytes
 * into characters, and letter_of_link reduces a suggested link to its letter. The unique id and
 * the name are required, so a failure of either ends the query, while a failed suggestion is
 * passed over.
 */
#include "nt/drivers/mountmgr/VolumeQueries.h"

#include "nt/drivers/SendControl.h"
#include "nt/rtl/Upcase.h"

#include <mountdev.h>

#include <array>
#include <cstring>

namespace nt::drivers::mountmgr {
namespace {

// link_of_letter builds its links with the first entry, so the order matters.
constexpr std::array<std::u16string_view, 3> drive_link_prefixes{u"\\DosDevices\\", u"\\??\\", u"\\GLOBAL??\\"};

// The answers are a head holding a USHORT length at length_offset, then that many bytes.
Result<std::vector<unsigned char>> query_sized(const OpenDevice &volume, ULONG code, ULONG head_size,
                                               std::size_t length_offset)
{
    std::vector<unsigned char> answer(head_size);
    ULONG_PTR information = 0;
    NTSTATUS status =
        send_control(volume.device(), volume.file(), code, nullptr, 0, answer.data(), head_size, &information);
    // The head has room for the length even when the data does not fit, and information shows
    // whether the device wrote that far. With the length at offset 0 and a 12-byte id, the second
    // request gets 0 + 2 + 12 = 14 bytes.
    if (status == STATUS_BUFFER_OVERFLOW && information >= length_offset + sizeof(USHORT)) {
        USHORT length = 0;
        std::memcpy(&length, answer.data() + length_offset, sizeof length);
        auto full = static_cast<ULONG>(length_offset + sizeof(USHORT) + length);
        answer.assign(full, 0);
        status = send_control(volume.device(), volume.file(), code, nullptr, 0, answer.data(), full, &information);
    }
    if (!NT_SUCCESS(status))
        return fail(status);
    USHORT length = 0;
    std::memcpy(&length, answer.data() + length_offset, sizeof length);
    // The length was read afresh, as the second answer may differ from the first. It must fit both
    // the buffer and the bytes the device reported, or the copy below would take in bytes that are
    // not part of the answer.
    if (length_offset + sizeof(USHORT) + length > answer.size() || information < length_offset + sizeof(USHORT) + length)
        return fail(STATUS_INVALID_DEVICE_STATE);
    return std::vector<unsigned char>(answer.begin() + static_cast<std::ptrdiff_t>(length_offset + sizeof(USHORT)),
                                      answer.begin() +
                                          static_cast<std::ptrdiff_t>(length_offset + sizeof(USHORT) + length));
}

// An odd last byte is dropped: 7 bytes give 3 characters.
std::u16string text_of(const std::vector<unsigned char> &bytes)
{
    std::u16string text(bytes.size() / sizeof(char16_t), u'\0');
    std::memcpy(text.data(), bytes.data(), text.size() * sizeof(char16_t));
    return text;
}

} // namespace

std::optional<char16_t> letter_of_link(std::u16string_view link)
{
    for (std::u16string_view prefix : drive_link_prefixes) {
        if (link.size() != prefix.size() + 2 || !rtl::equal_ignoring_case(link.substr(0, prefix.size()), prefix))
            continue;
        char16_t letter = rtl::upcase(link[prefix.size()]);
        if (letter >= u'A' && letter <= u'Z' && link[prefix.size() + 1] == u':')
            return letter;
    }
    return std::nullopt;
}

std::u16string link_of_letter(char16_t letter)
{
    // The letter is used as given, neither raised to upper case nor checked.
    return std::u16string(drive_link_prefixes[0]) + letter + u':';
}

Result<VolumeIdentity> query_volume(std::u16string_view device_name)
{
    auto volume = OpenDevice::open(device_name);
    if (!volume)
        return fail(volume.error());
    auto unique_id = query_sized(*volume, IOCTL_MOUNTDEV_QUERY_UNIQUE_ID, sizeof(MOUNTDEV_UNIQUE_ID),
                                 offsetof(MOUNTDEV_UNIQUE_ID, UniqueIdLength));
    if (!unique_id)
        return fail(unique_id.error());
    if (unique_id->empty())
        return fail(STATUS_INVALID_DEVICE_STATE);
    auto name = query_sized(*volume, IOCTL_MOUNTDEV_QUERY_DEVICE_NAME, sizeof(MOUNTDEV_NAME),
                            offsetof(MOUNTDEV_NAME, NameLength));
    if (!name)
        return fail(name.error());
    VolumeIdentity identity{std::move(*unique_id), text_of(*name), std::nullopt};
    if (identity.device_name.empty())
        return fail(STATUS_INVALID_DEVICE_STATE);
    auto suggested = query_sized(*volume, IOCTL_MOUNTDEV_QUERY_SUGGESTED_LINK_NAME,
                                 sizeof(MOUNTDEV_SUGGESTED_LINK_NAME),
                                 offsetof(MOUNTDEV_SUGGESTED_LINK_NAME, NameLength));
    if (suggested)
        identity.suggested = letter_of_link(text_of(*suggested));
    return identity;
}

} // namespace nt::drivers::mountmgr
