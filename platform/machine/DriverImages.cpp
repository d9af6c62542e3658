/*
 * Keeps the shared object of each loaded driver open, in a map that also holds the driver object
 * and its place in the load order. Loading opens the object, finds its entry point and lets the
 * kernel run it; the map gets an entry only after that succeeds, so an early return closes the
 * object again. Unloading runs the other way: the kernel gives up the driver first, and erasing
 * the entry then closes the library.
 */
#include "machine/DriverImages.h"

#include "nt/rtl/Upcase.h"

#include <dlfcn.h>

#include <algorithm>
#include <cstdio>
#include <utility>
#include <vector>

namespace machine {
namespace {

constexpr const char *entry_point = "DriverEntry";

} // namespace

SharedObject::SharedObject(SharedObject &&other) noexcept : library_(std::exchange(other.library_, nullptr)) {}

SharedObject &SharedObject::operator=(SharedObject &&other) noexcept
{
    // Without this test, assigning an object to itself would close the library and then keep the
    // closed handle.
    if (this != &other) {
        if (library_)
            dlclose(library_);
        library_ = std::exchange(other.library_, nullptr);
    }
    return *this;
}

SharedObject::~SharedObject()
{
    if (library_)
        dlclose(library_);
}

void *SharedObject::symbol(const char *name) const
{
    // Needs an open library: dlsym takes a null handle on Linux as a search of the whole process.
    return dlsym(library_, name);
}

NTSTATUS DriverImages::load(nt::Kernel &kernel, std::u16string_view driver_name, const std::filesystem::path &image)
{
    std::lock_guard guard(lock_);
    std::u16string key = nt::rtl::upcased(driver_name);
    if (images_.count(key))
        return STATUS_IMAGE_ALREADY_LOADED;
    // Each image gets its own copy of its symbols: two drivers may both define the same names.
    SharedObject library(dlopen(image.c_str(), RTLD_NOW | RTLD_LOCAL));
    if (!library) {
        std::fprintf(stderr, "machine kernel: cannot load %s: %s\n", image.c_str(), dlerror());
        return STATUS_INVALID_IMAGE_FORMAT;
    }
    auto entry = reinterpret_cast<PDRIVER_INITIALIZE>(library.symbol(entry_point));
    if (!entry)
        return STATUS_PROCEDURE_NOT_FOUND;
    auto driver = kernel.load_driver(driver_name, entry);
    if (!driver)
        return driver.error();
    // Numbers go up only for drivers that loaded, so three loads get 1, 2 and 3, and unload_all
    // takes them as 3, 2, 1.
    images_.emplace(std::move(key), Image{std::move(library), *driver, ++loads_});
    return STATUS_SUCCESS;
}

NTSTATUS DriverImages::unload(nt::Kernel &kernel, std::u16string_view driver_name)
{
    std::lock_guard guard(lock_);
    auto found = images_.find(nt::rtl::upcased(driver_name));
    if (found == images_.end())
        return STATUS_OBJECT_NAME_NOT_FOUND;
    auto unloaded = kernel.unload_driver(found->second.driver);
    if (!unloaded)
        return unloaded.error();
    images_.erase(found);
    return STATUS_SUCCESS;
}

void DriverImages::unload_all(nt::Kernel &kernel)
{
    std::lock_guard guard(lock_);
    std::vector<std::map<std::u16string, Image>::iterator> newest_first;
    for (auto it = images_.begin(); it != images_.end(); ++it)
        newest_first.push_back(it);
    std::sort(newest_first.begin(), newest_first.end(),
              [](const auto &a, const auto &b) { return a->second.order > b->second.order; });
    // Erasing from a map leaves its other iterators valid, so the sorted list can be walked
    // meanwhile. A driver the kernel will not unload keeps its entry and its open image.
    for (auto it : newest_first)
        if (kernel.unload_driver(it->second.driver))
            images_.erase(it);
}

} // namespace machine
