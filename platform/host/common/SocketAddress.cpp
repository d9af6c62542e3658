/*
 * Turns a filesystem path into a Unix socket address and passes it to bind or connect. Both go
 * through with_address, which owns the folder descriptor a long path needs and so must make the
 * call before it returns.
 */
#include "host/common/SocketAddress.h"

#include "host/common/UniqueFd.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/un.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace host {
namespace {

// Calls `use` with an address naming `path`; a folder descriptor it needs stays open meanwhile.
template <typename Use>
bool with_address(const std::filesystem::path &path, Use use)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::string name = path.string();
    UniqueFd folder;
    // sun_path holds 108 bytes on Linux, terminator included: a 107-byte path goes in directly, a
    // 108-byte one takes the detour.
    if (name.size() >= sizeof(address.sun_path)) {
        folder.reset(::open(path.parent_path().c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
        if (!folder)
            return false;
        // With descriptor 7 this gives /proc/self/fd/7/kernel.sock, 27 bytes however deep the
        // folder lies. Only a very long file name can still overflow.
        name = "/proc/self/fd/" + std::to_string(folder.get()) + "/" + path.filename().string();
        if (name.size() >= sizeof(address.sun_path)) {
            errno = ENAMETOOLONG;
            return false;
        }
    }
    std::memcpy(address.sun_path, name.c_str(), name.size() + 1);
    return use(reinterpret_cast<const sockaddr *>(&address), static_cast<socklen_t>(sizeof(address))) == 0;
}

} // namespace

bool bind_socket(int socket, const std::filesystem::path &path)
{
    return with_address(path, [socket](const sockaddr *address, socklen_t length) {
        return ::bind(socket, address, length);
    });
}

bool connect_socket(int socket, const std::filesystem::path &path)
{
    return with_address(path, [socket](const sockaddr *address, socklen_t length) {
        return ::connect(socket, address, length);
    });
}

} // namespace host
