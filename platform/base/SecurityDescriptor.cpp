#include "base/SecurityDescriptor.h"

#include <algorithm>
#include <cstring>

namespace platform::security {
namespace {

constexpr std::size_t sid_header_length = offsetof(SID, SubAuthority);
constexpr BYTE lowest_acl_revision = ACL_REVISION;
constexpr BYTE highest_acl_revision = ACL_REVISION_DS;
constexpr std::size_t ace_sid_offset = offsetof(ACCESS_ALLOWED_ACE, SidStart);

template <class Record>
Record record_at(const void *at)
{
    Record record;
    std::memcpy(&record, at, sizeof record);
    return record;
}

// Allowed, denied and audit entries carry a mask and then an identifier, which must fit.
bool carries_sid(BYTE type)
{
    return type == ACCESS_ALLOWED_ACE_TYPE || type == ACCESS_DENIED_ACE_TYPE || type == SYSTEM_AUDIT_ACE_TYPE;
}

bool well_formed_ace(const std::byte *ace, std::size_t room)
{
    if (room < sizeof(ACE_HEADER))
        return false;
    auto header = record_at<ACE_HEADER>(ace);
    if (header.AceSize < sizeof(ACE_HEADER) || header.AceSize > room || header.AceSize % sizeof(DWORD) != 0)
        return false;
    if (!carries_sid(header.AceType))
        return true;
    return header.AceSize > ace_sid_offset &&
           sid_length(ace + ace_sid_offset, header.AceSize - ace_sid_offset).has_value();
}

// A part at `offset` of a self-relative descriptor, checked with its own length rule.
template <class Length>
std::optional<Bytes> part_at(std::span<const std::byte> descriptor, DWORD offset, Length length_of)
{
    if (offset < sizeof(SECURITY_DESCRIPTOR_RELATIVE) || offset >= descriptor.size())
        return std::nullopt;
    auto length = length_of(descriptor.data() + offset, descriptor.size() - offset);
    if (!length)
        return std::nullopt;
    return Bytes(descriptor.begin() + offset, descriptor.begin() + static_cast<std::ptrdiff_t>(offset + *length));
}

DWORD append_part(Bytes &descriptor, const Bytes &part)
{
    if (part.empty())
        return 0;
    auto offset = static_cast<DWORD>(descriptor.size());
    descriptor.insert(descriptor.end(), part.begin(), part.end());
    return offset;
}

struct PartRule {
    SECURITY_INFORMATION information;
    Bytes DescriptorParts::*part;
    SECURITY_DESCRIPTOR_CONTROL control;
};
constexpr PartRule part_rules[] = {
    {OWNER_SECURITY_INFORMATION, &DescriptorParts::owner, SE_OWNER_DEFAULTED},
    {GROUP_SECURITY_INFORMATION, &DescriptorParts::group, SE_GROUP_DEFAULTED},
    {DACL_SECURITY_INFORMATION, &DescriptorParts::dacl, SE_DACL_PRESENT | SE_DACL_DEFAULTED},
    {SACL_SECURITY_INFORMATION, &DescriptorParts::sacl, SE_SACL_PRESENT | SE_SACL_DEFAULTED},
};

} // namespace

std::optional<std::size_t> sid_length(const void *sid, std::size_t room)
{
    if (!sid || room < sid_header_length)
        return std::nullopt;
    auto header = static_cast<const BYTE *>(sid);
    BYTE revision = header[offsetof(SID, Revision)];
    BYTE count = header[offsetof(SID, SubAuthorityCount)];
    std::size_t length = sid_header_length + count * sizeof(DWORD);
    if (revision != SID_REVISION || count > SID_MAX_SUB_AUTHORITIES || length > room)
        return std::nullopt;
    return length;
}

std::optional<std::size_t> acl_length(const void *acl, std::size_t room)
{
    if (!acl || room < sizeof(ACL))
        return std::nullopt;
    auto header = record_at<ACL>(acl);
    if (header.AclRevision < lowest_acl_revision || header.AclRevision > highest_acl_revision ||
        header.AclSize < sizeof(ACL) || header.AclSize > room || header.AclSize % sizeof(DWORD) != 0)
        return std::nullopt;
    auto bytes = static_cast<const std::byte *>(acl);
    std::size_t at = sizeof(ACL);
    for (WORD i = 0; i < header.AceCount; ++i) {
        if (!well_formed_ace(bytes + at, header.AclSize - at))
            return std::nullopt;
        at += record_at<ACE_HEADER>(bytes + at).AceSize;
    }
    return header.AclSize;
}

std::optional<DescriptorParts> read_self_relative(std::span<const std::byte> descriptor)
{
    if (descriptor.size() < sizeof(SECURITY_DESCRIPTOR_RELATIVE))
        return std::nullopt;
    auto header = record_at<SECURITY_DESCRIPTOR_RELATIVE>(descriptor.data());
    if (header.Revision != SECURITY_DESCRIPTOR_REVISION || !(header.Control & SE_SELF_RELATIVE))
        return std::nullopt;
    DescriptorParts parts;
    parts.control = header.Control & ~SE_SELF_RELATIVE;
    struct Field {
        DWORD offset;
        Bytes DescriptorParts::*part;
        bool is_acl;
        bool wanted;
    };
    const Field fields[] = {
        {header.Owner, &DescriptorParts::owner, false, true},
        {header.Group, &DescriptorParts::group, false, true},
        {header.Sacl, &DescriptorParts::sacl, true, (header.Control & SE_SACL_PRESENT) != 0},
        {header.Dacl, &DescriptorParts::dacl, true, (header.Control & SE_DACL_PRESENT) != 0},
    };
    for (const Field &field : fields) {
        if (!field.wanted || field.offset == 0)
            continue;
        auto part = field.is_acl ? part_at(descriptor, field.offset, acl_length)
                                 : part_at(descriptor, field.offset, sid_length);
        if (!part)
            return std::nullopt;
        parts.*field.part = std::move(*part);
    }
    return parts;
}

Bytes self_relative(const DescriptorParts &parts)
{
    Bytes descriptor(sizeof(SECURITY_DESCRIPTOR_RELATIVE));
    SECURITY_DESCRIPTOR_RELATIVE header{};
    header.Revision = SECURITY_DESCRIPTOR_REVISION;
    header.Control = static_cast<SECURITY_DESCRIPTOR_CONTROL>(parts.control | SE_SELF_RELATIVE);
    header.Owner = append_part(descriptor, parts.owner);
    header.Group = append_part(descriptor, parts.group);
    header.Sacl = append_part(descriptor, parts.sacl);
    header.Dacl = append_part(descriptor, parts.dacl);
    std::memcpy(descriptor.data(), &header, sizeof header);
    return descriptor;
}

std::size_t self_relative_extent(const void *descriptor)
{
    auto bytes = static_cast<const std::byte *>(descriptor);
    auto header = record_at<SECURITY_DESCRIPTOR_RELATIVE>(bytes);
    std::size_t end = sizeof header;
    auto reach = [&](DWORD offset, std::size_t length) { end = std::max<std::size_t>(end, offset + length); };
    for (DWORD offset : {header.Owner, header.Group})
        if (offset)
            reach(offset, sid_header_length + std::to_integer<std::size_t>(bytes[offset + offsetof(SID, SubAuthorityCount)]) * sizeof(DWORD));
    for (DWORD offset : {header.Sacl, header.Dacl})
        if (offset)
            reach(offset, record_at<ACL>(bytes + offset).AclSize);
    return end;
}

DescriptorParts chosen_parts(const DescriptorParts &parts, SECURITY_INFORMATION information)
{
    DescriptorParts chosen;
    for (const PartRule &rule : part_rules) {
        if (!(information & rule.information))
            continue;
        chosen.*rule.part = parts.*rule.part;
        chosen.control |= parts.control & rule.control;
    }
    return chosen;
}

void replace_parts(DescriptorParts &stored, const DescriptorParts &given, SECURITY_INFORMATION information)
{
    for (const PartRule &rule : part_rules) {
        if (!(information & rule.information))
            continue;
        stored.*rule.part = given.*rule.part;
        stored.control = static_cast<SECURITY_DESCRIPTOR_CONTROL>((stored.control & ~rule.control) |
                                                                  (given.control & rule.control));
    }
}

} // namespace platform::security
