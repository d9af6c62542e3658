// A running machine with Korvdrv.sys started as the kernel service "Velmor", and the requests a
// test sends it: win32 calls where Korvana would make them, kernel calls where a status matters.
#pragma once

#include "ContainerRequests.h"
#include "OnARunningMachine.h"

#include "common/VolDrvControl.h"

#include <windows.h>
#include <winsvc.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace korvdrv::testing {

// Builds each test on a fresh machine: the driver image is copied to its C: drive, registered and
// started as a service, and one control handle stays open until teardown. Mount, dismount and list
// requests share that handle and return what the driver wrote into their records. Kernel requests
// open and close a handle of their own, so they also work apart from the shared one.
constexpr uint32_t drive_e = 4;

class OnAMachineWithKorvdrv : public machine::testing::OnARunningMachine {
protected:
    void SetUp() override
    {
        // The base goes first because the paths below come from its machine, and the image must be
        // in place before the service starts.
        OnARunningMachine::SetUp();
        std::filesystem::create_directories(machine.c_drive("Korvana"));
        std::filesystem::copy_file(KORVDRV_IMAGE, machine.c_drive("Korvana/Korvdrv.sys"));
        manager = OpenSCManagerA(nullptr, nullptr, SC_MANAGER_ALL_ACCESS);
        ASSERT_NE(manager, nullptr);
        service = CreateServiceA(manager, "Velmor", "Velmor", SERVICE_ALL_ACCESS, SERVICE_KERNEL_DRIVER,
                                 SERVICE_DEMAND_START, SERVICE_ERROR_NORMAL, "C:\\Korvana\\Korvdrv.sys", nullptr,
                                 nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(service, nullptr);
        ASSERT_TRUE(StartServiceA(service, 0, nullptr)) << GetLastError();
        control = CreateFileA(VOLDRV_USER_PATH, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(control, INVALID_HANDLE_VALUE) << GetLastError();
    }
    void TearDown() override
    {
        // Runs even when an assertion ended SetUp early, so each handle is tested first; all are
        // released before the base teardown.
        if (control != INVALID_HANDLE_VALUE)
            CloseHandle(control);
        if (service)
            CloseServiceHandle(service);
        if (manager)
            CloseServiceHandle(manager);
        OnARunningMachine::TearDown();
    }

    // A container on C: written as the program writes one; sector k holds SectorPattern(k).
    std::string make_container(const std::string &name, int program_chain, const std::string &password,
                               uint64_t sectors)
    {
        // The command takes the host's path, while the caller gets the machine's: "a.qvd" comes
        // back as "C:\a.qvd", even if the command failed.
        std::string command = make_container_command(machine.c_drive(name), program_chain, password, sectors);
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
        return "C:\\" + name;
    }

    // The request as Korvana sends it; false when the request itself failed.
    template <typename Record> bool send(DWORD code, Record &record, DWORD *returned = nullptr)
    {
        DWORD ignored = 0;
        // One record is both input and output, so the answer overwrites the request. Without an
        // OVERLAPPED the byte count pointer must not be null, hence the fallback.
        return DeviceIoControl(control, code, &record, sizeof record, &record, sizeof record,
                               returned ? returned : &ignored, nullptr);
    }

    int32_t mount(const std::string &path, const std::string &password, uint32_t drive = drive_e)
    {
        // Drives count from 0 for A, so the default 4 is E.
        MountRequest request = mount_request(path, password, drive);
        EXPECT_TRUE(send(IOCTL_VOLDRV_MOUNT, request)) << GetLastError();
        return request.Result;
    }

    int32_t dismount(uint32_t drive = drive_e, uint32_t force = 0)
    {
        // A failed request is recorded but does not stop the test; Result is still returned.
        DismountRequest request{drive, force, -1};
        EXPECT_TRUE(send(IOCTL_VOLDRV_DISMOUNT, request)) << GetLastError();
        return request.Result;
    }

    VolumeList list_volumes()
    {
        VolumeList list;
        // The filler keeps bytes the driver left unwritten from passing as zeros.
        std::memset(&list, 0xCC, sizeof list);
        DWORD returned = 0;
        EXPECT_TRUE(DeviceIoControl(control, IOCTL_VOLDRV_LIST_VOLUMES, nullptr, 0, &list, sizeof list, &returned,
                                    nullptr));
        EXPECT_EQ(returned, sizeof list);
        return list;
    }

    // A control request through the kernel, for the status the driver gave.
    host::ControlResult kernel_control(const std::u16string &device, ULONG code, const void *input,
                                       std::size_t input_length, ULONG output_length)
    {
        host::CreateFileRequest open{device, GENERIC_READ | GENERIC_WRITE, 0, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                     FILE_OPEN, 0};
        auto opened = kernel().create_file(open);
        // A failed open returns its own status with no output.
        if (!opened)
            return {opened.error(), {}};
        auto bytes = static_cast<const std::byte *>(input);
        auto result = kernel().device_control(opened.value().handle, code, {bytes, input_length}, output_length);
        // Closed before returning, whatever status the request got.
        kernel().close(opened.value().handle);
        return result;
    }

    SC_HANDLE manager = nullptr;
    SC_HANDLE service = nullptr;
    // CreateFileA signals failure with this value, not null.
    HANDLE control = INVALID_HANDLE_VALUE;
};

} // namespace korvdrv::testing
