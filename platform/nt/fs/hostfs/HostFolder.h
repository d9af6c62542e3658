#pragma once

#include "nt/Result.h"

#include <ntddk.h>

#include <filesystem>
#include <string_view>

namespace nt::fs::hostfs {

// The host-folder file system (\FileSystem\HostFs): a drive letter backed by a folder of the
// host, as C: is. Names compare without case and keep the case they were created with; paths
// that leave the folder (through "..", or a symbolic link pointing outside) are refused. The
// Windows attributes (read-only, hidden, system, archive) and a creation time that was set are
// kept beside each file, in the extended attribute user.korvana.attributes where the host's file
// system has user attributes, else in a sidecar file ".korvana-attributes.NAME" in the same folder,
// which listings and opens never show. The volume calls itself "NTFS": the programs know the
// system drive of this Windows as an NTFS volume and choose what they offer by that name.
NTSTATUS DriverEntry(PDRIVER_OBJECT driver, PUNICODE_STRING registry_path);

enum class AttributeStore {
    probe,               // extended attributes when the folder's file system takes them
    extended_attributes, // user.korvana.attributes
    sidecar_files,       // .korvana-attributes.NAME beside each file
};

// Makes \Device\HostFolderX serve the folder and links \DosDevices\X: to it; the volume
// answers `label` as its label.
Result<void> attach_folder(char16_t letter, const std::filesystem::path &folder,
                           AttributeStore store = AttributeStore::probe, std::u16string_view label = {});
Result<void> detach_folder(char16_t letter);

// Where the attributes of the letter's folder are kept; probe when no folder is attached.
AttributeStore attribute_store(char16_t letter);

} // namespace nt::fs::hostfs
