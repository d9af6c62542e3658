#pragma once

#include "nt/Result.h"
#include "nt/ob/Object.h"

#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace nt::ob {

// A directory of the object namespace: names compare without case.
class Directory {
public:
    ~Directory(); // gives back the references of the objects it still names
    std::map<std::u16string, void *> entries; // upcased name -> object
};

struct SymbolicLink {
    std::u16string target;
};

// The tree of named objects: \Device, \Driver, \FileSystem, \GLOBAL?? with \?? and \DosDevices
// as links to it, and the links and devices drivers add.
class Namespace {
public:
    Namespace();
    ~Namespace();
    Namespace(const Namespace &) = delete;
    Namespace &operator=(const Namespace &) = delete;

    struct Lookup {
        ObjectRef object;
        std::u16string remaining; // what lies below a device ("\dir\file"), empty otherwise
    };

    // Links on the way are followed; the last one too unless open_final_link asks for the link itself.
    Result<Lookup> lookup(std::u16string_view path, bool open_final_link = false);

    // Names the object; the directory takes a reference of its own.
    Result<void> insert(std::u16string_view path, void *body);
    // Takes the object's name away and gives back the directory's reference.
    void remove(void *body);

    Result<void> create_link(std::u16string_view path, std::u16string_view target);
    Result<ObjectRef> create_directory(std::u16string_view path);

    // The names in a directory, in the case they were given, as an enumeration of the directory
    // object answers them.
    Result<std::vector<std::u16string>> list(std::u16string_view directory_path);

private:
    Result<Lookup> lookup_locked(std::u16string_view path, bool open_final_link);

    std::mutex lock_;
    ObjectRef root_;
};

} // namespace nt::ob
