/*
 * Starts and ends the one kernel of the process and manages its driver objects. The constructor
 * claims the global slot, restarts the clock and loads the built-in drivers in start order; the
 * destructor undoes this in reverse and gives the slot up last. Loading names a driver object,
 * runs its entry point and keeps a reference in drivers_, which unloading gives back. That list is
 * changed under drivers_lock_, but no driver routine is called with the lock held.
 */
#include "nt/Kernel.h"

#include "nt/BuiltInDrivers.h"
#include "nt/io/IoManager.h"
#include "nt/ke/Clock.h"
#include "nt/mm/Pool.h"
#include "nt/rtl/Upcase.h"

#include <algorithm>
#include <atomic>

namespace nt {
namespace {

constexpr ULONG driver_tag = mm::pool_tag("Driv");
constexpr std::size_t max_name_characters = 260;
constexpr std::u16string_view services_key = u"\\Registry\\Machine\\System\\CurrentControlSet\\Services\\";
constexpr ULONG bug_no_kernel = 0x7B; // the machine has no kernel to run on

std::atomic<Kernel *> running_kernel{nullptr};

// A driver object with room for its names.
struct DriverBody {
    // Must stay the first member: the body's address is also used as the PDRIVER_OBJECT kept in
    // drivers_, named and dereferenced.
    DRIVER_OBJECT object;
    DRIVER_EXTENSION extension;
    UNICODE_STRING registry_path;
    WCHAR name[max_name_characters + 1];
    WCHAR registry[max_name_characters + services_key.size() + 1];
};

// Copies the text with a terminator and describes it in bytes: "Disk" gives Length 8 and
// MaximumLength 10. The buffer needs room for one character more than the text.
UNICODE_STRING store(WCHAR *buffer, std::u16string_view text)
{
    std::copy(text.begin(), text.end(), buffer);
    buffer[text.size()] = 0;
    auto bytes = static_cast<USHORT>(text.size() * sizeof(WCHAR));
    return UNICODE_STRING{bytes, static_cast<USHORT>(bytes + sizeof(WCHAR)), buffer};
}

void delete_devices_of(PDRIVER_OBJECT driver)
{
    // The head is read afresh on each turn, so the loop relies on IoDeleteDevice to unlink the
    // device it is given.
    while (driver->DeviceObject)
        IoDeleteDevice(driver->DeviceObject);
}

} // namespace

namespace ob {
_OBJECT_TYPE driver_type{"Driver", nullptr, nullptr};
}

Kernel::Kernel()
{
    Kernel *none = nullptr;
    // The exchange lets one kernel claim the slot even if two are constructed at once. The first
    // bug check parameter tells the cases apart: 0 for no kernel, 1 for a second one, 2 for a
    // built-in driver that failed to load.
    if (!running_kernel.compare_exchange_strong(none, this))
        KeBugCheckEx(bug_no_kernel, 1, 0, 0, 0);
    ke::restart_clock();
    ULONG_PTR position = 0;
    for (const BuiltInDriver &driver : built_in_drivers()) {
        auto loaded = load_driver(driver.object_name, driver.entry);
        if (!loaded)
            KeBugCheckEx(bug_no_kernel, 2, static_cast<ULONG_PTR>(loaded.error()), position, 0);
        ++position;
    }
}

Kernel::~Kernel()
{
    std::vector<PDRIVER_OBJECT> drivers;
    {
        std::lock_guard guard(drivers_lock_);
        drivers = drivers_;
    }
    // Drivers stop their threads and close their handles in their unload routines; the handles
    // left after that belong to no one who will close them.
    for (auto it = drivers.rbegin(); it != drivers.rend(); ++it)
        if ((*it)->DriverUnload)
            (*it)->DriverUnload(*it);
    threads_.join_all();
    handles_.close_all();
    for (auto it = drivers.rbegin(); it != drivers.rend(); ++it) {
        delete_devices_of(*it);
        names_.remove(*it);
        ob::dereference(*it);
    }
    // Cleared last, because unload routines still reach the kernel through current(), as the disk
    // driver's does to remove its names.
    running_kernel = nullptr;
}

Kernel &Kernel::current()
{
    Kernel *kernel = running_kernel.load();
    if (!kernel)
        KeBugCheckEx(bug_no_kernel, 0, 0, 0, 0);
    return *kernel;
}

Result<PDRIVER_OBJECT> Kernel::load_driver(std::u16string_view object_name, PDRIVER_INITIALIZE entry)
{
    std::size_t split = object_name.rfind(u'\\');
    std::u16string_view service = object_name.substr(split == object_name.npos ? 0 : split + 1);
    // The limit keeps both names within the buffers of DriverBody. A name that ends in a backslash
    // leaves no service name and is refused too.
    if (object_name.size() > max_name_characters || service.empty())
        return fail(STATUS_OBJECT_NAME_INVALID);
    void *body = ob::create(&ob::driver_type, sizeof(DriverBody), driver_tag);
    if (!body)
        return fail(STATUS_INSUFFICIENT_RESOURCES);
    ob::ObjectRef object = ob::ObjectRef::adopt(body);
    auto *driver = static_cast<DriverBody *>(body);
    driver->object.Type = IO_TYPE_DRIVER;
    driver->object.Size = sizeof(DRIVER_OBJECT);
    driver->object.DriverExtension = &driver->extension;
    driver->object.DriverInit = entry;
    driver->object.DriverName = store(driver->name, object_name);
    driver->extension.DriverObject = &driver->object;
    std::u16string registry(services_key);
    registry += service;
    driver->registry_path = store(driver->registry, registry);
    // Shares the tail of the registry path rather than a copy: for "\Driver\Disk" it points at the
    // "Disk" that ends the path.
    driver->extension.ServiceKeyName = store(driver->registry + services_key.size(), service);
    for (PDRIVER_DISPATCH &dispatch : driver->object.MajorFunction)
        dispatch = io::invalid_device_request;

    PLATFORM_TRY(names_.insert(object_name, body));
    NTSTATUS status = entry(&driver->object, &driver->registry_path);
    if (!NT_SUCCESS(status)) {
        names_.remove(body);
        return fail(status);
    }
    // Entries a driver cleared answer as the ones it never set.
    for (PDRIVER_DISPATCH &dispatch : driver->object.MajorFunction)
        if (!dispatch)
            dispatch = io::invalid_device_request;
    std::lock_guard guard(drivers_lock_);
    // The reference moves from the local owner, which would free the object on an early return, to
    // drivers_.
    drivers_.push_back(static_cast<PDRIVER_OBJECT>(object.release()));
    return &driver->object;
}

Result<void> Kernel::unload_driver(PDRIVER_OBJECT driver)
{
    {
        std::lock_guard guard(drivers_lock_);
        if (std::find(drivers_.begin(), drivers_.end(), driver) == drivers_.end())
            return fail(STATUS_INVALID_PARAMETER);
        if (!driver->DriverUnload)
            return fail(STATUS_INVALID_DEVICE_REQUEST);
        // Taken off the list before the unload routine runs, so a second call for the same driver
        // finds nothing and fails instead of unloading it twice.
        std::erase(drivers_, driver);
    }
    driver->DriverUnload(driver);
    delete_devices_of(driver);
    names_.remove(driver);
    ob::dereference(driver);
    return {};
}

void Kernel::shutdown()
{
    std::vector<ob::ObjectRef> devices;
    {
        std::lock_guard guard(io_.lock);
        // References are taken under the lock and the requests sent after it is released, so the
        // devices outlive the loop below without blocking the list.
        for (PDEVICE_OBJECT device : io_.shutdown_devices)
            devices.push_back(ob::ObjectRef::share(device));
    }
    for (ob::ObjectRef &device : devices) {
        PDEVICE_OBJECT top = IoGetAttachedDevice(device.as<DEVICE_OBJECT>());
        IO_STATUS_BLOCK status_block;
        PIRP irp = IoBuildSynchronousFsdRequest(IRP_MJ_SHUTDOWN, top, nullptr, 0, nullptr, nullptr, &status_block);
        if (irp)
            (void)io::call_and_wait(top, irp);
    }
}

} // namespace nt
