// Sequential reads and writes of a 256 MiB AES container mounted on E:, in 64 KiB requests from
// this process through the machine's kernel host and Korvdrv, beside the crypto library's own
// chain-1 speed over the same request size. The volume's goal is 0.7 of the crypto speed.
#include "TemporaryMachine.h"

#include "common/VolDrvControl.h"
#include "crypto/Cipher.h"
#include "crypto/CipherTable.h"
#include "crypto/Modes.h"
#include "host/RemoteKernel.h"
#include "win32/KernelPort.h"

#include <windows.h>
#include <winsvc.h>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr uint64_t volume_bytes = 256ull << 20;
constexpr DWORD request_size = 64u << 10;
constexpr uint32_t sectors_per_request = request_size / SECTOR_SIZE;
constexpr int aes_chain = 1;
constexpr int program_aes_chain = 1;
constexpr uint32_t drive_e = 4;
constexpr const char *password = "bench password";

std::vector<uint8_t> random_bytes(std::size_t length)
{
    std::mt19937 gen(1234);
    std::vector<uint8_t> bytes(length);
    for (auto &b : bytes)
        b = static_cast<uint8_t>(gen());
    return bytes;
}

// The machine with Korvdrv started and the container mounted on E:; empty error when all is well.
struct MountedMachine {
    host::testing::TemporaryMachine machine;
    std::shared_ptr<win32::KernelPort> port;
    HANDLE control = INVALID_HANDLE_VALUE;
    std::string error;

    MountedMachine()
    {
        std::filesystem::create_directories(machine.c_drive("Korvana"));
        std::filesystem::copy_file(KORVDRV_IMAGE, machine.c_drive("Korvana/Korvdrv.sys"));
        std::string command = std::string(MAKE_VOLUME_PROGRAM) + " '" + machine.c_drive("big.qvd").string() + "' " +
                              std::to_string(program_aes_chain) + " '" + password + "' " +
                              std::to_string(volume_bytes / SECTOR_SIZE);
        if (std::system(command.c_str()) != 0) {
            error = "the container was not made";
            return;
        }
        auto connected = win32::connect_remote_port(machine.layout().root);
        if (!connected) {
            error = "the kernel host did not start";
            return;
        }
        port = connected.value();
        win32::install_kernel_port(port);
        SC_HANDLE manager = OpenSCManagerA(nullptr, nullptr, SC_MANAGER_ALL_ACCESS);
        SC_HANDLE service = CreateServiceA(manager, "Velmor", "Velmor", SERVICE_ALL_ACCESS, SERVICE_KERNEL_DRIVER,
                                           SERVICE_DEMAND_START, SERVICE_ERROR_NORMAL, "C:\\Korvana\\Korvdrv.sys",
                                           nullptr, nullptr, nullptr, nullptr, nullptr);
        bool started = service && StartServiceA(service, 0, nullptr);
        if (service)
            CloseServiceHandle(service);
        if (manager)
            CloseServiceHandle(manager);
        if (!started) {
            error = "Korvdrv did not start";
            return;
        }
        control = CreateFileA(VOLDRV_USER_PATH, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        MountRequest request{};
        const char path[] = "C:\\big.qvd";
        for (std::size_t i = 0; path[i]; i++)
            request.VolumePath[i] = static_cast<char16_t>(path[i]);
        std::memcpy(request.Password, password, std::strlen(password));
        request.PasswordLength = static_cast<uint32_t>(std::strlen(password));
        request.DriveNumber = drive_e;
        request.UseMountManager = 1;
        DWORD returned = 0;
        if (!DeviceIoControl(control, IOCTL_VOLDRV_MOUNT, &request, sizeof request, &request, sizeof request,
                             &returned, nullptr) ||
            request.Result != VOLDRV_OK)
            error = "the container did not mount";
    }
    ~MountedMachine()
    {
        if (control != INVALID_HANDLE_VALUE) {
            DismountRequest request{drive_e, 1, -1};
            DWORD returned = 0;
            DeviceIoControl(control, IOCTL_VOLDRV_DISMOUNT, &request, sizeof request, &request, sizeof request,
                            &returned, nullptr);
            CloseHandle(control);
        }
        win32::install_kernel_port(nullptr);
        if (port) {
            auto &remote = dynamic_cast<host::RemoteKernel &>(port->kernel());
            remote.shutdown();
            remote.wait_for_disconnect();
        }
    }
};

MountedMachine &mounted()
{
    static MountedMachine instance;
    return instance;
}

void TransferThroughDriveE(benchmark::State &state, bool read)
{
    if (!mounted().error.empty()) {
        state.SkipWithError(mounted().error.c_str());
        return;
    }
    HANDLE e = CreateFileA("\\\\.\\E:", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_EXISTING, 0, nullptr);
    std::vector<uint8_t> buffer = random_bytes(request_size);
    for (auto _ : state) {
        LARGE_INTEGER start{};
        SetFilePointerEx(e, start, nullptr, FILE_BEGIN);
        uint64_t total = 0;
        DWORD done = 0;
        for (uint64_t at = 0; at < volume_bytes; at += request_size) {
            BOOL ok = read ? ReadFile(e, buffer.data(), request_size, &done, nullptr)
                           : WriteFile(e, buffer.data(), request_size, &done, nullptr);
            if (!ok)
                break;
            total += done;
        }
        benchmark::DoNotOptimize(buffer.data());
        if (total != volume_bytes) {
            state.SkipWithError("the volume did not transfer all its bytes");
            break;
        }
    }
    CloseHandle(e);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * volume_bytes));
}

void ReadDriveE(benchmark::State &state)
{
    TransferThroughDriveE(state, true);
}

void WriteDriveE(benchmark::State &state)
{
    TransferThroughDriveE(state, false);
}

void ChainCrypto(benchmark::State &state, bool decrypt)
{
    std::vector<uint8_t> schedules(MAX_CHAIN_SCHEDULE_SIZE);
    std::vector<uint8_t> key = random_bytes(MAX_CHAIN_KEY_SIZE + 8);
    std::vector<uint8_t> seed = random_bytes(32);
    InitChainKeys(aes_chain, key.data(), schedules.data());
    std::vector<uint8_t> data = random_bytes(request_size);
    for (auto _ : state) {
        if (decrypt)
            DecryptSectors(data.data(), 1, sectors_per_request, schedules.data(), seed.data(), aes_chain);
        else
            EncryptSectors(data.data(), 1, sectors_per_request, schedules.data(), seed.data(), aes_chain);
        benchmark::DoNotOptimize(data.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * request_size));
}

void DecryptChain1(benchmark::State &state)
{
    ChainCrypto(state, true);
}

void EncryptChain1(benchmark::State &state)
{
    ChainCrypto(state, false);
}

} // namespace

BENCHMARK(DecryptChain1);
BENCHMARK(ReadDriveE)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(EncryptChain1);
BENCHMARK(WriteDriveE)->Unit(benchmark::kMillisecond)->UseRealTime();
