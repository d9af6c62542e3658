/*
 * Builds, once per process, a working driver environment for fuzz targets and hands out a handle
 * to its control device. The first call of control_device constructs a static Machine, whose
 * constructor runs the helpers in order: temporary folder, container file, kernel, C: attachment,
 * driver load, control handle, mount. Each step relies on earlier ones, and a failure detected in
 * any of them prints its reason and exits with status 1.
 */
#include "FuzzedKorvdrv.h"

#include "../ContainerRequests.h"

#include "common/VolDrvControl.h"
#include "common/VolDrvResults.h"

#include "nt/Kernel.h"
#include "nt/fs/hostfs/HostFolder.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

extern "C" NTSTATUS DriverEntry(PDRIVER_OBJECT Driver, PUNICODE_STRING RegistryPath);

namespace korvdrv::fuzzing {
namespace {

constexpr const char *container_name = "fuzz.qvd";
constexpr const char *password = "fuzzed";
constexpr int program_chain = 1;
constexpr int container_sectors = 64;
constexpr ULONG drive_e = 4;

[[noreturn]] void SetUpFailed(const char *what)
{
    std::fprintf(stderr, "korvdrv fuzz set-up: %s\n", what);
    std::exit(1);
}

std::filesystem::path MakeFolder()
{
    // mkdtemp replaces the six X characters in place, so pattern must be writable and afterwards
    // holds the real folder name.
    std::string pattern = (std::filesystem::temp_directory_path() / "korvdrv-fuzz-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr)
        SetUpFailed("no temporary folder");
    return pattern;
}

void MakeContainer(const std::filesystem::path &folder)
{
    std::string command =
        korvdrv::testing::make_container_command(folder / container_name, program_chain, password, container_sectors);
    if (std::system(command.c_str()) != 0)
        SetUpFailed("the container could not be made");
}

HANDLE OpenControl()
{
    UNICODE_STRING name;
    RtlInitUnicodeString(&name, u"\\Device\\Korvdrv");
    OBJECT_ATTRIBUTES attributes;
    InitializeObjectAttributes(&attributes, &name, OBJ_CASE_INSENSITIVE | OBJ_KERNEL_HANDLE, nullptr, nullptr);
    IO_STATUS_BLOCK io{};
    HANDLE handle = nullptr;
    // Synchronous I/O needs SYNCHRONIZE access; with it, requests on this handle finish before the
    // call returns, so stack buffers suffice.
    if (!NT_SUCCESS(ZwCreateFile(&handle, GENERIC_READ | GENERIC_WRITE | SYNCHRONIZE, &attributes, &io, nullptr,
                                 FILE_ATTRIBUTE_NORMAL, FILE_SHARE_READ | FILE_SHARE_WRITE, FILE_OPEN,
                                 FILE_SYNCHRONOUS_IO_NONALERT, nullptr, 0)))
        SetUpFailed("the control device did not open");
    return handle;
}

void MountContainer(HANDLE control)
{
    // The driver sees the host file through the attached folder, as C:\fuzz.qvd.
    MountRequest request = korvdrv::testing::mount_request(std::string("C:\\") + container_name, password, drive_e);
    IO_STATUS_BLOCK io{};
    // One buffer carries the request in and the answer out. Both checks are needed: the status
    // covers the call, Result the mount itself.
    if (ZwDeviceIoControlFile(control, nullptr, nullptr, nullptr, &io, IOCTL_VOLDRV_MOUNT, &request, sizeof request,
                              &request, sizeof request) != STATUS_SUCCESS ||
        request.Result != VOLDRV_OK)
        SetUpFailed("the container did not mount");
}

// Lives until the process ends; libFuzzer leaves by exit, and the kernel's threads end with it.
struct Machine {
    Machine()
    {
        folder = MakeFolder();
        MakeContainer(folder);
        kernel = new nt::Kernel;
        if (!nt::fs::hostfs::attach_folder(u'C', folder).ok())
            SetUpFailed("C: could not be attached");
        if (!kernel->load_driver(u"\\Driver\\Korvdrv", DriverEntry).ok())
            SetUpFailed("the driver did not load");
        control = OpenControl();
        MountContainer(control);
    }
    ~Machine()
    {
        // The error_code overload reports failures without throwing a filesystem_error out of the
        // destructor.
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    std::filesystem::path folder;
    nt::Kernel *kernel = nullptr;
    HANDLE control = nullptr;
};

} // namespace

HANDLE control_device()
{
    static Machine machine;
    return machine.control;
}

} // namespace korvdrv::fuzzing
