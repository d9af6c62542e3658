/*
 * Writes and reads the memory block that carries a list of dropped files. drop_files_block lays
 * the names out in one allocation, and dropped_names checks such a block and copies its names out,
 * turning UTF-16 ones into ANSI. DragQueryFileA answers from dropped_names and keeps nothing
 * between calls, so each call reads the block again.
 */
#include "win32/shell32/DroppedFiles.h"

#include <windows.h>

#include <cstring>

namespace win32::shell {
namespace {

// Nothing sensible lies beyond this; a block claiming more is taken as damaged.
constexpr std::size_t name_limit = 32768;

std::string ansi_of(const char16_t *wide, std::size_t length)
{
    // WideCharToMultiByte fails on a length of zero, so an empty name is answered here. The first
    // call below only measures; as the length is given, no NUL is counted.
    if (length == 0)
        return {};
    int size = WideCharToMultiByte(CP_ACP, 0, wide, static_cast<int>(length), nullptr, 0, nullptr, nullptr);
    std::string text(static_cast<std::size_t>(size > 0 ? size : 0), '\0');
    if (size > 0)
        WideCharToMultiByte(CP_ACP, 0, wide, static_cast<int>(length), text.data(), size, nullptr, nullptr);
    return text;
}

template <typename Char>
std::vector<std::string> names_after(const std::byte *names, const std::byte *end)
{
    std::vector<std::string> found;
    const Char *at = reinterpret_cast<const Char *>(names);
    const Char *last = reinterpret_cast<const Char *>(end);
    while (at < last && *at != 0) {
        const Char *start = at;
        while (at < last && *at != 0 && static_cast<std::size_t>(at - start) < name_limit)
            ++at;
        // A name that meets the block's end or the limit before its NUL is dropped and ends the
        // reading; names found earlier are kept.
        if (at == last || *at != 0)
            break;
        if constexpr (sizeof(Char) == 1)
            found.emplace_back(reinterpret_cast<const char *>(start), static_cast<std::size_t>(at - start));
        else
            found.push_back(ansi_of(start, static_cast<std::size_t>(at - start)));
        ++at;
    }
    return found;
}

} // namespace

HGLOBAL drop_files_block(const std::vector<std::string> &paths)
{
    // The extra byte is the NUL that ends the list. With a 20-byte header, "C:\a" and "C:\bc" need
    // 20 + 1 + 5 + 6 = 32 bytes.
    std::size_t size = sizeof(DROPFILES) + 1;
    for (const std::string &path : paths)
        size += path.size() + 1;
    // GHND also zeroes the memory, which supplies the final NUL that the loop below does not
    // write. An empty path among the names would look like that NUL and end the list early.
    HGLOBAL block = GlobalAlloc(GHND, size);
    auto *bytes = block ? static_cast<char *>(GlobalLock(block)) : nullptr;
    if (!bytes) {
        if (block)
            GlobalFree(block);
        return nullptr;
    }
    DROPFILES header{};
    header.pFiles = sizeof(DROPFILES);
    std::memcpy(bytes, &header, sizeof header);
    char *name = bytes + sizeof(DROPFILES);
    for (const std::string &path : paths) {
        std::memcpy(name, path.c_str(), path.size() + 1);
        name += path.size() + 1;
    }
    GlobalUnlock(block);
    return block;
}

std::vector<std::string> dropped_names(HDROP drop)
{
    HGLOBAL block = reinterpret_cast<HGLOBAL>(drop);
    SIZE_T size = GlobalSize(block);
    // GlobalSize gives 0 for a bad handle, so that and a block too short for the header are both
    // turned away before locking.
    auto *bytes = size >= sizeof(DROPFILES) ? static_cast<const std::byte *>(GlobalLock(block)) : nullptr;
    if (!bytes)
        return {};
    DROPFILES header{};
    std::memcpy(&header, bytes, sizeof header);
    std::vector<std::string> names;
    // The offset comes from the block itself, so it must lie past the header and inside the block
    // before it is followed.
    if (header.pFiles >= sizeof(DROPFILES) && header.pFiles < size)
        names = header.fWide ? names_after<char16_t>(bytes + header.pFiles, bytes + size)
                             : names_after<char>(bytes + header.pFiles, bytes + size);
    GlobalUnlock(block);
    return names;
}

} // namespace win32::shell

UINT WINAPI DragQueryFileA(HDROP hDrop, UINT iFile, LPSTR lpszFile, UINT cch)
{
    std::vector<std::string> names = win32::shell::dropped_names(hDrop);
    if (iFile == 0xFFFFFFFF)
        return static_cast<UINT>(names.size());
    if (iFile >= names.size())
        return 0;
    const std::string &name = names[iFile];
    // Without a buffer the length the name needs, its NUL not counted.
    if (lpszFile == nullptr)
        return static_cast<UINT>(name.size());
    if (cch == 0)
        return 0;
    // cch counts the NUL: a name of 10 characters with cch 5 gives 4 characters and returns 4. The
    // test for zero above keeps cch - 1 from wrapping round.
    std::size_t copied = std::min<std::size_t>(name.size(), cch - 1);
    std::memcpy(lpszFile, name.data(), copied);
    lpszFile[copied] = '\0';
    return static_cast<UINT>(copied);
}
