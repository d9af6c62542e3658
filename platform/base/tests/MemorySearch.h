// Looking for a secret in the memory of a running process: every mapping a program's data can
// live in (heap, stacks, anonymous and shared mappings, writable data of its modules), read
// through /proc/PID/mem. The secret is held masked, so that the search keeps no copy of it that
// it would then find in its own process.
#pragma once

#include "base/Wipe.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace base::testing {

// A byte pattern kept XORed with a mask; it is compared unmasked one byte at a time.
class MaskedPattern {
public:
    static constexpr unsigned char mask = 0xA5;

    explicit MaskedPattern(std::string form) : form_(std::move(form)) {}
    void append(unsigned char plain) { masked_.push_back(static_cast<unsigned char>(plain ^ mask)); }
    const std::string &form() const { return form_; }
    std::size_t size() const { return masked_.size(); }
    bool matches_at(const unsigned char *bytes) const
    {
        for (std::size_t i = 0; i < masked_.size(); i++)
            if (static_cast<unsigned char>(bytes[i] ^ mask) != masked_[i])
                return false;
        return true;
    }

private:
    std::string form_;
    std::vector<unsigned char> masked_;
};

// A text in the two forms a program holds text in: its narrow characters and UTF-16LE.
class MaskedText {
public:
    MaskedText() = default;
    explicit MaskedText(std::string_view text)
    {
        for (char c : text)
            append(c);
    }
    void append(char c)
    {
        patterns_[0].append(static_cast<unsigned char>(c));
        patterns_[1].append(static_cast<unsigned char>(c));
        patterns_[1].append(0);
    }
    const std::vector<MaskedPattern> &patterns() const { return patterns_; }

private:
    std::vector<MaskedPattern> patterns_{MaskedPattern("narrow"), MaskedPattern("UTF-16")};
};

struct Mapping {
    std::uintptr_t start = 0;
    std::uintptr_t end = 0;
    std::string permissions;
    std::string name;
};

// Where a pattern was found: in which form, the mapping's name (empty for an anonymous one) and
// the address.
struct Sighting {
    std::string form;
    std::string mapping;
    std::uintptr_t address = 0;
};

inline std::vector<Mapping> mappings_of(pid_t pid)
{
    std::vector<Mapping> mappings;
    std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
    std::string line;
    while (std::getline(maps, line)) {
        std::istringstream fields(line);
        std::string range, offset, device, inode;
        Mapping mapping;
        fields >> range >> mapping.permissions >> offset >> device >> inode;
        std::getline(fields >> std::ws, mapping.name);
        std::size_t dash = range.find('-');
        mapping.start = std::stoull(range.substr(0, dash), nullptr, 16);
        mapping.end = std::stoull(range.substr(dash + 1), nullptr, 16);
        mappings.push_back(mapping);
    }
    return mappings;
}

// Code and read-only data of a module cannot take a copy made at run time; the kernel's own
// pages of the process cannot be read through its memory file. A mapping far larger than any
// data of these programs is a reservation, such as a sanitizer's shadow memory, which read page
// by page would take hours.
inline bool may_hold_data(const Mapping &mapping)
{
    constexpr std::uintptr_t largest_data_mapping = std::uintptr_t{1} << 30;
    if (mapping.permissions.empty() || mapping.permissions[0] != 'r' ||
        mapping.end - mapping.start > largest_data_mapping)
        return false;
    if (mapping.name == "[vvar]" || mapping.name == "[vvar_vclock]" || mapping.name == "[vsyscall]" ||
        mapping.name == "[vdso]")
        return false;
    return mapping.permissions[1] == 'w' || mapping.name.empty() || mapping.name[0] == '[';
}

// The search reads into a mapping of its own and skips it: read into the heap it searches, a
// chunk that overlaps the range being read would repeat what it found there over and over.
class ReadBuffer {
public:
    explicit ReadBuffer(std::size_t size)
        : size_(size), data_(static_cast<unsigned char *>(
                           ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0)))
    {
    }
    ~ReadBuffer()
    {
        // What was read may hold what was found; it goes before the next search reads this process.
        base::wipe(data_, size_);
        ::munmap(data_, size_);
    }
    ReadBuffer(const ReadBuffer &) = delete;
    ReadBuffer &operator=(const ReadBuffer &) = delete;

    unsigned char *data() const { return data_; }
    bool inside(const Mapping &mapping) const
    {
        auto start = reinterpret_cast<std::uintptr_t>(data_);
        return start >= mapping.start && start < mapping.end;
    }

private:
    std::size_t size_;
    unsigned char *data_;
};

// Every place in the process where one of the patterns stands.
inline std::vector<Sighting> find_in_process(pid_t pid, const std::vector<MaskedPattern> &patterns)
{
    constexpr std::size_t chunk_size = 1 << 20;
    std::size_t longest = 0;
    for (const MaskedPattern &pattern : patterns)
        longest = std::max(longest, pattern.size());
    std::vector<Sighting> sightings;
    int memory = ::open(("/proc/" + std::to_string(pid) + "/mem").c_str(), O_RDONLY | O_CLOEXEC);
    if (memory < 0)
        return {{"", "(the memory of " + std::to_string(pid) + " cannot be read)", 0}};
    ReadBuffer chunk(chunk_size + longest);
    for (const Mapping &mapping : mappings_of(pid)) {
        if (!may_hold_data(mapping) || chunk.inside(mapping))
            continue;
        // Each chunk overlaps the next by the longest pattern, so a pattern across their border is seen.
        for (std::uintptr_t at = mapping.start; at < mapping.end; at += chunk_size) {
            std::size_t wanted = std::min<std::uintptr_t>(chunk_size + longest, mapping.end - at);
            ssize_t got = ::pread(memory, chunk.data(), wanted, static_cast<off_t>(at));
            if (got <= 0)
                break;
            auto bytes = static_cast<std::size_t>(got);
            for (const MaskedPattern &pattern : patterns)
                for (std::size_t i = 0; i < chunk_size && i + pattern.size() <= bytes; i++)
                    if (pattern.matches_at(chunk.data() + i))
                        sightings.push_back({pattern.form(), mapping.name, at + i});
        }
    }
    ::close(memory);
    return sightings;
}

// One line per sighting, for a test's failure message; empty when there is none.
inline std::string describe(const std::vector<Sighting> &sightings)
{
    std::string text;
    for (const Sighting &s : sightings) {
        char line[64];
        std::snprintf(line, sizeof line, "%#zx", static_cast<std::size_t>(s.address));
        text += s.form + " at " + line + " in " + (s.mapping.empty() ? "an anonymous mapping" : s.mapping) + "\n";
    }
    return text;
}

} // namespace base::testing
