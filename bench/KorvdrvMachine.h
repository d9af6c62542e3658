// A temporary machine with Korvdrv started as the service "Velmor" and containers of the
// benchmarks mounted on it, dismounted and shut down at the end; empty error when all is well.
#pragma once

#include "ConnectedMachine.h"

#include "common/VolDrvControl.h"

#include <windows.h>
#include <winsvc.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace bench {

// Sets up what the driver benchmarks share: construction copies the driver image onto the
// machine's C:, starts it as a service and opens its control device. Each mount then has a
// separate program make a container and passes its path to the driver through that device.
// Destruction dismounts the recorded drives before it closes the device. A failed start, open or
// mount leaves its reason in the shared error text, and once that is set further mounts are
// refused.
constexpr int program_aes_chain = 1;
constexpr const char *bench_password = "bench password";
constexpr uint64_t container_sector_bytes = 512;

class KorvdrvMachine : public ConnectedMachine {
public:
    KorvdrvMachine()
    {
        if (!port) {
            error = "the kernel host did not start";
            return;
        }
        std::filesystem::create_directories(machine.c_drive("Korvana"));
        // The service is registered with this same path, so the image must be in place before
        // start_driver runs. copy_file throws if the target already exists.
        std::filesystem::copy_file(KORVDRV_IMAGE, machine.c_drive("Korvana/Korvdrv.sys"));
        if (!start_driver()) {
            error = "Korvdrv did not start";
            return;
        }
        control = CreateFileA(VOLDRV_USER_PATH, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        if (control == INVALID_HANDLE_VALUE)
            error = "the control device did not open";
    }
    ~KorvdrvMachine()
    {
        // The base class is destroyed after this body, so its machine still exists while the
        // drives are dismounted.
        if (control != INVALID_HANDLE_VALUE) {
            for (uint32_t drive : mounted_drives) {
                DismountRequest request{drive, 1, -1};
                DWORD returned = 0;
                DeviceIoControl(control, IOCTL_VOLDRV_DISMOUNT, &request, sizeof request, &request, sizeof request,
                                &returned, nullptr);
            }
            CloseHandle(control);
        }
    }

    // An AES container of `bytes` data bytes on C:, mounted on the drive; false sets the error.
    bool mount_new_container(const std::string &name, uint64_t bytes, uint32_t drive)
    {
        if (!error.empty())
            return false;
        // The single quotes keep the path and the password, which has a space in it, as one
        // argument each. The size is passed in whole sectors, rounded down: 128 MiB is 134217728 /
        // 512 = 262144.
        std::string command = std::string(MAKE_VOLUME_PROGRAM) + " '" + machine.c_drive(name).string() + "' " +
                              std::to_string(program_aes_chain) + " '" + bench_password + "' " +
                              std::to_string(bytes / container_sector_bytes);
        if (std::system(command.c_str()) != 0) {
            error = "the container was not made";
            return false;
        }
        MountRequest request{};
        std::string path = "C:\\" + name;
        // Widening char by char is right only for ASCII names; the zeroed request supplies the
        // terminator.
        for (std::size_t i = 0; i < path.size(); i++)
            request.VolumePath[i] = static_cast<char16_t>(path[i]);
        std::memcpy(request.Password, bench_password, std::strlen(bench_password));
        request.PasswordLength = static_cast<uint32_t>(std::strlen(bench_password));
        request.DriveNumber = drive;
        request.UseMountManager = 1;
        DWORD returned = 0;
        // One buffer serves as input and output, so Result holds the driver's answer. The call can
        // succeed while the mount fails, hence both tests.
        if (!DeviceIoControl(control, IOCTL_VOLDRV_MOUNT, &request, sizeof request, &request, sizeof request,
                             &returned, nullptr) ||
            request.Result != VOLDRV_OK) {
            error = "the container did not mount";
            return false;
        }
        // Recorded only after success, so the destructor never dismounts a drive that was not
        // mounted here.
        mounted_drives.push_back(drive);
        return true;
    }

    HANDLE control = INVALID_HANDLE_VALUE;
    std::vector<uint32_t> mounted_drives;
    std::string error;

private:
    static bool start_driver()
    {
        SC_HANDLE manager = OpenSCManagerA(nullptr, nullptr, SC_MANAGER_ALL_ACCESS);
        SC_HANDLE service = CreateServiceA(manager, "Velmor", "Velmor", SERVICE_ALL_ACCESS, SERVICE_KERNEL_DRIVER,
                                           SERVICE_DEMAND_START, SERVICE_ERROR_NORMAL, "C:\\Korvana\\Korvdrv.sys",
                                           nullptr, nullptr, nullptr, nullptr, nullptr);
        // Closing the handles below does not stop the service, which keeps running.
        bool started = service && StartServiceA(service, 0, nullptr);
        if (service)
            CloseServiceHandle(service);
        if (manager)
            CloseServiceHandle(manager);
        return started;
    }
};

} // namespace bench
