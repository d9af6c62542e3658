#include "nt/fs/hostfs/AttributeStore.h"

#include "base/PrivateFiles.h"
#include "nt/fs/hostfs/HeldFolder.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

namespace nt::fs::hostfs {
namespace {

constexpr const char *attribute_name = "user.korvana.attributes";
constexpr const char *probe_name = ".korvana-probe";

// The record: the attribute bits (4 bytes, little-endian), then the creation time (8) when set,
// then the security descriptor when one was set; a record with a descriptor but no creation
// time holds no_creation_time in its place.
constexpr std::size_t bits_size = 4;
constexpr std::size_t with_time_size = 12;
constexpr LONGLONG no_creation_time = -1;
constexpr std::size_t largest_record = with_time_size + 0x10000;

// getxattrat(2) of Linux 6.13, which the C library here does not wrap yet: its number (one for
// every architecture, as for each call added since Linux 5.1) and the record it takes the buffer in.
constexpr long getxattrat_call = 464;
struct XattrArguments {
    std::uint64_t value; // the buffer's address
    std::uint32_t size;
    std::uint32_t flags;
};
static_assert(sizeof(XattrArguments) == 16 && offsetof(XattrArguments, size) == 8);

std::string sidecar_of(const std::string &path)
{
    std::size_t slash = path.rfind('/');
    return path.substr(0, slash + 1) + std::string(sidecar_prefix) + path.substr(slash + 1);
}

// The host's own files are made afresh in the folder held open: what stood under the name goes
// first (only the name: a link's target and a hard link's other names stay as they were), and
// the file is then created where nothing is, never through a link.
HostDescriptor create_own_file(int folder, const std::string &name, mode_t mode)
{
    (void)::unlinkat(folder, name.c_str(), 0);
    HostDescriptor made(::openat(folder, name.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_NOFOLLOW | O_CLOEXEC, mode));
    if (made && ::fchmod(made.get(), mode) != 0)
        return HostDescriptor{};
    return made;
}

// The attribute of the entry `name` of a folder held open, looked up in that folder alone rather
// than along the whole path from the host's root; a host older than the call answers ENOSYS, and
// is not asked again.
ssize_t attribute_in(int folder, const std::string &name, unsigned char *into, std::size_t room)
{
    static std::atomic<bool> host_lacks_call{false};
    if (host_lacks_call.load(std::memory_order_relaxed)) {
        errno = ENOSYS;
        return -1;
    }
    XattrArguments arguments{reinterpret_cast<std::uint64_t>(into), static_cast<std::uint32_t>(room), 0};
    auto size = static_cast<ssize_t>(
        ::syscall(getxattrat_call, folder, name.c_str(), 0, attribute_name, &arguments, sizeof arguments));
    if (size < 0 && errno == ENOSYS)
        host_lacks_call.store(true, std::memory_order_relaxed);
    return size;
}

WindowsMetadata decode(const unsigned char *record, std::size_t size)
{
    WindowsMetadata metadata;
    if (size >= bits_size)
        std::memcpy(&metadata.attributes, record, bits_size);
    metadata.attributes &= kept_attributes;
    if (size >= with_time_size) {
        LONGLONG time = 0;
        std::memcpy(&time, record + bits_size, sizeof time);
        if (time != no_creation_time)
            metadata.creation_time = time;
    }
    if (size > with_time_size) {
        auto *descriptor = reinterpret_cast<const std::byte *>(record + with_time_size);
        metadata.security.assign(descriptor, descriptor + (size - with_time_size));
    }
    return metadata;
}

// A record read into the small buffer: the call never gives more than the buffer holds, and
// saying so keeps the compiler from seeing a descriptor beyond it.
WindowsMetadata decode_small(const unsigned char (&small)[with_time_size], ssize_t size)
{
    return decode(small, std::min(static_cast<std::size_t>(size), sizeof small));
}

std::vector<unsigned char> encode(const WindowsMetadata &metadata)
{
    bool time_slot = metadata.creation_time || !metadata.security.empty();
    std::vector<unsigned char> record(time_slot ? with_time_size : bits_size);
    ULONG bits = metadata.attributes & kept_attributes;
    std::memcpy(record.data(), &bits, bits_size);
    if (time_slot) {
        LONGLONG time = metadata.creation_time.value_or(no_creation_time);
        std::memcpy(record.data() + bits_size, &time, sizeof time);
    }
    auto *descriptor = reinterpret_cast<const unsigned char *>(metadata.security.data());
    record.insert(record.end(), descriptor, descriptor + metadata.security.size());
    return record;
}

} // namespace

bool is_sidecar_name(std::string_view name)
{
    return name.substr(0, sidecar_prefix.size()) == sidecar_prefix || name == probe_name;
}

AttributeStore MetadataStore::probe(const std::string &folder)
{
    HostDescriptor held(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!held)
        return AttributeStore::sidecar_files;
    HostDescriptor probe = create_own_file(held.get(), probe_name, platform::private_file_mode);
    if (!probe)
        return AttributeStore::sidecar_files;
    unsigned char nothing[bits_size] = {};
    bool takes = ::fsetxattr(probe.get(), attribute_name, nothing, sizeof nothing, 0) == 0;
    (void)::unlinkat(held.get(), probe_name, 0);
    return takes ? AttributeStore::extended_attributes : AttributeStore::sidecar_files;
}

WindowsMetadata MetadataStore::read(const std::string &path) const
{
    if (kind_ == AttributeStore::extended_attributes)
        return read_attribute(path);
    // A sidecar is read only when it is a plain file of its own: a link or a pipe under its name
    // reads as nothing kept.
    HeldFolder sidecar = hold_folder_of(root_, sidecar_of(path));
    if (!sidecar.folder)
        return {};
    return read_sidecar(sidecar.folder.get(), sidecar.name);
}

WindowsMetadata MetadataStore::read_in(int folder, const std::string &name, const std::string &path) const
{
    if (kind_ == AttributeStore::sidecar_files)
        return read_sidecar(folder, std::string(sidecar_prefix) + name);
    unsigned char small[with_time_size];
    ssize_t size = attribute_in(folder, name, small, sizeof small);
    if (size > 0)
        return decode_small(small, size);
    // A larger record, or a host that has no call for an attribute by folder and name.
    return size < 0 && (errno == ERANGE || errno == ENOSYS) ? read_attribute(path) : WindowsMetadata{};
}

// Most files keep only their bits and a time: those are read into a small record on the stack,
// and only a record that holds a descriptor is read again at its own size.
WindowsMetadata MetadataStore::read_attribute(const std::string &path)
{
    unsigned char small[with_time_size];
    ssize_t size = ::getxattr(path.c_str(), attribute_name, small, sizeof small);
    if (size > 0)
        return decode_small(small, size);
    if (size == 0 || errno != ERANGE)
        return {};
    std::vector<unsigned char> record(largest_record);
    size = ::getxattr(path.c_str(), attribute_name, record.data(), record.size());
    return size > 0 ? decode(record.data(), static_cast<std::size_t>(size)) : WindowsMetadata{};
}

WindowsMetadata MetadataStore::read_sidecar(int folder, const std::string &name)
{
    HostDescriptor fd(::openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat status {};
    if (!fd || ::fstat(fd.get(), &status) != 0 || !S_ISREG(status.st_mode) || status.st_size <= 0)
        return {};
    std::vector<unsigned char> record(std::min<std::size_t>(static_cast<std::size_t>(status.st_size), largest_record));
    ssize_t size = ::read(fd.get(), record.data(), record.size());
    return size > 0 ? decode(record.data(), static_cast<std::size_t>(size)) : WindowsMetadata{};
}

Result<void> MetadataStore::write(const std::string &path, const WindowsMetadata &metadata) const
{
    std::vector<unsigned char> record = encode(metadata);
    if (kind_ == AttributeStore::extended_attributes) {
        if (::setxattr(path.c_str(), attribute_name, record.data(), record.size(), 0) != 0)
            return fail(STATUS_ACCESS_DENIED);
        return {};
    }
    HeldFolder sidecar = hold_folder_of(root_, sidecar_of(path));
    if (!sidecar.folder)
        return fail(STATUS_ACCESS_DENIED);
    HostDescriptor fd = create_own_file(sidecar.folder.get(), sidecar.name, platform::private_file_mode);
    if (!fd)
        return fail(STATUS_ACCESS_DENIED);
    if (::write(fd.get(), record.data(), record.size()) != static_cast<ssize_t>(record.size()))
        return fail(STATUS_DISK_FULL);
    return {};
}

void MetadataStore::moved(const std::string &from, const std::string &to) const
{
    if (kind_ != AttributeStore::sidecar_files)
        return;
    (void)::unlink(sidecar_of(to).c_str()); // a file replaced takes its attributes with it
    (void)::rename(sidecar_of(from).c_str(), sidecar_of(to).c_str());
}

void MetadataStore::removed(const std::string &path) const
{
    if (kind_ == AttributeStore::sidecar_files)
        (void)::unlink(sidecar_of(path).c_str());
}

} // namespace nt::fs::hostfs
