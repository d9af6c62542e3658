// A host file's security descriptor, kept beside it with its attributes.
#include "nt/fs/common/OpenNodes.h"
#include "nt/fs/hostfs/HostVolume.h"

namespace nt::fs::hostfs {
namespace {

// Metadata is looked up by the node's path, so an open without a node, as one of the volume itself
// is, gets an error.
Result<Node *> node_of(HostVolume &volume, PFILE_OBJECT file)
{
    auto found = common::opened(volume.files, file);
    if (!found.node)
        return fail(STATUS_INVALID_PARAMETER);
    return found.node;
}

} // namespace

Result<std::vector<std::byte>> HostVolume::stored_security(PFILE_OBJECT file)
{
    auto node = node_of(*this, file);
    if (!node)
        return fail(node.error());
    return store.read((*node)->path).security;
}

Result<void> HostVolume::store_security(PFILE_OBJECT file, std::span<const std::byte> descriptor)
{
    auto node = node_of(*this, file);
    if (!node)
        return fail(node.error());
    // The descriptor shares its record with the attributes and the creation time; reading the
    // record first keeps those when it is written back.
    WindowsMetadata metadata = store.read((*node)->path);
    metadata.security.assign(descriptor.begin(), descriptor.end());
    return store.write((*node)->path, metadata);
}

} // namespace nt::fs::hostfs
