/*
 * Turns arbitrary bytes into one control request or one attempt to open a volume header, and
 * aborts when the outcome breaks a rule. The control path decodes code, output length and record,
 * sends them, checks the answer and then asks for the version to see that the driver still
 * answers. The header path needs no driver: it calls the crypto library directly and checks that
 * result and context agree. No state is kept here between runs, though the device behind the
 * handle may keep some.
 */
#include "ControlFuzz.h"

#include "common/VolDrvControl.h"
#include "common/VolDrvResults.h"
#include "crypto/CryptoContext.h"
#include "crypto/VolumeHeader.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace korvdrv::testing {
namespace {

// The defined codes, every gap among them, and neighbours outside the range.
const ULONG fuzzed_codes[] = {
    IOCTL_VOLDRV_GET_VERSION,   IOCTL_VOLDRV_MOUNT,         IOCTL_VOLDRV_DISMOUNT,      IOCTL_VOLDRV_PROBE_PATH,
    VOLDRV_CTL_CODE(4),         IOCTL_VOLDRV_GET_ACTIVITY,  IOCTL_VOLDRV_LIST_VOLUMES,  VOLDRV_CTL_CODE(7),
    VOLDRV_CTL_CODE(8),         VOLDRV_CTL_CODE(9),         VOLDRV_CTL_CODE(10),        VOLDRV_CTL_CODE(11),
    IOCTL_VOLDRV_GET_VOLUME_INFO, IOCTL_VOLDRV_RESOLVE_LINK, IOCTL_VOLDRV_GET_OPEN_COUNT, VOLDRV_CTL_CODE(15),
    VOLDRV_CTL_CODE(0) - 4,     VOLDRV_CTL_CODE(1) | 1,     VOLDRV_CTL_CODE(2) | 3,     0,
};

// Kept apart from fuzzed_codes, so a newly defined code has to be added to both lists; otherwise a
// proper answer to it would count as a fault.
bool Defined(ULONG code)
{
    for (ULONG each : {IOCTL_VOLDRV_GET_VERSION, IOCTL_VOLDRV_MOUNT, IOCTL_VOLDRV_DISMOUNT, IOCTL_VOLDRV_PROBE_PATH,
                       IOCTL_VOLDRV_GET_ACTIVITY, IOCTL_VOLDRV_LIST_VOLUMES, IOCTL_VOLDRV_GET_VOLUME_INFO,
                       IOCTL_VOLDRV_RESOLVE_LINK, IOCTL_VOLDRV_GET_OPEN_COUNT})
        if (each == code)
            return true;
    return false;
}

[[noreturn]] void Fault(const char *what)
{
    // Both callers treat an abort as the finding; the message says which rule broke.
    std::fprintf(stderr, "control fuzz: %s\n", what);
    std::abort();
}

} // namespace

std::size_t fuzzed_code_count()
{
    return std::size(fuzzed_codes);
}

void fuzz_control_request(HANDLE control, const std::uint8_t *data, std::size_t size)
{
    if (size < 3)
        return;
    // The remainder keeps each byte value usable: with 20 codes, byte 21 picks index 1, the mount.
    ULONG code = fuzzed_codes[data[0] % std::size(fuzzed_codes)];
    // Low byte first, giving lengths 0 to 1099: bytes 0x4C and 0x04 make 1100, which wraps to 0
    // and sends a null output.
    ULONG output_length = (data[1] | (static_cast<ULONG>(data[2]) << 8)) % 1100;
    std::vector<std::uint8_t> input(data + 3, data + size);
    // Guard bytes after the output show a write past its end.
    constexpr std::size_t guard = 64;
    std::vector<std::uint8_t> output(output_length + guard, 0xA5);
    IO_STATUS_BLOCK io{};
    NTSTATUS status = ZwDeviceIoControlFile(control, nullptr, nullptr, nullptr, &io, code,
                                            input.empty() ? nullptr : input.data(), static_cast<ULONG>(input.size()),
                                            output_length ? output.data() : nullptr, output_length);
    // io starts zeroed, so a request refused without filling it passes this check.
    if (io.Information > output_length)
        Fault("more information than output");
    for (std::size_t i = output_length; i < output.size(); i++)
        if (output[i] != 0xA5)
            Fault("written past the output");
    if (!Defined(code) && status != STATUS_DRIVER_INTERNAL_ERROR)
        Fault("an undefined code was answered");
    // The size test keeps the password field inside the real output. As that buffer was filled
    // with 0xA5, a successful mount must have written zeros there.
    if (code == IOCTL_VOLDRV_MOUNT && NT_SUCCESS(status) && output_length >= sizeof(MountRequest)) {
        const auto *answer = reinterpret_cast<const MountRequest *>(output.data());
        for (char byte : answer->Password)
            if (byte != 0)
                Fault("the password came back");
    }

    ULONG version = 0;
    if (ZwDeviceIoControlFile(control, nullptr, nullptr, nullptr, &io, IOCTL_VOLDRV_GET_VERSION, nullptr, 0, &version,
                              sizeof version) != STATUS_SUCCESS ||
        version != VOLDRV_VERSION)
        Fault("the driver stopped answering");
}

void fuzz_volume_header(const std::uint8_t *data, std::size_t size)
{
    std::uint8_t header[VOLUME_HEADER_SIZE] = {};
    std::memcpy(header, data, size < sizeof header ? size : sizeof header);
    char password[VOLDRV_PASSWORD_BYTES] = {};
    if (size > sizeof header) {
        std::size_t length = size - sizeof header;
        // Stops one byte short of the array, so the zeroed last byte still ends the password.
        std::memcpy(password, data + sizeof header, length < VOLDRV_PASSWORD_BYTES - 1 ? length : VOLDRV_PASSWORD_BYTES - 1);
    }
    PCRYPTO_CONTEXT context = nullptr;
    int result = DecryptVolumeHeader(header, password, &context);
    if (result == VOLDRV_OK) {
        if (context == nullptr)
            Fault("a header opened without a context");
        CloseCrypto(context);
        return;
    }
    // A context left here would have no owner to close it.
    if (context != nullptr)
        Fault("a refused header left a context");
    if (result != VOLDRV_ERR_BAD_PASSWORD && result != VOLDRV_ERR_NEWER_VERSION && result != VOLDRV_ERR_NO_MEMORY)
        Fault("a header result outside the contract");
}

} // namespace korvdrv::testing
