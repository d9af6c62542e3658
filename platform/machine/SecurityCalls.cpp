// A file's security descriptor and its records of variable length, as Zw calls on the kernel.
#include "base/SecurityDescriptor.h"
#include "machine/MachineKernel.h"

namespace machine {
namespace {

// Room for a first try; a descriptor longer than this is asked for again at its length.
constexpr ULONG usual_descriptor_length = 512;

} // namespace

host::ControlResult MachineKernel::query_information(host::KernelHandle handle, FILE_INFORMATION_CLASS type,
                                                      ULONG output_length)
{
    HANDLE file = kernel_handle(handle);
    if (!file)
        return {STATUS_INVALID_HANDLE, {}};
    // Records of variable length hold LONGLONGs; storage of them keeps their alignment.
    std::vector<LONGLONG> storage((output_length + sizeof(LONGLONG) - 1) / sizeof(LONGLONG));
    IO_STATUS_BLOCK status_block{};
    NTSTATUS status = ZwQueryInformationFile(file, &status_block, storage.data(), output_length, type);
    if (NT_ERROR(status))
        return {status, {}};
    auto bytes = std::as_bytes(std::span(storage));
    std::size_t given = std::min<ULONG_PTR>(status_block.Information, output_length);
    return {status, std::vector<std::byte>(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(given))};
}

host::NtResult<std::vector<std::byte>> MachineKernel::query_security(host::KernelHandle handle,
                                                                     SECURITY_INFORMATION information)
{
    HANDLE file = kernel_handle(handle);
    if (!file)
        return platform::fail(STATUS_INVALID_HANDLE);
    std::vector<std::byte> descriptor(usual_descriptor_length);
    for (;;) {
        ULONG needed = 0;
        NTSTATUS status = ZwQuerySecurityObject(file, information, descriptor.data(),
                                                static_cast<ULONG>(descriptor.size()), &needed);
        if (status == STATUS_BUFFER_TOO_SMALL && needed > descriptor.size()) {
            descriptor.resize(needed);
            continue;
        }
        if (!NT_SUCCESS(status))
            return platform::fail(status);
        descriptor.resize(needed);
        return descriptor;
    }
}

NTSTATUS MachineKernel::set_security(host::KernelHandle handle, SECURITY_INFORMATION information,
                                     std::span<const std::byte> descriptor)
{
    HANDLE file = kernel_handle(handle);
    if (!file)
        return STATUS_INVALID_HANDLE;
    if (!platform::security::read_self_relative(descriptor))
        return STATUS_INVALID_SECURITY_DESCR;
    std::vector<std::byte> copy(descriptor.begin(), descriptor.end());
    return ZwSetSecurityObject(file, information, copy.data());
}

} // namespace machine
