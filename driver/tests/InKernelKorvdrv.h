// Korvdrv loaded into a kernel of this process, with a host folder as C:, so that a test can issue
// hundreds of requests at once from its own threads and feed the control device anything.
#pragma once

#include "ContainerRequests.h"

#include "driver/Korvdrv.h"

#include "nt/Kernel.h"
#include "nt/fs/hostfs/HostFolder.h"
#include "nt/ob/HandleTable.h"
#include "nt/ob/Object.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

extern "C" NTSTATUS DriverEntry(PDRIVER_OBJECT Driver, PUNICODE_STRING RegistryPath);

namespace korvdrv::testing {

constexpr ULONG kernel_drive_e = 4;
constexpr ULONG kernel_drive_f = 5;

class InKernelKorvdrv : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A folder of its own per run: two builds may run the same test at once.
        std::string pattern = (std::filesystem::temp_directory_path() / "korvdrv-kernel-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root = pattern;
        kernel.emplace();
        ASSERT_TRUE(nt::fs::hostfs::attach_folder(u'C', root).ok());
        auto loaded = kernel->load_driver(u"\\Driver\\Korvdrv", DriverEntry);
        ASSERT_TRUE(loaded.ok());
        driver = *loaded;
        control = open(u"\\Device\\Korvdrv", FILE_SYNCHRONOUS_IO_NONALERT);
        ASSERT_NE(control, nullptr);
    }
    void TearDown() override
    {
        if (control != nullptr)
            ZwClose(control);
        kernel.reset();
        EXPECT_EQ(nt::ob::live_objects(), 0u) << "objects outlived their kernel";
        std::filesystem::remove_all(root);
    }

    // A file or device opened for reading and writing; no handle where the open fails.
    static NTSTATUS create_file(const char16_t *path, ULONG share, ULONG disposition, ULONG options, HANDLE &handle)
    {
        UNICODE_STRING name;
        RtlInitUnicodeString(&name, path);
        OBJECT_ATTRIBUTES attributes;
        InitializeObjectAttributes(&attributes, &name, OBJ_CASE_INSENSITIVE | OBJ_KERNEL_HANDLE, nullptr, nullptr);
        IO_STATUS_BLOCK io{};
        handle = nullptr;
        NTSTATUS status = ZwCreateFile(&handle, GENERIC_READ | GENERIC_WRITE | SYNCHRONIZE, &attributes, &io, nullptr,
                                       FILE_ATTRIBUTE_NORMAL, share, disposition, options, nullptr, 0);
        if (!NT_SUCCESS(status))
            handle = nullptr;
        return status;
    }
    static HANDLE open(const char16_t *path, ULONG options = 0)
    {
        HANDLE handle = nullptr;
        create_file(path, FILE_SHARE_READ | FILE_SHARE_WRITE, FILE_OPEN, options, handle);
        return handle;
    }

    struct Answer {
        NTSTATUS status;
        ULONG_PTR information;
    };
    // One control request with its own input and output buffers, as DeviceIoControl sends it.
    Answer control_request(ULONG code, void *input, ULONG input_length, void *output, ULONG output_length)
    {
        IO_STATUS_BLOCK io{};
        NTSTATUS status = ZwDeviceIoControlFile(control, nullptr, nullptr, nullptr, &io, code, input, input_length,
                                                output, output_length);
        return {status, io.Information};
    }

    // A container on C: as the program writes one; sector k holds SectorPattern(k).
    std::string make_container(const std::string &name, int program_chain, const std::string &password,
                               uint64_t sectors)
    {
        std::string command = make_container_command(root / name, program_chain, password, sectors);
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
        return "C:\\" + name;
    }

    int32_t mount(const std::string &path, const std::string &password, ULONG drive)
    {
        MountRequest request = mount_request(path, password, drive);
        Answer answer = control_request(IOCTL_VOLDRV_MOUNT, &request, sizeof request, &request, sizeof request);
        EXPECT_EQ(answer.status, STATUS_SUCCESS);
        return request.Result;
    }

    int32_t dismount(ULONG drive, uint32_t force)
    {
        DismountRequest request{drive, force, -1};
        Answer answer = control_request(IOCTL_VOLDRV_DISMOUNT, &request, sizeof request, &request, sizeof request);
        EXPECT_EQ(answer.status, STATUS_SUCCESS);
        return request.Result;
    }

    // True when the name leads to an object in the kernel's namespace.
    bool named(std::u16string_view path) { return kernel->names().lookup(path).ok(); }

    std::filesystem::path root;
    std::optional<nt::Kernel> kernel;
    PDRIVER_OBJECT driver = nullptr;
    HANDLE control = nullptr;
};

} // namespace korvdrv::testing
