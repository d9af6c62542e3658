// Security identifiers, access lists and self-relative security descriptors as bytes: checked,
// taken apart and put together. The user-mode calls build and read descriptors with them; the
// file systems that keep security store one descriptor per file and answer or change parts of it.
// Nothing here decides access: what is stored is what is reported.
#pragma once

#include <ntdef.h>

#include <cstddef>
#include <optional>
#include <span>
#include <vector>

namespace platform::security {

using Bytes = std::vector<std::byte>;

// The length of the identifier at `sid` when it is a well-formed one within `room` bytes.
std::optional<std::size_t> sid_length(const void *sid, std::size_t room);
// The length (AclSize) of the access list at `acl` when its header and every entry are
// well-formed within `room` bytes.
std::optional<std::size_t> acl_length(const void *acl, std::size_t room);

// A descriptor's parts, each a copy of its bytes; an absent part is empty. A DACL that is present
// but empty in bytes is the null DACL, which lets everyone in.
struct DescriptorParts {
    SECURITY_DESCRIPTOR_CONTROL control = 0; // never SE_SELF_RELATIVE
    Bytes owner;
    Bytes group;
    Bytes sacl;
    Bytes dacl;

    bool operator==(const DescriptorParts &) const = default;
};

// The parts of a self-relative descriptor, when it and every part it points at are well-formed.
std::optional<DescriptorParts> read_self_relative(std::span<const std::byte> descriptor);
// The self-relative descriptor of the parts.
Bytes self_relative(const DescriptorParts &parts);

// How far a self-relative descriptor a trusted caller hands over reaches: its header and the
// part that ends last, each taken at its word. Kernel callers check the descriptor first.
std::size_t self_relative_extent(const void *descriptor);

// Only the parts `information` asks for, with their control bits.
DescriptorParts chosen_parts(const DescriptorParts &parts, SECURITY_INFORMATION information);
// The parts `information` names are taken from `given`; the others stay as they are.
void replace_parts(DescriptorParts &stored, const DescriptorParts &given, SECURITY_INFORMATION information);

} // namespace platform::security
