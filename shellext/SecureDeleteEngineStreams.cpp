// The named data streams of a file on NTFS, each of which is wiped like the main data: a file can
// carry any number of them, so the list and the buffer they are read into both grow as needed.
#include "SecureDeleteEngine.h"

#include "shellext/RawVolumeNtdll.h"

#include <ntstatus.h>
#include <winnls.h>
#include <winternl.h>

#include <cstring>

namespace {

constexpr ULONG FileStreamInformationClass = 22;
constexpr ULONG FirstStreamBufferBytes = 8096;
constexpr ULONG MostStreamBufferBytes = 16u << 20;

// The name as the system spells it, in the ANSI code page (UTF-8 here, so nothing is lost);
// FALSE when it does not convert whole.
BOOL NarrowName(const char16_t *name, ULONG units, CString &narrow)
{
    if (units == 0)
        return FALSE;
    int bytes = WideCharToMultiByte(CP_ACP, 0, reinterpret_cast<LPCWSTR>(name), static_cast<int>(units), nullptr, 0,
                                    nullptr, nullptr);
    if (bytes <= 0)
        return FALSE;
    std::vector<char> text(static_cast<std::size_t>(bytes) + 1, '\0');
    if (WideCharToMultiByte(CP_ACP, 0, reinterpret_cast<LPCWSTR>(name), static_cast<int>(units), text.data(), bytes,
                            nullptr, nullptr) != bytes)
        return FALSE;
    narrow = text.data();
    return narrow.GetLength() == bytes;
}

// The records of `file`; empty when the file system lists none or refuses.
std::vector<BYTE> QueryStreams(PFN_NT_QUERY_INFORMATION_FILE query, HANDLE file)
{
    for (ULONG bytes = FirstStreamBufferBytes; bytes <= MostStreamBufferBytes; bytes *= 2) {
        std::vector<BYTE> buffer(bytes);
        IO_STATUS_BLOCK status{};
        NTSTATUS result = query(file, &status, buffer.data(), bytes, FileStreamInformationClass);
        if (result == STATUS_BUFFER_OVERFLOW || result == STATUS_BUFFER_TOO_SMALL)
            continue;
        if (result < 0)
            return {};
        buffer.resize(status.Information ? status.Information : bytes);
        return buffer;
    }
    return {};
}

} // namespace

BOOL CSecureDeleteEngine::ListStreams(const CString &path, std::vector<StreamEntry> &streams)
{
    streams.clear();
    if (m_fileSystemName.CompareNoCase("NTFS") != 0)
        return TRUE;
    NTDLL_ENTRY_POINTS ntdll{};
    if (!LoadNtdllEntryPoints(ntdll))
        return FALSE;
    HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                              nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        FreeNtdllEntryPoints(ntdll);
        return FALSE;
    }
    std::vector<BYTE> records = QueryStreams(ntdll.NtQueryInformationFile, file);
    CloseHandle(file);
    FreeNtdllEntryPoints(ntdll);

    BOOL whole = TRUE;
    for (std::size_t at = 0; at + offsetof(FILE_STREAM_INFORMATION, StreamName) <= records.size();) {
        const auto *record = reinterpret_cast<const FILE_STREAM_INFORMATION *>(&records[at]);
        std::size_t nameEnd = at + offsetof(FILE_STREAM_INFORMATION, StreamName) + record->StreamNameLength;
        if (nameEnd > records.size()) {
            whole = FALSE;
            break;
        }
        std::vector<char16_t> name(record->StreamNameLength / sizeof(char16_t));
        std::memcpy(name.data(), &records[at + offsetof(FILE_STREAM_INFORMATION, StreamName)], name.size() * sizeof(char16_t));
        StreamEntry entry;
        if (!NarrowName(name.data(), static_cast<ULONG>(name.size()), entry.name))
            whole = FALSE;
        else if (entry.name.CompareNoCase("::$DATA") != 0) {
            entry.size = static_cast<ULONGLONG>(record->StreamSize.QuadPart);
            streams.push_back(entry);
        }
        if (record->NextEntryOffset == 0)
            break;
        at += record->NextEntryOffset;
    }
    return whole;
}
