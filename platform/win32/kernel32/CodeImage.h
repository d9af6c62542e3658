// A library with code: a shared object the machine keeps as a file of its drives, opened from
// the bytes LoadLibraryA read (through a memory file, so that it loads from any drive the kernel
// serves, a volume's file system included) and closed when it goes. Its calls into the platform
// resolve against the program that loads it, which exports them.
#pragma once

#include <windef.h>

#include <memory>
#include <string_view>

namespace win32 {

class CodeImage {
public:
    // Null when the bytes are not a shared object this process can load.
    static std::unique_ptr<CodeImage> open(std::string_view bytes);
    ~CodeImage();
    CodeImage(const CodeImage &) = delete;
    CodeImage &operator=(const CodeImage &) = delete;

    FARPROC symbol(const char *name) const;

private:
    explicit CodeImage(void *library) : library_(library) {}
    void *library_;
};

// Whether a file's bytes begin as a shared object does.
bool is_code_image(std::string_view bytes);

} // namespace win32
