/*
 * Checks who owns what before secrets or connections are shared. The folder check yields a
 * one-line reason when ownership or mode bits are wrong, and nothing otherwise, so an empty result
 * means no objection; peer_of is independent of it and asks the kernel about a socket's other end.
 */
#include "host/common/OwnerBoundary.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

namespace host {
namespace {

constexpr mode_t written_by_others = S_IWGRP | S_IWOTH;

std::string octal(mode_t mode)
{
    char text[8];
    // The mask drops the file type bits: 0100775 becomes 0775, which with its terminator fits the
    // buffer.
    std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode & 07777));
    return text;
}

// A folder missing is no risk here: whoever goes on to make it makes it 0700.
std::optional<std::string> unsound_folder(const std::filesystem::path &folder)
{
    struct stat status {};
    if (::stat(folder.c_str(), &status) != 0)
        return std::nullopt;
    if (status.st_uid != ::geteuid())
        return folder.string() + " belongs to uid " + std::to_string(status.st_uid) + ", not to this user (uid " +
               std::to_string(::geteuid()) + ")";
    if (status.st_mode & written_by_others)
        return folder.string() + " can be written by other users (mode " + octal(status.st_mode) +
               "); chmod go-w it";
    return std::nullopt;
}

} // namespace

std::optional<ucred> peer_of(int socket)
{
    ucred credentials{};
    socklen_t length = sizeof(credentials);
    if (::getsockopt(socket, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0 || length != sizeof(credentials))
        return std::nullopt;
    return credentials;
}

std::optional<std::string> unsound_machine_folder(const MachineLayout &layout)
{
    // The root comes first because whoever can write there could replace run/ itself.
    if (auto root = unsound_folder(layout.root))
        return "refusing the machine: " + *root;
    if (auto run = unsound_folder(layout.run()))
        return "refusing the machine: " + *run;
    return std::nullopt;
}

} // namespace host
