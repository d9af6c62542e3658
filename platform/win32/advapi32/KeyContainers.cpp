/*
 * Records key containers as files on disk, in one folder per user under the machine's folder. Both
 * the user and the container name pass through the same escaping before they become path
 * components, so lookup and creation agree on the file. A container exists exactly when its
 * regular file does, and create makes the folders first and then the file. Nothing is cached in
 * the object, so each call asks the file system anew.
 */
#include "win32/advapi32/KeyContainers.h"

#include "base/PrivateFiles.h"
#include "host/common/UniqueFd.h"

#include <winerror.h>

#include <fcntl.h>

#include <cerrno>
#include <climits>
#include <cstdio>

namespace win32::crypt {
namespace {

constexpr const char *store_folder = "keysets";

// Container and user names are the caller's text; escaping keeps each one a single plain file
// name, whatever separators or dots it holds.
std::string file_name_of(const std::string &name)
{
    std::string escaped;
    for (unsigned char c : name) {
        // The ranges are spelled out so that the result does not depend on the locale. '%' is not
        // plain, so "a.b" becomes "a%2Eb" and a literal "a%2Eb" becomes "a%252Eb"; two names never
        // share a file.
        bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
                     c == '-' || c == ' ';
        if (plain) {
            escaped += static_cast<char>(c);
        } else {
            // Room for '%', two hex digits and the NUL.
            char code[4];
            std::snprintf(code, sizeof(code), "%%%02X", c);
            escaped += code;
        }
    }
    // An empty name would make the path the folder itself. A lone "%" cannot clash with another
    // name, as an escape has three characters.
    return escaped.empty() ? std::string("%") : escaped;
}

} // namespace

KeyContainers::KeyContainers(const std::filesystem::path &machine, const std::string &user)
    : store_(machine / store_folder / file_name_of(user))
{
}

std::filesystem::path KeyContainers::file_of(const std::string &container) const
{
    return store_ / file_name_of(container);
}

bool KeyContainers::can_hold(const std::string &container) const
{
    // The limit applies to the escaped name: 100 dots take 300 bytes and do not fit where NAME_MAX
    // is 255.
    return file_name_of(container).size() <= NAME_MAX;
}

bool KeyContainers::exists(const std::string &container) const
{
    // A file system error counts as "does not exist" instead of throwing.
    std::error_code ignored;
    return std::filesystem::is_regular_file(file_of(container), ignored);
}

Result<bool> KeyContainers::create(const std::string &container) const
{
    if (!platform::make_private_folders(store_))
        return platform::fail(static_cast<DWORD>(NTE_FAIL));
    // O_EXCL lets the open itself detect an existing container, so no separate exists() call can
    // be overtaken by another process.
    host::UniqueFd file(platform::open_private_file(file_of(container), O_WRONLY | O_EXCL));
    if (!file)
        return platform::fail(static_cast<DWORD>(errno == EEXIST ? NTE_EXISTS : NTE_FAIL));
    return true;
}

} // namespace win32::crypt
