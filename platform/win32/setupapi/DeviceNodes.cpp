/*
 * Gives device instance ids numeric handles that stay the same for the life of the process, and
 * finds nodes by them. One table behind a mutex grows when a new id is met and drops nothing, so a
 * handle outlives its device. A lookup turns the handle into its id and then searches the tree it
 * is given; node indexes, valid for one tree only, are not stored.
 */
#include "win32/setupapi/DeviceNodes.h"

#include "win32/KernelPort.h"

#include <map>
#include <mutex>
#include <vector>

namespace win32::setupapi {
namespace {

// Handle N names ids[N - 1]; zero is no handle.
struct HandleNames {
    std::mutex lock;
    std::vector<std::string> ids;
    std::map<std::string, DEVINST> handles; // by upper-cased id, as ids compare without case
};

HandleNames &names()
{
    static HandleNames instance;
    return instance;
}

std::string upper(std::string text)
{
    for (char &c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

} // namespace

std::optional<host::DeviceTree> current_device_tree()
{
    auto port = kernel_port();
    if (!port)
        return std::nullopt;
    return host::read_device_tree(port->kernel());
}

DEVINST handle_of_instance(const std::string &instance_id)
{
    HandleNames &n = names();
    std::lock_guard guard(n.lock);
    // The 0 is a placeholder: a new id is appended and the list's new size becomes its handle, so
    // the first id gets 1. An id seen before, in any letter case, keeps its handle and its first
    // spelling.
    auto [entry, added] = n.handles.emplace(upper(instance_id), 0);
    if (added) {
        n.ids.push_back(instance_id);
        entry->second = static_cast<DEVINST>(n.ids.size());
    }
    return entry->second;
}

std::optional<std::string> instance_of_handle(DEVINST handle)
{
    HandleNames &n = names();
    std::lock_guard guard(n.lock);
    if (handle == 0 || handle > n.ids.size())
        return std::nullopt;
    return n.ids[handle - 1];
}

NodeLookup find_node(const host::DeviceTree &tree, DEVINST handle)
{
    auto id = instance_of_handle(handle);
    if (!id)
        return {CR_INVALID_DEVNODE, -1};
    auto index = tree.find(*id);
    if (!index)
        return {CR_NO_SUCH_DEVNODE, -1};
    return {CR_SUCCESS, *index};
}

} // namespace win32::setupapi
