/*
 * Gathers the drivers that register themselves during static initialisation in one locked list.
 * Callers get a sorted copy, so they can run driver code without holding the lock, and the start
 * order does not depend on the order in which the registrations ran.
 */
#include "nt/BuiltInDrivers.h"

#include <algorithm>
#include <mutex>

namespace nt {
namespace {

struct Registry {
    std::mutex lock;
    std::vector<BuiltInDriver> drivers;
};

// Made on first use, as registrations run during static initialisation in no set order.
Registry &registry()
{
    static Registry drivers;
    return drivers;
}

} // namespace

BuiltInDriverRegistration::BuiltInDriverRegistration(const BuiltInDriver &driver)
{
    Registry &known = registry();
    std::lock_guard guard(known.lock);
    known.drivers.push_back(driver);
}

std::vector<BuiltInDriver> built_in_drivers()
{
    std::vector<BuiltInDriver> drivers;
    {
        Registry &known = registry();
        std::lock_guard guard(known.lock);
        drivers = known.drivers;
    }
    std::sort(drivers.begin(), drivers.end(), [](const BuiltInDriver &a, const BuiltInDriver &b) {
        return a.stage != b.stage ? a.stage < b.stage : a.object_name < b.object_name;
    });
    return drivers;
}

} // namespace nt
