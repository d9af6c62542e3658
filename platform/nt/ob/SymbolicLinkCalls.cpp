/*
 * Serves the native calls that open and read symbolic links and create object directories. Each
 * call goes to the current kernel: a name is resolved or created in its namespace, and the
 * resulting object is moved into its handle table under the access asked for. The query call goes
 * the other way, from a handle back to the link, and copies the link's target out.
 */
#include "nt/Kernel.h"
#include "nt/rtl/Upcase.h"

using namespace nt;

NTSTATUS ZwOpenSymbolicLinkObject(PHANDLE LinkHandle, ACCESS_MASK DesiredAccess, POBJECT_ATTRIBUTES ObjectAttributes)
{
    if (!ObjectAttributes || !ObjectAttributes->ObjectName)
        return STATUS_INVALID_PARAMETER;
    Kernel &kernel = Kernel::current();
    auto found = kernel.names().lookup(rtl::view_of(*ObjectAttributes->ObjectName), true);
    if (!found)
        return found.error();
    // A path that continues past the object found is refused like an object of another type, so a
    // handle is made only for a link that the whole name leads to.
    if (found->object.type() != &ob::symbolic_link_type || !found->remaining.empty())
        return STATUS_OBJECT_TYPE_MISMATCH;
    *LinkHandle = kernel.handles().insert(std::move(found->object), DesiredAccess);
    return STATUS_SUCCESS;
}

NTSTATUS ZwQuerySymbolicLinkObject(HANDLE LinkHandle, PUNICODE_STRING LinkTarget, PULONG ReturnedLength)
{
    auto link = Kernel::current().handles().reference(LinkHandle, &ob::symbolic_link_type);
    if (!link)
        return link.error();
    const std::u16string &target = link->as<ob::SymbolicLink>()->target;
    auto bytes = static_cast<ULONG>(target.size() * sizeof(WCHAR));
    // The terminating NUL is written when there is room, and counted in the length returned.
    bool room_for_nul = bytes + sizeof(WCHAR) <= LinkTarget->MaximumLength;
    // Set before the size check, so a caller that fails learns what to allocate. A three-character
    // target is 6 bytes: a capacity of 8 reports 8, a capacity of 6 succeeds without the NUL and
    // reports 6, and a capacity of 4 fails and reports 8.
    if (ReturnedLength)
        *ReturnedLength = bytes + (room_for_nul || bytes > LinkTarget->MaximumLength ? sizeof(WCHAR) : 0);
    if (bytes > LinkTarget->MaximumLength)
        return STATUS_BUFFER_TOO_SMALL;
    std::memcpy(LinkTarget->Buffer, target.data(), bytes);
    LinkTarget->Length = static_cast<USHORT>(bytes);
    if (room_for_nul)
        LinkTarget->Buffer[target.size()] = 0;
    return STATUS_SUCCESS;
}

NTSTATUS ZwCreateDirectoryObject(PHANDLE DirectoryHandle, ACCESS_MASK DesiredAccess,
                                 POBJECT_ATTRIBUTES ObjectAttributes)
{
    if (!ObjectAttributes || !ObjectAttributes->ObjectName)
        return STATUS_INVALID_PARAMETER;
    Kernel &kernel = Kernel::current();
    auto directory = kernel.names().create_directory(rtl::view_of(*ObjectAttributes->ObjectName));
    if (!directory)
        return directory.error();
    *DirectoryHandle = kernel.handles().insert(std::move(*directory), DesiredAccess);
    return STATUS_SUCCESS;
}
