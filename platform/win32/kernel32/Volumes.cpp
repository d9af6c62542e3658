// The volume calls: each opens the volume a root path names, asks its file system for one
// FILE_FS_* record, and closes again.
#include "host/common/Utf16.h"
#include "win32/ProcessEnvironment.h"
#include "win32/kernel32/DosPath.h"
#include "win32/kernel32/KernelFile.h"

#include <windows.h>
#include <ntddk.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

using namespace win32;

namespace {

// Lets others go on reading, writing and deleting while the volume is open here.
constexpr ULONG share_all = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
// Room for the fixed part of a record and a name of the longest kind a volume gives.
constexpr ULONG volume_record_bytes = 1024;

constexpr std::size_t drive_root_length = 3; // "E:\"

// "E:\" of a path: the root itself ("E:" or "E:\"), or with `within` any path on the drive; the
// current drive's for none. None for any other path.
std::optional<std::string> drive_root(LPCSTR path, bool within)
{
    // Without a path the current directory's first three characters stand in, and they pass
    // through the same checks as a caller's text.
    std::string text = path ? path : current_directory().substr(0, drive_root_length);
    bool separated = text.size() >= drive_root_length && (text[2] == '\\' || text[2] == '/');
    // "E:" and "E:\" pass either way, "E:\Games" only with `within`. "E:Games" is refused in both
    // cases, as its third character is no separator.
    bool is_root = text.size() >= 2 && text[1] == ':' &&
                   (text.size() == 2 || (separated && (within || text.size() == drive_root_length)));
    if (!is_root)
        return std::nullopt;
    // Ends in one backslash whatever was given, so "E:", "E:/" and "E:\Games" all become "E:\".
    // open_volume_of counts on that last character when it opens the volume for a label.
    return text.substr(0, 2) + "\\";
}

// The root directory answers the queries, as on Windows; a label is set on the volume itself,
// which needs write access to it.
std::shared_ptr<KernelFile> open_volume_of(std::optional<std::string> root, bool for_label)
{
    // drive_root sets no error itself; its empty result becomes ERROR_INVALID_NAME here, for every
    // volume call alike.
    if (!root) {
        SetLastError(ERROR_INVALID_NAME);
        return nullptr;
    }
    auto path = nt_path_of(*root, current_directory());
    if (!path) {
        SetLastError(path.error());
        return nullptr;
    }
    std::u16string target = std::move(path.value());
    ACCESS_MASK access = FILE_READ_ATTRIBUTES | SYNCHRONIZE;
    ULONG options = FILE_SYNCHRONOUS_IO_NONALERT | FILE_DIRECTORY_FILE;
    if (for_label) {
        target.pop_back(); // "\??\E:" is the volume, "\??\E:\" its root directory
        // The volume itself is no directory, so FILE_DIRECTORY_FILE has to go along with the
        // trailing backslash. SYNCHRONIZE stays, because the synchronous option needs it.
        access = FILE_WRITE_DATA | SYNCHRONIZE;
        options = FILE_SYNCHRONOUS_IO_NONALERT;
    }
    host::CreateFileRequest request{std::move(target), access, 0, share_all, FILE_OPEN, options};
    auto file = open_kernel_file(request);
    if (!file) {
        SetLastError(file.error());
        return nullptr;
    }
    return file.value();
}

// Copies the record out instead of casting the bytes, which need not be aligned for it. The
// records that end in a name count its first character and padding in their size, so an answer
// with a short name can be smaller than the struct; what it lacks stays zero.
template <class Record>
Record fixed_part(const std::vector<std::byte> &bytes)
{
    Record record{};
    std::memcpy(&record, bytes.data(), std::min(bytes.size(), sizeof record));
    return record;
}

std::u16string text_at(const std::vector<std::byte> &bytes, std::size_t offset, ULONG length)
{
    // `length` is the record's own claim in bytes and is cut to what the answer really holds, then
    // to whole characters: a claim of 10 bytes with 7 present gives 3 characters.
    std::size_t available = bytes.size() > offset ? bytes.size() - offset : 0;
    std::u16string text(std::min<std::size_t>(length, available) / sizeof(char16_t), u'\0');
    std::memcpy(text.data(), bytes.data() + offset, text.size() * sizeof(char16_t));
    return text;
}

// Copies ANSI text with its NUL; false with ERROR_BAD_LENGTH when it does not fit.
bool copy_text(const std::u16string &text, LPSTR into, DWORD capacity)
{
    // A null buffer means the caller does not want this text, which counts as success.
    if (!into)
        return true;
    std::string ansi = host::utf8_of(text);
    // Room for the NUL is part of the capacity: "DATA" needs 5. A text that does not fit is not
    // cut short; nothing is written.
    if (ansi.size() + 1 > capacity) {
        SetLastError(ERROR_BAD_LENGTH);
        return false;
    }
    std::memcpy(into, ansi.c_str(), ansi.size() + 1);
    return true;
}

// Gives the fixed fields and, through `label`, the text behind them; `label` is left alone on
// failure.
std::optional<FILE_FS_VOLUME_INFORMATION> volume_fields(KernelFile &volume, std::u16string &label)
{
    host::ControlResult answer =
        volume.kernel().query_volume_information(volume.handle(), FileFsVolumeInformation, volume_record_bytes);
    constexpr std::size_t text_offset = offsetof(FILE_FS_VOLUME_INFORMATION, VolumeLabel);
    if (!report_status(answer.status))
        return std::nullopt;
    // The answer must reach at least to where the label starts. Testing against the struct's full
    // size would refuse volumes with an empty label.
    if (answer.output.size() < text_offset) {
        SetLastError(ERROR_GEN_FAILURE);
        return std::nullopt;
    }
    auto fields = fixed_part<FILE_FS_VOLUME_INFORMATION>(answer.output);
    label = text_at(answer.output, text_offset, fields.VolumeLabelLength);
    return fields;
}

// The counterpart of volume_fields for the file system's name, flags and longest component, with
// the same check and the same handling of a short answer.
std::optional<FILE_FS_ATTRIBUTE_INFORMATION> attribute_fields(KernelFile &volume, std::u16string &name)
{
    host::ControlResult answer =
        volume.kernel().query_volume_information(volume.handle(), FileFsAttributeInformation, volume_record_bytes);
    constexpr std::size_t text_offset = offsetof(FILE_FS_ATTRIBUTE_INFORMATION, FileSystemName);
    if (!report_status(answer.status))
        return std::nullopt;
    if (answer.output.size() < text_offset) {
        SetLastError(ERROR_GEN_FAILURE);
        return std::nullopt;
    }
    auto fields = fixed_part<FILE_FS_ATTRIBUTE_INFORMATION>(answer.output);
    name = text_at(answer.output, text_offset, fields.FileSystemNameLength);
    return fields;
}

} // namespace

BOOL WINAPI GetVolumeInformationA(LPCSTR lpRootPathName, LPSTR lpVolumeNameBuffer, DWORD nVolumeNameSize,
                                  LPDWORD lpVolumeSerialNumber, LPDWORD lpMaximumComponentLength,
                                  LPDWORD lpFileSystemFlags, LPSTR lpFileSystemNameBuffer, DWORD nFileSystemNameSize)
{
    // Only a drive's root is taken here; a longer path fails with ERROR_INVALID_NAME.
    auto volume = open_volume_of(drive_root(lpRootPathName, false), false);
    if (!volume)
        return FALSE;
    std::u16string label;
    // Both records are read whatever the caller asked for, so a failure of either query fails the
    // call even if only the other's fields were wanted.
    auto fields = volume_fields(*volume, label);
    if (!fields)
        return FALSE;
    std::u16string file_system;
    auto attributes = attribute_fields(*volume, file_system);
    if (!attributes)
        return FALSE;
    // Texts go first because they can fail: when a buffer is too small the numbers below stay
    // unwritten. The label may already have been copied when the file system's name does not fit.
    if (!copy_text(label, lpVolumeNameBuffer, nVolumeNameSize) ||
        !copy_text(file_system, lpFileSystemNameBuffer, nFileSystemNameSize))
        return FALSE;
    if (lpVolumeSerialNumber)
        *lpVolumeSerialNumber = fields->VolumeSerialNumber;
    if (lpMaximumComponentLength)
        *lpMaximumComponentLength = static_cast<DWORD>(attributes->MaximumComponentNameLength);
    if (lpFileSystemFlags)
        *lpFileSystemFlags = attributes->FileSystemAttributes;
    return TRUE;
}

BOOL WINAPI SetVolumeLabelA(LPCSTR lpRootPathName, LPCSTR lpVolumeName)
{
    // A null name is treated as an empty one, which sends a record with a label length of 0.
    std::u16string label = host::utf16_of(lpVolumeName ? lpVolumeName : "");
    auto volume = open_volume_of(drive_root(lpRootPathName, false), true);
    if (!volume)
        return FALSE;
    // A FILE_FS_LABEL_INFORMATION with its text, in storage aligned as the record needs.
    constexpr std::size_t text_offset = offsetof(FILE_FS_LABEL_INFORMATION, VolumeLabel);
    // Exactly the fixed part and the text, with no NUL: the length field tells where the label
    // ends. "DATA" takes 4 + 8 = 12 bytes.
    std::vector<std::byte> record(text_offset + label.size() * sizeof(char16_t));
    auto label_bytes = static_cast<ULONG>(label.size() * sizeof(char16_t));
    // The length is the record's first field, so it goes to offset 0, and it counts bytes, not
    // characters.
    std::memcpy(record.data(), &label_bytes, sizeof label_bytes);
    std::memcpy(record.data() + text_offset, label.data(), label_bytes);
    return report_status(volume->kernel().set_volume_information(volume->handle(), FileFsLabelInformation, record));
}

BOOL WINAPI GetDiskFreeSpaceExA(LPCSTR lpDirectoryName, PULARGE_INTEGER lpFreeBytesAvailableToCaller,
                                PULARGE_INTEGER lpTotalNumberOfBytes, PULARGE_INTEGER lpTotalNumberOfFreeBytes)
{
    // Any path on the drive will do, but it is cut to the root before the open, so a folder that
    // does not exist still gets the drive's figures.
    auto volume = open_volume_of(drive_root(lpDirectoryName, true), false);
    if (!volume)
        return FALSE;
    host::ControlResult answer =
        volume->kernel().query_volume_information(volume->handle(), FileFsSizeInformation, sizeof(FILE_FS_SIZE_INFORMATION));
    if (!report_status(answer.status))
        return FALSE;
    // This record has no name at its end, so here the whole struct must have come back.
    if (answer.output.size() < sizeof(FILE_FS_SIZE_INFORMATION)) {
        SetLastError(ERROR_GEN_FAILURE);
        return FALSE;
    }
    auto size = fixed_part<FILE_FS_SIZE_INFORMATION>(answer.output);
    // Widened before multiplying, so the product is made in 64 bits. With 8 sectors of 512 bytes a
    // unit is 4096 bytes, and 1,000,000 units make 4,096,000,000 bytes.
    ULONGLONG unit = static_cast<ULONGLONG>(size.SectorsPerAllocationUnit) * size.BytesPerSector;
    ULONGLONG total = static_cast<ULONGLONG>(size.TotalAllocationUnits.QuadPart) * unit;
    ULONGLONG free = static_cast<ULONGLONG>(size.AvailableAllocationUnits.QuadPart) * unit;
    // No quotas here: what the caller may use is all that is free.
    if (lpFreeBytesAvailableToCaller)
        lpFreeBytesAvailableToCaller->QuadPart = free;
    if (lpTotalNumberOfBytes)
        lpTotalNumberOfBytes->QuadPart = total;
    if (lpTotalNumberOfFreeBytes)
        lpTotalNumberOfFreeBytes->QuadPart = free;
    return TRUE;
}

BOOL WINAPI GetDiskFreeSpaceA(LPCSTR lpRootPathName, LPDWORD lpSectorsPerCluster, LPDWORD lpBytesPerSector,
                              LPDWORD lpNumberOfFreeClusters, LPDWORD lpTotalNumberOfClusters)
{
    // Takes any path on the drive, as GetDiskFreeSpaceExA does, and reads the same record, but
    // hands back the counts without multiplying them.
    auto volume = open_volume_of(drive_root(lpRootPathName, true), false);
    if (!volume)
        return FALSE;
    host::ControlResult answer =
        volume->kernel().query_volume_information(volume->handle(), FileFsSizeInformation, sizeof(FILE_FS_SIZE_INFORMATION));
    if (!report_status(answer.status))
        return FALSE;
    if (answer.output.size() < sizeof(FILE_FS_SIZE_INFORMATION)) {
        SetLastError(ERROR_GEN_FAILURE);
        return FALSE;
    }
    auto size = fixed_part<FILE_FS_SIZE_INFORMATION>(answer.output);
    // The counts of the old call stop at what a DWORD holds, as they do on Windows.
    auto clamped = [](LONGLONG count) { return static_cast<DWORD>(std::min<LONGLONG>(count, 0xFFFFFFFF)); };
    if (lpSectorsPerCluster)
        *lpSectorsPerCluster = size.SectorsPerAllocationUnit;
    if (lpBytesPerSector)
        *lpBytesPerSector = size.BytesPerSector;
    // A volume with 5,000,000,000 free clusters reports 4,294,967,295; a plain cast would keep
    // only the low 32 bits and give a much smaller number.
    if (lpNumberOfFreeClusters)
        *lpNumberOfFreeClusters = clamped(size.AvailableAllocationUnits.QuadPart);
    if (lpTotalNumberOfClusters)
        *lpTotalNumberOfClusters = clamped(size.TotalAllocationUnits.QuadPart);
    return TRUE;
}
