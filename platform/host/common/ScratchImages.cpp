/*
 * Creates scratch files and clears out abandoned ones, with an flock as the only sign of life
 * between the two. The lock belongs to the open descriptor, so it ends when ScratchFile's
 * descriptor closes or its process dies, however that happens.
 */
#include "host/common/ScratchImages.h"

#include "base/PrivateFiles.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

namespace host {
namespace {

constexpr const char *scratch_template = "scratch-XXXXXX";

} // namespace

ScratchFile make_scratch_file(const MachineLayout &layout)
{
    ScratchFile scratch;
    if (!platform::make_private_folders(layout.scratch()))
        return scratch;
    std::string path = (layout.scratch() / scratch_template).string();
    // mkostemp writes the chosen name over the X's in path, so path names the real file from here
    // on.
    UniqueFd file(::mkostemp(path.data(), O_CLOEXEC));
    if (!file)
        return scratch;
    if (::fchmod(file.get(), platform::private_file_mode) != 0 || ::flock(file.get(), LOCK_EX | LOCK_NB) != 0) {
        ::unlink(path.c_str());
        return scratch;
    }
    scratch.path = path;
    scratch.file = std::move(file);
    return scratch;
}

void remove_stale_scratch_files(const MachineLayout &layout)
{
    // With an error code given, a missing folder yields an empty loop instead of an exception.
    std::error_code none;
    for (const auto &entry : std::filesystem::directory_iterator(layout.scratch(), none)) {
        UniqueFd file(::open(entry.path().c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
        // A lock taken at once is one no living process holds.
        if (file && ::flock(file.get(), LOCK_EX | LOCK_NB) == 0)
            ::unlink(entry.path().c_str());
    }
}

} // namespace host
