// The configuration manager's walk of the device tree: locating a node, its relatives, its id
// and its status.
#include "win32/setupapi/DeviceNodes.h"

#include <cfgmgr32.h>

#include <cstring>
#include <functional>

using namespace win32::setupapi;

namespace {

// Answers from the node behind `handle` in the tree as it is now.
CONFIGRET with_node(DEVINST handle, const std::function<CONFIGRET(const host::DeviceTree &, int)> &answer)
{
    // The tree is read anew for each call and lives only until this function returns, so `answer`
    // must copy what it needs and keep no reference into it. A handle to a device that has gone
    // since fails in find_node, before `answer` runs.
    auto tree = current_device_tree();
    if (!tree)
        return CR_FAILURE;
    NodeLookup found = find_node(*tree, handle);
    if (found.result != CR_SUCCESS)
        return found.result;
    return answer(*tree, found.index);
}

// Shared body of the child, sibling and parent calls, which differ only in `pick`. It gets a
// node's index and returns the relative's index, or a negative number when there is none. The
// output is zeroed before the other checks, so a failed call leaves 0, which is no handle, instead
// of an old value.
CONFIGRET give_relative(PDEVINST relative, DEVINST handle, ULONG flags, int (*pick)(const host::DeviceTree &, int))
{
    if (!relative)
        return CR_INVALID_POINTER;
    *relative = 0;
    if (flags != 0)
        return CR_INVALID_FLAG;
    return with_node(handle, [&](const host::DeviceTree &tree, int index) -> CONFIGRET {
        // An index means something only within this one tree, so the relative is handed out as a
        // handle to its instance id, which later calls can look up in a newer tree.
        int picked = pick(tree, index);
        if (picked < 0)
            return CR_NO_SUCH_DEVNODE;
        *relative = handle_of_instance(tree.nodes[picked].instance_id);
        return CR_SUCCESS;
    });
}

// Child and sibling calls together walk a level: this gives the front of the list, and
// next_sibling goes on from there in the same order.
int first_child(const host::DeviceTree &tree, int index)
{
    const auto &children = tree.nodes[index].children;
    return children.empty() ? -1 : children.front();
}

int next_sibling(const host::DeviceTree &tree, int index)
{
    // A node without a parent has no list of siblings to search.
    int parent = tree.nodes[index].parent;
    if (parent < 0)
        return -1;
    const auto &siblings = tree.nodes[parent].children;
    // Writing the bound as i + 1 < size leaves out the last child, which has no successor, and
    // avoids the wrap that size - 1 would have on an empty list. With children {4, 7, 9}, node 7
    // gives 9 and node 9 gives -1.
    for (std::size_t i = 0; i + 1 < siblings.size(); ++i)
        if (siblings[i] == index)
            return siblings[i + 1];
    return -1;
}

int parent_of(const host::DeviceTree &tree, int index)
{
    // A node without a parent holds a negative index here, which give_relative turns into
    // CR_NO_SUCH_DEVNODE.
    return tree.nodes[index].parent;
}

} // namespace

CONFIGRET WINAPI CM_Locate_DevNodeA(PDEVINST pdnDevInst, DEVINSTID_A pDeviceID, ULONG ulFlags)
{
    if (!pdnDevInst)
        return CR_INVALID_POINTER;
    *pdnDevInst = 0;
    if (ulFlags & ~CM_LOCATE_DEVNODE_BITS)
        return CR_INVALID_FLAG;
    // Checked before the tree is read, so an overlong id is refused as malformed rather than
    // reported as a missing device.
    if (pDeviceID && std::strlen(pDeviceID) > MAX_DEVICE_ID_LEN)
        return CR_INVALID_DEVICE_ID;
    auto tree = current_device_tree();
    if (!tree)
        return CR_FAILURE;
    // No id, or an empty one, names the root of the tree.
    if (!pDeviceID || !*pDeviceID) {
        *pdnDevInst = handle_of_instance(tree->nodes.front().instance_id);
        return CR_SUCCESS;
    }
    // The handle is made from the id as the tree spells it, not as the caller typed it.
    auto index = tree->find(pDeviceID);
    if (!index)
        return CR_NO_SUCH_DEVNODE;
    *pdnDevInst = handle_of_instance(tree->nodes[*index].instance_id);
    return CR_SUCCESS;
}

CONFIGRET WINAPI CM_Get_Child(PDEVINST pdnDevInst, DEVINST dnDevInst, ULONG ulFlags)
{
    return give_relative(pdnDevInst, dnDevInst, ulFlags, first_child);
}

CONFIGRET WINAPI CM_Get_Sibling(PDEVINST pdnDevInst, DEVINST dnDevInst, ULONG ulFlags)
{
    return give_relative(pdnDevInst, dnDevInst, ulFlags, next_sibling);
}

CONFIGRET WINAPI CM_Get_Parent(PDEVINST pdnDevInst, DEVINST dnDevInst, ULONG ulFlags)
{
    return give_relative(pdnDevInst, dnDevInst, ulFlags, parent_of);
}

// The length leaves out the terminator, so a caller who wants a terminated string from
// CM_Get_Device_IDA must pass a buffer one larger.
CONFIGRET WINAPI CM_Get_Device_ID_Size(PULONG pulLen, DEVINST dnDevInst, ULONG ulFlags)
{
    if (!pulLen)
        return CR_INVALID_POINTER;
    *pulLen = 0;
    if (ulFlags != 0)
        return CR_INVALID_FLAG;
    return with_node(dnDevInst, [&](const host::DeviceTree &tree, int index) -> CONFIGRET {
        *pulLen = static_cast<ULONG>(tree.nodes[index].instance_id.size());
        return CR_SUCCESS;
    });
}

// The id without its terminator when it just fits, and as much as fits with CR_BUFFER_SMALL.
CONFIGRET WINAPI CM_Get_Device_IDA(DEVINST dnDevInst, PCHAR Buffer, ULONG BufferLen, ULONG ulFlags)
{
    if (!Buffer || BufferLen == 0)
        return CR_INVALID_POINTER;
    if (ulFlags != 0)
        return CR_INVALID_FLAG;
    return with_node(dnDevInst, [&](const host::DeviceTree &tree, int index) -> CONFIGRET {
        const std::string &id = tree.nodes[index].instance_id;
        // For an id of 5 characters, a buffer of 6 gets the id and a terminator, one of 5 gets the
        // id alone and still CR_SUCCESS, and one of 4 gets four characters, no terminator and
        // CR_BUFFER_SMALL.
        std::size_t copied = std::min<std::size_t>(id.size(), BufferLen);
        std::memcpy(Buffer, id.data(), copied);
        if (copied < BufferLen)
            Buffer[copied] = '\0';
        return copied < id.size() ? CR_BUFFER_SMALL : CR_SUCCESS;
    });
}

CONFIGRET WINAPI CM_Get_DevNode_Status(PULONG pulStatus, PULONG pulProblemNumber, DEVINST dnDevInst, ULONG ulFlags)
{
    if (!pulStatus || !pulProblemNumber)
        return CR_INVALID_POINTER;
    *pulStatus = 0;
    *pulProblemNumber = 0;
    if (ulFlags != 0)
        return CR_INVALID_FLAG;
    // Both numbers come from the same reading of the tree, so they belong together. On any failure
    // past the pointer check they stay 0.
    return with_node(dnDevInst, [&](const host::DeviceTree &tree, int index) -> CONFIGRET {
        *pulStatus = tree.nodes[index].status;
        *pulProblemNumber = tree.nodes[index].problem;
        return CR_SUCCESS;
    });
}
