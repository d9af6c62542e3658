// The services answered are the ones a disk tool of Windows 98 uses: absolute sector reads and
// writes (INT 25h/26h for FAT12/16, INT 21h 7305h for FAT32) and the logical-volume lock calls
// of INT 21h 440Dh. A drive is reached through its "\\.\X:" volume device, opened on first use
// and kept while the VWIN32 handle lives, so that a lock taken in one call holds for the next.
#include "win32/kernel32/Vwin32Device.h"

#include "win32/HandleTable.h"
#include "win32/kernel32/VirtualMemory.h"

#include <ntdddisk.h>
#include <vwin32.h>
#include <windows.h>

#include <array>
#include <cstring>
#include <mutex>
#include <string>

namespace win32 {
namespace {

constexpr std::size_t drive_count = 26;
constexpr DWORD low_byte = 0xFF;
constexpr DWORD low_word = 0xFFFF;
constexpr DWORD highest_lock_level = 3;
constexpr DWORD write_request = 0x0001; // 7305h: SI bit 0 set writes

// What a DOS service answers: carry clear, or carry set with an error code in AX.
struct DosAnswer {
    bool failed = false;
    DWORD error = 0;
    DWORD ax = 0;
};

DosAnswer succeeded(DWORD ax = 0)
{
    return {false, 0, ax};
}

DosAnswer refused(DWORD error)
{
    return {true, error, 0};
}

bool control(HANDLE volume, DWORD code)
{
    DWORD returned = 0;
    return DeviceIoControl(volume, code, nullptr, 0, nullptr, 0, &returned, nullptr);
}

// One drive as the device holds it.
struct Drive {
    HANDLE volume = INVALID_HANDLE_VALUE;
    DWORD sector_bytes = 0;
    unsigned lock_depth = 0;
    bool written_while_locked = false;

    bool open(unsigned index)
    {
        if (volume != INVALID_HANDLE_VALUE)
            return true;
        std::string name = "\\\\.\\";
        name += static_cast<char>('A' + index);
        name += ':';
        HANDLE opened = CreateFileA(name.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    nullptr, OPEN_EXISTING, 0, nullptr);
        if (opened == INVALID_HANDLE_VALUE)
            return false;
        DISK_GEOMETRY geometry{};
        DWORD returned = 0;
        if (!DeviceIoControl(opened, IOCTL_DISK_GET_DRIVE_GEOMETRY, nullptr, 0, &geometry, sizeof geometry, &returned,
                             nullptr) ||
            geometry.BytesPerSector == 0) {
            CloseHandle(opened);
            return false;
        }
        volume = opened;
        sector_bytes = geometry.BytesPerSector;
        return true;
    }

    void close()
    {
        if (volume != INVALID_HANDLE_VALUE)
            CloseHandle(volume);
        *this = Drive{};
    }
};

class Vwin32Device final : public HandleObject {
public:
    ~Vwin32Device() override
    {
        for (Drive &drive : drives_)
            drive.close();
    }

    // Runs the request on the registers; false for a request code the device does not know.
    bool serve(DWORD code, DIOC_REGISTERS &registers)
    {
        std::lock_guard hold(lock_);
        DosAnswer answer;
        switch (code) {
        case VWIN32_DIOC_DOS_IOCTL:
            answer = generic_block_ioctl(registers);
            break;
        case VWIN32_DIOC_DOS_INT25:
        case VWIN32_DIOC_DOS_INT26:
            answer = absolute_transfer(registers.reg_EAX & low_byte, registers, code == VWIN32_DIOC_DOS_INT26);
            break;
        case VWIN32_DIOC_DOS_DRIVEINFO:
            answer = drive_service(registers);
            break;
        default:
            return false;
        }
        if (answer.failed) {
            registers.reg_Flags |= CARRY_FLAG;
            registers.reg_EAX = answer.error;
        } else {
            registers.reg_Flags &= ~static_cast<DWORD>(CARRY_FLAG);
            registers.reg_EAX = (registers.reg_EAX & ~low_word) | answer.ax;
        }
        return true;
    }

private:
    // BL and DL name a drive from 1 (A:); 0, the default drive, is one this device has none of.
    Drive *drive_numbered(DWORD number)
    {
        if (number == 0 || number > drive_count)
            return nullptr;
        return drives_[number - 1].open(number - 1) ? &drives_[number - 1] : nullptr;
    }

    DosAnswer generic_block_ioctl(const DIOC_REGISTERS &registers)
    {
        if ((registers.reg_EAX & low_word) != VWIN32_IOCTL_GENERIC_BLOCK)
            return refused(ERROR_INVALID_FUNCTION);
        Drive *drive = drive_numbered(registers.reg_EBX & low_byte);
        if (!drive)
            return refused(ERROR_INVALID_DRIVE);
        switch (registers.reg_ECX & low_word) {
        case VWIN32_LOCK_LOGICAL_VOLUME:
            return lock(*drive, (registers.reg_EBX >> 8) & low_byte);
        case VWIN32_UNLOCK_LOGICAL_VOLUME:
            return unlock(*drive);
        case VWIN32_GET_LOCK_FLAG_STATE:
        case VWIN32_GET_LOCK_FLAG_STATE32:
            // The volume's lock keeps every other handle out, so nobody else can have written it.
            return drive->lock_depth ? succeeded(0) : refused(ERROR_NOT_LOCKED);
        default:
            return refused(ERROR_INVALID_FUNCTION);
        }
    }

    // Levels nest as they do on Windows 9x; the first takes the volume's own lock, which the
    // file system refuses while any file of the volume is open.
    DosAnswer lock(Drive &drive, DWORD level)
    {
        if (level > highest_lock_level)
            return refused(ERROR_INVALID_PARAMETER);
        if (drive.lock_depth == 0 && !control(drive.volume, FSCTL_LOCK_VOLUME))
            return refused(ERROR_ACCESS_DENIED);
        ++drive.lock_depth;
        return succeeded();
    }

    // The last unlock of a written volume dismounts it instead, so that its file system reads
    // afresh what was written under it; the dismounted handle is of no further use and goes.
    DosAnswer unlock(Drive &drive)
    {
        if (drive.lock_depth == 0)
            return refused(ERROR_NOT_LOCKED);
        if (drive.lock_depth > 1) {
            --drive.lock_depth;
            return succeeded();
        }
        if (drive.written_while_locked) {
            bool dismounted = control(drive.volume, FSCTL_DISMOUNT_VOLUME);
            drive.close();
            return dismounted ? succeeded() : refused(ERROR_WRITE_FAULT);
        }
        if (!control(drive.volume, FSCTL_UNLOCK_VOLUME))
            return refused(ERROR_NOT_LOCKED);
        drive.lock_depth = 0;
        return succeeded();
    }

    DosAnswer drive_service(const DIOC_REGISTERS &registers)
    {
        if ((registers.reg_EAX & low_word) != VWIN32_EXT_ABS_DISK_RW)
            return refused(ERROR_INVALID_FUNCTION);
        DWORD number = registers.reg_EDX & low_byte;
        if (number == 0)
            return refused(ERROR_INVALID_DRIVE);
        return absolute_transfer(number - 1, registers, (registers.reg_ESI & write_request) != 0);
    }

    // The disk-I/O record at EBX says which sectors go to or from which buffer. A write needs the
    // volume locked, as Windows 9x asks of direct disk writes.
    DosAnswer absolute_transfer(DWORD index, const DIOC_REGISTERS &registers, bool write)
    {
        if ((registers.reg_ECX & low_word) != VWIN32_DISKIO_RECORD)
            return refused(ERROR_INVALID_PARAMETER);
        Drive *drive = drive_numbered(index + 1);
        if (!drive)
            return refused(ERROR_INVALID_DRIVE);
        auto *record = static_cast<const DISKIO *>(addressable_block_range(registers.reg_EBX, sizeof(DISKIO)));
        if (!record)
            return refused(ERROR_INVALID_PARAMETER);
        DISKIO io{};
        std::memcpy(&io, record, sizeof io);
        DWORD length = static_cast<DWORD>(io.wSectors) * drive->sector_bytes;
        void *buffer = addressable_block_range(io.dwBuffer, length);
        if (!buffer)
            return refused(ERROR_INVALID_PARAMETER);
        if (write && drive->lock_depth == 0)
            return refused(ERROR_ACCESS_DENIED);
        LARGE_INTEGER where{};
        where.QuadPart = static_cast<LONGLONG>(io.dwStartSector) * drive->sector_bytes;
        DWORD moved = 0;
        if (!SetFilePointerEx(drive->volume, where, nullptr, FILE_BEGIN))
            return refused(ERROR_SECTOR_NOT_FOUND);
        if (write) {
            if (!WriteFile(drive->volume, buffer, length, &moved, nullptr) || moved != length)
                return refused(ERROR_WRITE_FAULT);
            drive->written_while_locked = true;
            return succeeded();
        }
        if (!ReadFile(drive->volume, buffer, length, &moved, nullptr) || moved != length)
            return refused(ERROR_READ_FAULT);
        return succeeded();
    }

    std::mutex lock_;
    std::array<Drive, drive_count> drives_{};
};

char upper(char c)
{
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

} // namespace

bool names_vwin32(std::string_view path)
{
    constexpr std::string_view name = "\\\\.\\VWIN32";
    if (path.size() != name.size())
        return false;
    for (std::size_t i = 0; i < name.size(); ++i)
        if (upper(path[i]) != name[i])
            return false;
    return true;
}

HANDLE open_vwin32()
{
    constexpr DWORD windows_9x_bit = 0x80000000;
    if (!(GetVersion() & windows_9x_bit)) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    SetLastError(ERROR_SUCCESS);
    return insert_handle(std::make_shared<Vwin32Device>());
}

std::optional<BOOL> vwin32_control(HANDLE handle, DWORD code, LPVOID input, DWORD input_size, LPVOID output,
                                   DWORD output_size, LPDWORD returned)
{
    auto object = find_handle(handle);
    auto *device = dynamic_cast<Vwin32Device *>(object.get());
    if (!device)
        return std::nullopt;
    if (!input || !output || input_size < sizeof(DIOC_REGISTERS) || output_size < sizeof(DIOC_REGISTERS)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    DIOC_REGISTERS registers{};
    std::memcpy(&registers, input, sizeof registers);
    if (!device->serve(code, registers)) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return FALSE;
    }
    std::memcpy(output, &registers, sizeof registers);
    if (returned)
        *returned = sizeof registers;
    return TRUE;
}

} // namespace win32
