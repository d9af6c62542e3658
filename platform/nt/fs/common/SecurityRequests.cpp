/*
 * Answers security queries and sets from one stored descriptor per file. Both handlers load it
 * through kept_parts, which falls back to unrestricted parts when the volume has nothing to give.
 * A query then cuts the parts down to those asked for and copies them out in self-relative form,
 * while a set merges the named parts into them and stores the whole again.
 */
#include "nt/fs/common/SecurityRequests.h"

#include "base/SecurityDescriptor.h"
#include "nt/fs/common/Completion.h"

#include <cstring>

namespace nt::fs::common {
namespace {

using platform::security::DescriptorParts;

// What a file answers that nobody gave security: no owner, and a null DACL, which lets everyone in.
DescriptorParts unrestricted()
{
    DescriptorParts parts;
    parts.control = SE_DACL_PRESENT;
    return parts;
}

Result<DescriptorParts> kept_parts(MountedVolume &volume, PFILE_OBJECT file)
{
    if (!volume.keeps_security())
        return unrestricted();
    auto stored = volume.stored_security(file);
    if (!stored)
        return fail(stored.error());
    if (stored->empty())
        return unrestricted();
    auto parts = platform::security::read_self_relative(*stored);
    // Stored bytes that do not parse count as no security rather than as an error, so a later set
    // can still replace them.
    return parts ? *parts : unrestricted();
}

} // namespace

NTSTATUS query_security(MountedVolume &volume, PIRP irp)
{
    PIO_STACK_LOCATION stack = IoGetCurrentIrpStackLocation(irp);
    auto parts = kept_parts(volume, stack->FileObject);
    if (!parts)
        return complete(irp, parts.error());
    auto answer = platform::security::self_relative(
        platform::security::chosen_parts(*parts, stack->Parameters.QuerySecurity.SecurityInformation));
    // A short buffer learns the length it needs.
    if (stack->Parameters.QuerySecurity.Length < answer.size())
        return complete(irp, STATUS_BUFFER_TOO_SMALL, answer.size());
    std::memcpy(irp->AssociatedIrp.SystemBuffer, answer.data(), answer.size());
    return complete(irp, STATUS_SUCCESS, answer.size());
}

NTSTATUS set_security(MountedVolume &volume, PIRP irp)
{
    PIO_STACK_LOCATION stack = IoGetCurrentIrpStackLocation(irp);
    SECURITY_INFORMATION information = stack->Parameters.SetSecurity.SecurityInformation;
    const void *descriptor = stack->Parameters.SetSecurity.SecurityDescriptor;
    auto given = platform::security::read_self_relative(
        {static_cast<const std::byte *>(descriptor), platform::security::self_relative_extent(descriptor)});
    if (!given)
        return complete(irp, STATUS_INVALID_SECURITY_DESCR);
    // Tested before keeps_security, so even a volume that drops the descriptor refuses to set an
    // owner that is not given.
    if ((information & OWNER_SECURITY_INFORMATION) && given->owner.empty())
        return complete(irp, STATUS_INVALID_OWNER);
    if (!volume.keeps_security())
        return complete(irp, STATUS_SUCCESS);
    auto parts = kept_parts(volume, stack->FileObject);
    if (!parts)
        return complete(irp, parts.error());
    // A set that names only the DACL must leave the kept owner alone, so the merge starts from the
    // kept parts. Load, merge and store rely on the volume lock held by file_request; without it
    // two sets could lose one another's parts.
    platform::security::replace_parts(*parts, *given, information);
    auto stored = volume.store_security(stack->FileObject, platform::security::self_relative(*parts));
    return complete(irp, stored ? STATUS_SUCCESS : stored.error());
}

} // namespace nt::fs::common
