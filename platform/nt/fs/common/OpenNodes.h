#pragma once

#include "nt/rtl/Upcase.h"

#include <ntifs.h>

#include <string>

namespace nt::fs::common {

// The path a create names below the volume: its name, after the related open's path when it is
// relative to one (a related open the volume does not know counts as its root).
inline std::u16string path_of_create(PFILE_OBJECT file, const std::u16string *related_path)
{
    std::u16string name(rtl::view_of(file->FileName));
    if (!file->RelatedFileObject)
        return name;
    std::u16string base = related_path ? *related_path : u"";
    if (name.empty())
        return base;
    return base + u"\\" + name;
}

// The last handle of an open went: the open lets go of its node and of the node's share access,
// a delete-on-close marks the node for deletion (never the root's), and once no open holds the
// node any more it is handed to last_gone and forgotten. The opens map file objects to opens with
// a node, delete_on_close; the nodes map keys to nodes with a key, share, opens, delete_pending
// and is_root.
template <class Opens, class Nodes, class LastGone>
void release_node(Opens &opens, Nodes &nodes, PFILE_OBJECT file, LastGone last_gone)
{
    auto found = opens.find(file);
    if (found == opens.end() || !found->second->node)
        return;
    auto &open = *found->second;
    auto &node = *open.node;
    open.node = nullptr;
    IoRemoveShareAccess(file, &node.share);
    if (open.delete_on_close && !node.is_root)
        node.delete_pending = true;
    if (--node.opens == 0) {
        auto key = node.key;
        last_gone(node);
        nodes.erase(key);
    }
}

} // namespace nt::fs::common
