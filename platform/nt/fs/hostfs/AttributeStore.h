#pragma once

#include "nt/fs/hostfs/HostFolder.h"

#include <ntdef.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace nt::fs::hostfs {

// What Windows keeps of a file that the host does not: its attribute bits and, once set, its
// creation time (the host cannot set a birth time).
struct WindowsMetadata {
    ULONG attributes = 0; // FILE_ATTRIBUTE_READONLY | _HIDDEN | _SYSTEM | _ARCHIVE
    std::optional<LONGLONG> creation_time;
    std::vector<std::byte> security; // the whole self-relative descriptor, once one was set
};

constexpr ULONG kept_attributes = 0x27; // read-only, hidden, system, archive
constexpr std::string_view sidecar_prefix = ".korvana-attributes.";

// A store never fails a request over its metadata: what cannot be read reads as nothing kept.
class MetadataStore {
public:
    // The sidecars of the files below `root` are opened only in folders inside it.
    MetadataStore(std::string root, AttributeStore kind) : root_(std::move(root)), kind_(kind) {}
    // Extended attributes when a probe file in the folder takes one, sidecar files otherwise.
    // The probe is the host's own file: whatever was under its name, link or not, is replaced.
    static AttributeStore probe(const std::string &folder);

    AttributeStore kind() const { return kind_; }
    WindowsMetadata read(const std::string &path) const;
    // The same for the entry `name` of a folder inside the root held open, whose path is `path`:
    // a sidecar is then opened in that folder, not looked for again from the root.
    WindowsMetadata read_in(int folder, const std::string &name, const std::string &path) const;
    Result<void> write(const std::string &path, const WindowsMetadata &metadata) const;
    // The file moved or went: its sidecar goes with it.
    void moved(const std::string &from, const std::string &to) const;
    void removed(const std::string &path) const;

private:
    static WindowsMetadata read_attribute(const std::string &path);
    static WindowsMetadata read_sidecar(int folder, const std::string &name);

    std::string root_;
    AttributeStore kind_;
};

bool is_sidecar_name(std::string_view name);

} // namespace nt::fs::hostfs
