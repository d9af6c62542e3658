// Files and folders only their owner may open. A machine holds its owner's secrets (hives, key
// containers, containers, the password file), so everything it makes is 0600 or 0700 whatever the
// umask of the program that made it: the mode is given at creation, where a umask can only narrow
// it, and then set again, so a umask that took the owner's own bits away takes nothing either.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string_view>

namespace platform {

constexpr mode_t private_file_mode = 0600;
constexpr mode_t private_folder_mode = 0700;

// open(2) with O_CREAT and O_CLOEXEC added to `flags`: a descriptor of a file of mode 0600, or -1
// with errno set. A file that was there already is brought to 0600 too.
int open_private_file(const std::filesystem::path &path, int flags);
// `content` as the whole of the 0600 file `path`; false with errno set unless all of it was written.
bool write_private_file(const std::filesystem::path &path, std::string_view content);
// mkdir(2) of one folder at 0700: 0, or -1 with errno set.
int make_private_folder(const std::filesystem::path &path);
// `path` and each missing folder above it, every one it makes 0700; false with errno set unless
// `path` is a folder afterwards.
bool make_private_folders(const std::filesystem::path &path);

} // namespace platform
