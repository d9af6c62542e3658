// Security descriptors: the absolute form a caller builds, the self-relative form files keep.
#include "win32/advapi32/SecurityDescriptors.h"

#include <cstring>

using namespace win32::advapi32;
using platform::security::Bytes;

namespace {

// Room the header of a caller's self-relative descriptor is trusted to span, as Windows trusts it.
constexpr std::size_t trusted_descriptor_room = 0x10000;
// Limit handed to sid_length for an owner or group reached through a pointer, since nothing beside
// the SID says how much memory lies behind it. An ACL needs no such limit because its header
// carries AclSize.
constexpr std::size_t trusted_part_room = 0x10000;

// Needs a non-null descriptor, which callers check first. Revision, one reserved byte and Control
// open both forms, so the absolute structure's offset finds the flags in a self-relative
// descriptor too.
SECURITY_DESCRIPTOR_CONTROL control_of(PSECURITY_DESCRIPTOR descriptor)
{
    SECURITY_DESCRIPTOR_CONTROL control;
    // Copied out bytewise, so a self-relative descriptor at an unaligned address in a file buffer
    // can be read as well.
    std::memcpy(&control, static_cast<BYTE *>(descriptor) + offsetof(SECURITY_DESCRIPTOR, Control), sizeof control);
    return control;
}

bool self_relative(PSECURITY_DESCRIPTOR descriptor)
{
    return control_of(descriptor) & SE_SELF_RELATIVE;
}

// An absolute descriptor the caller may change; a self-relative one is changed by no call.
SECURITY_DESCRIPTOR *changeable(PSECURITY_DESCRIPTOR descriptor)
{
    auto *absolute = static_cast<SECURITY_DESCRIPTOR *>(descriptor);
    // The null test has to come first, as the other two read the descriptor. The setters store
    // pointers, and a self-relative descriptor has only 32-bit offsets where those would go.
    if (!absolute || absolute->Revision != SECURITY_DESCRIPTOR_REVISION || self_relative(descriptor)) {
        SetLastError(ERROR_INVALID_SECURITY_DESCR);
        return nullptr;
    }
    return absolute;
}

// Keeps three outcomes apart: a null SID is a part left out and gives empty bytes, a malformed one
// gives nullopt, and a good one gives a copy that no longer depends on the caller's memory.
std::optional<Bytes> sid_bytes(PSID sid)
{
    if (!sid)
        return Bytes{};
    auto length = platform::security::sid_length(sid, trusted_part_room);
    if (!length)
        return std::nullopt;
    auto *bytes = static_cast<const std::byte *>(sid);
    return Bytes(bytes, bytes + *length);
}

// Same three outcomes as sid_bytes. The ACL's header is read before anything is checked, so a
// non-null pointer must at least reach a readable AclSize; acl_length then decides how many bytes
// are copied.
std::optional<Bytes> acl_bytes(PACL acl)
{
    if (!acl)
        return Bytes{};
    auto length = platform::security::acl_length(acl, acl->AclSize);
    if (!length)
        return std::nullopt;
    auto *bytes = reinterpret_cast<const std::byte *>(acl);
    return Bytes(bytes, bytes + *length);
}

// Gathers the four parts an absolute descriptor points at. One malformed part fails the whole,
// while a missing part is merely empty.
std::optional<platform::security::DescriptorParts> absolute_parts(const SECURITY_DESCRIPTOR &descriptor)
{
    auto owner = sid_bytes(descriptor.Owner);
    auto group = sid_bytes(descriptor.Group);
    // The present bits decide whether the ACL pointers are looked at: with a bit clear, whatever
    // the field holds is never followed. With the bit set and a null pointer the part is empty
    // too, and only Control still tells the two cases apart.
    auto sacl = acl_bytes((descriptor.Control & SE_SACL_PRESENT) ? descriptor.Sacl : nullptr);
    auto dacl = acl_bytes((descriptor.Control & SE_DACL_PRESENT) ? descriptor.Dacl : nullptr);
    if (!owner || !group || !sacl || !dacl)
        return std::nullopt;
    // Control is passed on as it stands, so the defaulted and present flags travel with the parts.
    return platform::security::DescriptorParts{descriptor.Control, std::move(*owner), std::move(*group),
                                               std::move(*sacl), std::move(*dacl)};
}

// Where a part of a descriptor of either form is, or null.
template <class Part>
Part *part_pointer(PSECURITY_DESCRIPTOR descriptor, std::size_t absolute_field, std::size_t relative_field)
{
    // The field offsets differ by form, because the absolute one holds pointers and the
    // self-relative one DWORD offsets from its own start. The result points into the caller's
    // memory and is never a copy.
    auto *bytes = static_cast<BYTE *>(descriptor);
    if (!self_relative(descriptor)) {
        Part *part;
        std::memcpy(&part, bytes + absolute_field, sizeof part);
        return part;
    }
    DWORD offset;
    std::memcpy(&offset, bytes + relative_field, sizeof offset);
    // Offset 0 would be the header itself, so it stands for a part left out. An offset of 20 gives
    // the address 20 bytes past the start of the descriptor.
    return offset ? reinterpret_cast<Part *>(bytes + offset) : nullptr;
}

// The getters' quick test: the pointer and the revision byte, nothing more. The parts are not
// walked as in parts_of, so a getter can hand out a pointer to a malformed SID or ACL.
bool readable(PSECURITY_DESCRIPTOR descriptor)
{
    if (descriptor && static_cast<BYTE *>(descriptor)[0] == SECURITY_DESCRIPTOR_REVISION)
        return true;
    SetLastError(ERROR_INVALID_SECURITY_DESCR);
    return false;
}

} // namespace

namespace win32::advapi32 {

// Sets no last error itself; each caller that reports one picks its own code.
std::optional<platform::security::DescriptorParts> parts_of(PSECURITY_DESCRIPTOR descriptor)
{
    if (!descriptor)
        return std::nullopt;
    // The form has to be known before anything past Control is read, as the layouts part there.
    // For the self-relative form the reader is offered at most 0x10000 bytes, however large an
    // extent the descriptor works out to.
    if (self_relative(descriptor))
        return platform::security::read_self_relative(
            {static_cast<const std::byte *>(descriptor),
             std::min(trusted_descriptor_room, platform::security::self_relative_extent(descriptor))});
    auto *absolute = static_cast<SECURITY_DESCRIPTOR *>(descriptor);
    // Checked before the pointers are followed: memory that was never initialised as a descriptor
    // would otherwise have its contents taken for addresses.
    if (absolute->Revision != SECURITY_DESCRIPTOR_REVISION)
        return std::nullopt;
    return absolute_parts(*absolute);
}

} // namespace win32::advapi32

// Writes an empty absolute descriptor over whatever was there without reading it, so raw memory
// will do. It has to come before the setters, which refuse a descriptor whose revision is not set.
BOOL WINAPI InitializeSecurityDescriptor(PSECURITY_DESCRIPTOR pSecurityDescriptor, DWORD dwRevision)
{
    if (!pSecurityDescriptor || dwRevision != SECURITY_DESCRIPTOR_REVISION) {
        // A null pointer is reported ahead of a wrong revision when both are given.
        SetLastError(pSecurityDescriptor ? ERROR_UNKNOWN_REVISION : ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *static_cast<SECURITY_DESCRIPTOR *>(pSecurityDescriptor) =
        SECURITY_DESCRIPTOR{SECURITY_DESCRIPTOR_REVISION, 0, 0, nullptr, nullptr, nullptr, nullptr};
    return TRUE;
}

BOOL WINAPI IsValidSecurityDescriptor(PSECURITY_DESCRIPTOR pSecurityDescriptor)
{
    // Valid means that every part can be read in full; the copies parts_of makes are thrown away.
    if (parts_of(pSecurityDescriptor))
        return TRUE;
    SetLastError(ERROR_INVALID_SECURITY_DESCR);
    return FALSE;
}

DWORD WINAPI GetSecurityDescriptorLength(PSECURITY_DESCRIPTOR pSecurityDescriptor)
{
    // Both forms are measured by building the self-relative bytes and taking their size. For an
    // absolute descriptor this is therefore the room MakeSelfRelativeSD will ask for, not the size
    // of the structure.
    auto parts = parts_of(pSecurityDescriptor);
    // Zero stands for a null or malformed descriptor, and no last error is set with it.
    return parts ? static_cast<DWORD>(platform::security::self_relative(*parts).size()) : 0;
}

BOOL WINAPI GetSecurityDescriptorControl(PSECURITY_DESCRIPTOR pSecurityDescriptor,
                                         PSECURITY_DESCRIPTOR_CONTROL pControl, LPDWORD lpdwRevision)
{
    // The descriptor is tested first, so Control is never read through a null pointer.
    if (!readable(pSecurityDescriptor) || !pControl || !lpdwRevision)
        return FALSE;
    *pControl = control_of(pSecurityDescriptor);
    *lpdwRevision = SECURITY_DESCRIPTOR_REVISION;
    return TRUE;
}

BOOL WINAPI SetSecurityDescriptorOwner(PSECURITY_DESCRIPTOR pSecurityDescriptor, PSID pOwner, BOOL bOwnerDefaulted)
{
    SECURITY_DESCRIPTOR *descriptor = changeable(pSecurityDescriptor);
    if (!descriptor)
        return FALSE;
    // Only the pointer is kept, so the SID must outlive the descriptor. It is not checked here: a
    // malformed one shows up later, when parts_of reads it. A null pointer takes the owner out.
    descriptor->Owner = pOwner;
    // The old flag is cleared before the new one goes in, so a second call with FALSE undoes an
    // earlier TRUE. The cast brings the int that the operators yield back to a WORD.
    descriptor->Control = static_cast<WORD>((descriptor->Control & ~SE_OWNER_DEFAULTED) |
                                            (bOwnerDefaulted ? SE_OWNER_DEFAULTED : 0));
    return TRUE;
}

BOOL WINAPI SetSecurityDescriptorGroup(PSECURITY_DESCRIPTOR pSecurityDescriptor, PSID pGroup, BOOL bGroupDefaulted)
{
    SECURITY_DESCRIPTOR *descriptor = changeable(pSecurityDescriptor);
    if (!descriptor)
        return FALSE;
    // Kept by pointer and unchecked, on the same terms as the owner.
    descriptor->Group = pGroup;
    descriptor->Control = static_cast<WORD>((descriptor->Control & ~SE_GROUP_DEFAULTED) |
                                            (bGroupDefaulted ? SE_GROUP_DEFAULTED : 0));
    return TRUE;
}

BOOL WINAPI SetSecurityDescriptorDacl(PSECURITY_DESCRIPTOR pSecurityDescriptor, BOOL bDaclPresent, PACL pDacl,
                                      BOOL bDaclDefaulted)
{
    SECURITY_DESCRIPTOR *descriptor = changeable(pSecurityDescriptor);
    if (!descriptor)
        return FALSE;
    // Both DACL bits start out clear and come back only as asked. A control of 0x000C, present and
    // defaulted, becomes 0x0004 when a DACL is given with bDaclDefaulted FALSE, and 0 when none is
    // present.
    WORD control = descriptor->Control & ~(SE_DACL_PRESENT | SE_DACL_DEFAULTED);
    // With no DACL present, what was given for it and its defaulted flag mean nothing.
    if (bDaclPresent)
        control |= SE_DACL_PRESENT | (bDaclDefaulted ? SE_DACL_DEFAULTED : 0);
    descriptor->Control = control;
    // Present with a null pDacl is a state of its own, the null DACL that Windows takes as access
    // for everyone. It is not the same as no DACL, and the present bit alone separates them.
    descriptor->Dacl = bDaclPresent ? pDacl : nullptr;
    return TRUE;
}

BOOL WINAPI GetSecurityDescriptorOwner(PSECURITY_DESCRIPTOR pSecurityDescriptor, PSID *pOwner,
                                       LPBOOL lpbOwnerDefaulted)
{
    // On success the caller gets a pointer to the SID the descriptor uses, or null if it has none.
    // It must not be freed through this pointer, and in the self-relative form it goes away with
    // the descriptor's buffer.
    if (!readable(pSecurityDescriptor) || !pOwner || !lpbOwnerDefaulted)
        return FALSE;
    *pOwner = part_pointer<void>(pSecurityDescriptor, offsetof(SECURITY_DESCRIPTOR, Owner),
                                 offsetof(SECURITY_DESCRIPTOR_RELATIVE, Owner));
    *lpbOwnerDefaulted = (control_of(pSecurityDescriptor) & SE_OWNER_DEFAULTED) != 0;
    return TRUE;
}

BOOL WINAPI GetSecurityDescriptorGroup(PSECURITY_DESCRIPTOR pSecurityDescriptor, PSID *pGroup,
                                       LPBOOL lpbGroupDefaulted)
{
    // Works as the owner's getter does, with the same ownership of the result.
    if (!readable(pSecurityDescriptor) || !pGroup || !lpbGroupDefaulted)
        return FALSE;
    *pGroup = part_pointer<void>(pSecurityDescriptor, offsetof(SECURITY_DESCRIPTOR, Group),
                                 offsetof(SECURITY_DESCRIPTOR_RELATIVE, Group));
    *lpbGroupDefaulted = (control_of(pSecurityDescriptor) & SE_GROUP_DEFAULTED) != 0;
    return TRUE;
}

BOOL WINAPI GetSecurityDescriptorDacl(PSECURITY_DESCRIPTOR pSecurityDescriptor, LPBOOL lpbDaclPresent, PACL *pDacl,
                                      LPBOOL lpbDaclDefaulted)
{
    if (!readable(pSecurityDescriptor) || !lpbDaclPresent || !pDacl || !lpbDaclDefaulted)
        return FALSE;
    // Read once, so the present and defaulted answers come from the same value.
    SECURITY_DESCRIPTOR_CONTROL control = control_of(pSecurityDescriptor);
    *lpbDaclPresent = (control & SE_DACL_PRESENT) != 0;
    // Windows leaves the other two alone when no DACL is present.
    if (*lpbDaclPresent) {
        *pDacl = part_pointer<ACL>(pSecurityDescriptor, offsetof(SECURITY_DESCRIPTOR, Dacl),
                                   offsetof(SECURITY_DESCRIPTOR_RELATIVE, Dacl));
        *lpbDaclDefaulted = (control & SE_DACL_DEFAULTED) != 0;
    }
    return TRUE;
}

BOOL WINAPI MakeSelfRelativeSD(PSECURITY_DESCRIPTOR pAbsoluteSecurityDescriptor,
                               PSECURITY_DESCRIPTOR pSelfRelativeSecurityDescriptor, LPDWORD lpdwBufferLength)
{
    // Only the absolute form is converted. The null test precedes self_relative, which reads
    // through the pointer.
    if (!pAbsoluteSecurityDescriptor || self_relative(pAbsoluteSecurityDescriptor) || !lpdwBufferLength) {
        // A missing length pointer decides the code even when the descriptor is bad as well.
        SetLastError(lpdwBufferLength ? ERROR_BAD_DESCRIPTOR_FORMAT : ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    auto parts = parts_of(pAbsoluteSecurityDescriptor);
    if (!parts) {
        SetLastError(ERROR_INVALID_SECURITY_DESCR);
        return FALSE;
    }
    Bytes relative = platform::security::self_relative(*parts);
    // The room offered is saved before the same variable receives the size needed. With 10 given
    // and 60 needed, the caller finds 60 there, gets ERROR_INSUFFICIENT_BUFFER and can call again
    // with enough; a null buffer asks for the size in the same way.
    DWORD room = *lpdwBufferLength;
    *lpdwBufferLength = static_cast<DWORD>(relative.size());
    if (!pSelfRelativeSecurityDescriptor || room < relative.size()) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    // Reached only when the whole descriptor fits, so a buffer that is too small is left
    // untouched.
    std::memcpy(pSelfRelativeSecurityDescriptor, relative.data(), relative.size());
    return TRUE;
}
