/*
 * Builds the command line of a file-system maker and runs such tools as child processes.
 * tool_command picks the FAT or NTFS builder, which turns the request and the device's shape into
 * options or refuses with bad_request. run_tool_for_status finds the program, spawns it and waits
 * for its exit status; run_tool adds the rule that a nonzero status is a failure. No shell stands
 * between, so a label with spaces stays one argument.
 */
#include "win32/fmifs/FormatTool.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace win32::fmifs {
namespace {

constexpr std::uint64_t mib = 1ull << 20;
// Below this the tool picks FAT12 or FAT16 by the cluster count, as Windows does for "FAT";
// above it mkfs.fat would pick FAT32, which "FAT" never means.
constexpr std::uint64_t fat_tool_choice_limit = 512 * mib;
constexpr std::uint32_t max_sectors_per_cluster = 128;
constexpr std::size_t max_fat_label = 11;
constexpr std::size_t max_ntfs_label = 128;
// The system folders a user's PATH often leaves out; the makers live there on Debian.
constexpr const char *system_folders[] = {"/usr/sbin", "/sbin", "/usr/bin", "/bin"};

// Clearing the lowest set bit leaves zero only for a power of two: 8 & 7 is 0, 12 & 11 is 8. Zero
// itself is refused.
bool is_power_of_two(std::uint32_t value) { return value && !(value & (value - 1)); }

FormatResult<std::vector<std::string>> fat_command(const FormatRequest &request, const DeviceShape &shape,
                                                   const std::string &image_path)
{
    std::vector<std::string> command{"mkfs.fat"};
    if (request.file_system == FileSystemKind::fat32)
        command.insert(command.end(), {"-F", "32"});
    else if (shape.length >= fat_tool_choice_limit)
        command.insert(command.end(), {"-F", "16"});
    if (request.cluster_bytes) {
        // mkfs.fat takes the cluster size in sectors: 4096 bytes on 512-byte sectors become "-s
        // 8". With such sectors 65536 bytes make 128, the most allowed, and 131072 make 256 and
        // are refused. The remainder test catches sizes such as 1000 that the division would round
        // down.
        std::uint32_t sectors = request.cluster_bytes / shape.sector_bytes;
        if (request.cluster_bytes % shape.sector_bytes || !is_power_of_two(sectors) || sectors > max_sectors_per_cluster)
            return platform::fail(FormatError::bad_request);
        command.insert(command.end(), {"-s", std::to_string(sectors)});
    }
    if (request.label.size() > max_fat_label)
        return platform::fail(FormatError::bad_request);
    if (!request.label.empty())
        command.insert(command.end(), {"-n", request.label});
    command.insert(command.end(), {"-S", std::to_string(shape.sector_bytes), "-h", std::to_string(shape.hidden_sectors)});
    // The geometry is passed only when both halves are known, as "255/63" for 255 heads and 63
    // sectors per track.
    if (shape.heads && shape.sectors_per_track)
        command.insert(command.end(),
                       {"-g", std::to_string(shape.heads) + "/" + std::to_string(shape.sectors_per_track)});
    command.push_back(image_path);
    return command;
}

FormatResult<std::vector<std::string>> ntfs_command(const FormatRequest &request, const DeviceShape &shape,
                                                    const std::string &image_path)
{
    // Always quick: a full format writes every sector of the image to the device anyway, so
    // the tool's own zeroing would only fill the scratch image.
    std::vector<std::string> command{"mkntfs", "--force", "--quick"};
    if (request.cluster_bytes) {
        // mkntfs takes the cluster size in bytes, so there is no division here: with 512-byte
        // sectors 4096 passes, while 256 is below one sector and refused.
        if (!is_power_of_two(request.cluster_bytes) || request.cluster_bytes < shape.sector_bytes)
            return platform::fail(FormatError::bad_request);
        command.insert(command.end(), {"-c", std::to_string(request.cluster_bytes)});
    }
    if (request.label.size() > max_ntfs_label)
        return platform::fail(FormatError::bad_request);
    if (!request.label.empty())
        command.insert(command.end(), {"-L", request.label});
    // The letters differ from mkfs.fat's: here -s is the sector size and -S the sectors per track,
    // while there -S is the sector size and -s the sectors per cluster.
    command.insert(command.end(), {"-s", std::to_string(shape.sector_bytes), "-p", std::to_string(shape.hidden_sectors),
                                   "-H", std::to_string(shape.heads), "-S", std::to_string(shape.sectors_per_track)});
    command.push_back(image_path);
    return command;
}

// The PATH folders are tried first, in their order, then the system folders. An empty result means
// the tool was found in none of them.
std::string find_tool(const std::string &name)
{
    std::vector<std::string> folders;
    if (const char *path = std::getenv("PATH")) {
        std::string list = path;
        for (std::size_t start = 0; start <= list.size();) {
            std::size_t end = list.find(':', start);
            if (end == std::string::npos)
                end = list.size();
            // Empty PATH entries, as in "/bin::/sbin", are skipped; a shell would take them for
            // the current folder.
            if (end > start)
                folders.push_back(list.substr(start, end - start));
            start = end + 1;
        }
    }
    folders.insert(folders.end(), std::begin(system_folders), std::end(system_folders));
    for (const std::string &folder : folders) {
        std::string candidate = folder + "/" + name;
        if (::access(candidate.c_str(), X_OK) == 0)
            return candidate;
    }
    return {};
}

} // namespace

FormatResult<std::vector<std::string>> tool_command(const FormatRequest &request, const DeviceShape &shape,
                                                    const std::string &image_path)
{
    // Must come before the builders, as fat_command divides by the sector size.
    if (!shape.sector_bytes)
        return platform::fail(FormatError::device_failed);
    if (request.file_system == FileSystemKind::ntfs)
        return ntfs_command(request, shape, image_path);
    return fat_command(request, shape, image_path);
}

FormatStep run_tool(const std::vector<std::string> &command)
{
    auto status = run_tool_for_status(command);
    if (!status)
        return platform::fail(status.error());
    if (status.value() != 0)
        return platform::fail(FormatError::tool_failed);
    return std::monostate{};
}

FormatResult<int> run_tool_for_status(const std::vector<std::string> &command)
{
    // The command must hold at least the tool's name, since front() needs an element.
    std::string program = find_tool(command.front());
    if (program.empty())
        return platform::fail(FormatError::tool_missing);
    // These pointers borrow the strings of `command`, which must stay unchanged until the spawn
    // returns. The null pointer added at the end is how the child finds where its arguments stop.
    std::vector<char *> arguments;
    for (const std::string &argument : command)
        arguments.push_back(const_cast<char *>(argument.c_str()));
    arguments.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // A tool that asks a question reads end of file at once instead of waiting for an answer
    // nobody gives.
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t child = 0;
    int spawned = ::posix_spawn(&child, program.c_str(), &actions, nullptr, arguments.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn returns its error number directly and does not report through errno.
    if (spawned != 0)
        return platform::fail(FormatError::tool_missing);
    int status = 0;
    // A signal can interrupt the wait while the child still runs, so EINTR waits again; giving up
    // there would leave the image in use by a running tool.
    while (::waitpid(child, &status, 0) < 0)
        if (errno != EINTR)
            return platform::fail(FormatError::tool_failed);
    // A child killed by a signal has no exit status to pass on.
    if (!WIFEXITED(status))
        return platform::fail(FormatError::tool_failed);
    return WEXITSTATUS(status);
}

} // namespace win32::fmifs
