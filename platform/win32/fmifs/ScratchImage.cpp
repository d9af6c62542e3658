/*
 * Keeps a temporary file as long as a volume, living as long as its object. create sets its
 * length; the tools then work on it through its path, while the methods here use the open
 * descriptor. written_regions asks the file system which parts hold data, so a caller can pass
 * over the holes.
 */
#include "win32/fmifs/ScratchImage.h"

#include "host/common/ScratchImages.h"
#include "win32/ProcessEnvironment.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace win32::fmifs {

FormatResult<std::unique_ptr<ScratchImage>> ScratchImage::create(std::uint64_t length)
{
    host::ScratchFile scratch = host::make_scratch_file(host::MachineLayout{program_machine()});
    if (!scratch.file)
        return platform::fail(FormatError::no_scratch);
    // Owned from here, so a failure below removes the file again.
    std::unique_ptr<ScratchImage> image(new ScratchImage(scratch.path.string(), std::move(scratch.file), length));
    // Extending stores no bytes, and what is never written reads as zeros. The check's copy relies
    // on this when it skips zero chunks.
    if (::ftruncate(image->fd_.get(), static_cast<off_t>(length)) != 0)
        return platform::fail(FormatError::no_scratch);
    return image;
}

ScratchImage::ScratchImage(std::string path, host::UniqueFd fd, std::uint64_t length)
    : path_(std::move(path)), fd_(std::move(fd)), length_(length)
{
}

// The body runs before the members are destroyed, so fd_ is still open during the unlink.
ScratchImage::~ScratchImage()
{
    // Unlinked while still locked, so a start sweeping stale images never sees this one free.
    ::unlink(path_.c_str());
}

FormatResult<std::vector<ImageRegion>> ScratchImage::written_regions() const
{
    std::vector<ImageRegion> regions;
    off_t at = 0;
    auto end = static_cast<off_t>(length_);
    while (at < end) {
        off_t data = ::lseek(fd_.get(), at, SEEK_DATA);
        if (data < 0) {
            if (errno == ENXIO) // nothing but a hole from here on
                break;
            return platform::fail(FormatError::no_scratch);
        }
        // The end of the file counts as a hole, so data reaching it still gets an end. Data from
        // 4096 up to 8192 gives the region {4096, 4096}, and the search goes on at 8192.
        off_t hole = ::lseek(fd_.get(), data, SEEK_HOLE);
        if (hole < 0)
            return platform::fail(FormatError::no_scratch);
        regions.push_back({static_cast<std::uint64_t>(data), static_cast<std::uint64_t>(hole - data)});
        at = hole;
    }
    return regions;
}

FormatStep ScratchImage::read(std::uint64_t offset, std::uint8_t *into, std::size_t length) const
{
    std::size_t done = 0;
    while (done < length) {
        ssize_t got = ::pread(fd_.get(), into + done, length - done, static_cast<off_t>(offset + done));
        if (got < 0 && errno == EINTR)
            continue;
        // Zero means the file ended before `length` bytes were read, so a range past the end fails
        // rather than leaving part of the buffer unfilled.
        if (got <= 0)
            return platform::fail(FormatError::no_scratch);
        done += static_cast<std::size_t>(got);
    }
    return std::monostate{};
}

FormatStep ScratchImage::write(std::uint64_t offset, const std::uint8_t *from, std::size_t length)
{
    std::size_t done = 0;
    while (done < length) {
        // pwrite may take fewer bytes than asked, so each round continues after those already
        // written. It leaves the file position alone, as pread does.
        ssize_t put = ::pwrite(fd_.get(), from + done, length - done, static_cast<off_t>(offset + done));
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            return platform::fail(FormatError::no_scratch);
        done += static_cast<std::size_t>(put);
    }
    return std::monostate{};
}

} // namespace win32::fmifs
