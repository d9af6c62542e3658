/*
 * Brings a file that only the machine's own file calls can reach into an ordinary Linux
 * descriptor. load_image_into_memory creates an in-memory file, has copy_image fill it chunk by
 * chunk through KernelServices, then seals it and hands it over. The descriptor returned is what
 * holds_elf_image and loader_path_of work on, so the caller must keep it open for as long as the
 * path is in use.
 */
#include "host/common/MemoryImage.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace host {
namespace {

constexpr size_t read_chunk_bytes = 1 << 20;

// The handle closes whatever way the copy ends.
class OpenImage {
public:
    OpenImage(KernelServices &kernel, KernelHandle handle) : kernel_(kernel), handle_(handle) {}
    OpenImage(const OpenImage &) = delete;
    OpenImage &operator=(const OpenImage &) = delete;
    ~OpenImage() { kernel_.close(handle_); }

    KernelHandle handle() const { return handle_; }

private:
    KernelServices &kernel_;
    KernelHandle handle_;
};

NtResult<OpenedFile> open_for_reading(KernelServices &kernel, std::u16string_view nt_path)
{
    CreateFileRequest request;
    request.path = std::u16string(nt_path);
    // FILE_SYNCHRONOUS_IO_NONALERT is only accepted together with SYNCHRONIZE access, so the two
    // must stay paired.
    request.desired_access = FILE_READ_DATA | FILE_READ_ATTRIBUTES | SYNCHRONIZE;
    request.share_access = FILE_SHARE_READ;
    request.disposition = FILE_OPEN;
    request.create_options = FILE_NON_DIRECTORY_FILE | FILE_SYNCHRONOUS_IO_NONALERT;
    return kernel.create_file(request);
}

// A file's whole piece, retried after a signal (write_fully is for sockets).
bool write_piece(int target, std::span<const std::byte> piece)
{
    // write may take part of a piece: when 300 of 1000 bytes go out, the span shrinks to the last
    // 700 and the loop goes on.
    while (!piece.empty()) {
        ssize_t put = ::write(target, piece.data(), piece.size());
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            return false;
        piece = piece.subspan(static_cast<std::size_t>(put));
    }
    return true;
}

} // namespace

NTSTATUS copy_image(KernelServices &kernel, std::u16string_view nt_path, int target)
{
    auto opened = open_for_reading(kernel, nt_path);
    if (!opened)
        return opened.error();
    OpenImage file(kernel, opened.value().handle);
    std::vector<std::byte> chunk(read_chunk_bytes);
    // The end shows either as STATUS_END_OF_FILE or as a read of zero bytes, so an empty file
    // succeeds with nothing written.
    for (LONGLONG offset = 0;;) {
        auto got = kernel.read(file.handle(), offset, chunk);
        if (!got && got.error() == STATUS_END_OF_FILE)
            return STATUS_SUCCESS;
        if (!got)
            return got.error();
        if (got.value() == 0)
            return STATUS_SUCCESS;
        // Only the bytes just read are valid; the rest of the buffer may still hold the chunk
        // before.
        if (!write_piece(target, std::span<const std::byte>(chunk).first(got.value())))
            return STATUS_INSUFFICIENT_RESOURCES;
        offset += got.value();
    }
}

NtResult<UniqueFd> load_image_into_memory(KernelServices &kernel, std::u16string_view nt_path, const std::string &name)
{
    // Without MFD_ALLOW_SEALING the memory file refuses the seals added below.
    UniqueFd image(::memfd_create(name.c_str(), MFD_CLOEXEC | MFD_ALLOW_SEALING));
    if (!image)
        return platform::fail(STATUS_INSUFFICIENT_RESOURCES);
    if (NTSTATUS status = copy_image(kernel, nt_path, image.get()); !NT_SUCCESS(status))
        return platform::fail(status);
    // What runs is what was read: nobody changes the copy after it is made.
    ::fcntl(image.get(), F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL);
    return image;
}

bool holds_elf_image(const UniqueFd &image)
{
    char magic[4] = {};
    // pread leaves the file position alone, and an image under four bytes gives a short count,
    // hence false. The literal is split because E is a hex digit and would be taken into the \x
    // escape.
    return ::pread(image.get(), magic, sizeof magic, 0) == sizeof magic && std::memcmp(magic, "\x7f" "ELF", 4) == 0;
}

std::string loader_path_of(const UniqueFd &image)
{
    return "/proc/self/fd/" + std::to_string(image.get());
}

} // namespace host
