/*
 * Loads a shared object from bytes in memory and looks up its symbols. The bytes are written to an
 * anonymous memory file, whose path under /proc is handed to dlopen; the file is closed on return,
 * while the mappings stay. The resulting object owns the library handle, so pointers got from it
 * must not be used after it is destroyed.
 */
#include "win32/kernel32/CodeImage.h"

#include <dlfcn.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <string>

namespace win32 {
namespace {

// Split in two because a hex escape would take the E as another digit.
constexpr std::string_view elf_magic = "\x7f"
                                       "ELF";

// The memory file lives only while it is being opened: the loader maps what it needs.
class MemoryFile {
public:
    explicit MemoryFile(std::string_view bytes) : fd_(::memfd_create("library", MFD_CLOEXEC))
    {
        if (fd_ >= 0 && !write_all(bytes)) {
            ::close(fd_);
            // Marks the failure for ok() and keeps the destructor from closing the descriptor
            // again.
            fd_ = -1;
        }
    }
    ~MemoryFile()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    MemoryFile(const MemoryFile &) = delete;
    MemoryFile &operator=(const MemoryFile &) = delete;

    bool ok() const { return fd_ >= 0; }
    std::string path() const { return "/proc/self/fd/" + std::to_string(fd_); }

private:
    bool write_all(std::string_view bytes) const
    {
        // A write may take only part of the bytes, so the rest is offered again until none remain.
        while (!bytes.empty()) {
            ssize_t written = ::write(fd_, bytes.data(), bytes.size());
            if (written <= 0)
                return false;
            bytes.remove_prefix(static_cast<std::size_t>(written));
        }
        return true;
    }

    int fd_;
};

} // namespace

bool is_code_image(std::string_view bytes)
{
    // substr shortens itself to what is there, so a file under four bytes simply compares unequal.
    return bytes.substr(0, elf_magic.size()) == elf_magic;
}

std::unique_ptr<CodeImage> CodeImage::open(std::string_view bytes)
{
    MemoryFile file(bytes);
    if (!file.ok())
        return nullptr;
    // Each library keeps its own names to itself: two servers may both define the same ones.
    void *library = ::dlopen(file.path().c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        std::fprintf(stderr, "LoadLibraryA: %s\n", ::dlerror());
        return nullptr;
    }
    return std::unique_ptr<CodeImage>(new CodeImage(library));
}

CodeImage::~CodeImage()
{
    ::dlclose(library_);
}

FARPROC CodeImage::symbol(const char *name) const
{
    return reinterpret_cast<FARPROC>(::dlsym(library_, name));
}

} // namespace win32
