/*
 * Gives each test its own Kernel, a driver whose behaviour is a table of lambdas, and short
 * helpers to open paths, create devices and complete requests. The lambdas sit in static members
 * because a driver's dispatch table takes plain function pointers, so devices of the driver share
 * them and both SetUp and TearDown clear them. The order in a test is to fill the handlers, call
 * load(), then create devices.
 */
#pragma once

#include "nt/Kernel.h"
#include "nt/mm/Mdl.h"
#include "nt/mm/Pool.h"
#include "nt/rtl/Upcase.h"
#include "nt/ob/HandleTable.h"

#include <ntifs.h>

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <optional>
#include <string>

namespace nt::test {

using Dispatch = std::function<NTSTATUS(PDEVICE_OBJECT, PIRP)>;

// A driver whose dispatch routines a test writes as lambdas; majors left empty are not registered.
struct ScriptedDriver {
    static inline std::array<Dispatch, IRP_MJ_MAXIMUM_FUNCTION + 1> handlers;
    static inline std::function<void(PDRIVER_OBJECT)> on_unload;

    // Looks the handler up on each request, so one replaced after load() takes effect at once.
    // Clearing one whose major is registered would make this call an empty std::function, which
    // throws.
    static NTSTATUS dispatch(PDEVICE_OBJECT device, PIRP irp)
    {
        return handlers[IoGetCurrentIrpStackLocation(irp)->MajorFunction](device, irp);
    }
    static void unload(PDRIVER_OBJECT driver) { on_unload(driver); }
    static NTSTATUS entry(PDRIVER_OBJECT driver, PUNICODE_STRING)
    {
        for (std::size_t major = 0; major < handlers.size(); ++major)
            if (handlers[major])
                driver->MajorFunction[major] = dispatch;
        if (on_unload)
            driver->DriverUnload = unload;
        return STATUS_SUCCESS;
    }
    static void reset()
    {
        handlers = {};
        on_unload = nullptr;
    }
};

// Completion may free the request, so the status is returned from the parameter and not read back
// from irp.
inline NTSTATUS complete(PIRP irp, NTSTATUS status, ULONG_PTR information = 0)
{
    irp->IoStatus.Status = status;
    irp->IoStatus.Information = information;
    IoCompleteRequest(irp, IO_NO_INCREMENT);
    return status;
}

// The result points at text without copying it, so text must outlive it. A null text gives an
// empty string, which create_device relies on for unnamed devices.
inline UNICODE_STRING unicode(const char16_t *text)
{
    UNICODE_STRING s;
    RtlInitUnicodeString(&s, text);
    return s;
}

struct OpenResult {
    NTSTATUS status;
    ob::UniqueHandle handle;
};

// Synchronous I/O requires SYNCHRONIZE in the access mask, so callers that ask for less access
// still pass that bit.
inline OpenResult open(const char16_t *path, ACCESS_MASK access = GENERIC_READ | GENERIC_WRITE | SYNCHRONIZE,
                       ULONG share = FILE_SHARE_READ | FILE_SHARE_WRITE)
{
    UNICODE_STRING name = unicode(path);
    OBJECT_ATTRIBUTES attributes;
    InitializeObjectAttributes(&attributes, &name, OBJ_CASE_INSENSITIVE | OBJ_KERNEL_HANDLE, nullptr, nullptr);
    IO_STATUS_BLOCK status_block{};
    OpenResult result{STATUS_UNSUCCESSFUL, {}};
    result.status = ZwCreateFile(result.handle.put(), access, &attributes, &status_block, nullptr,
                                 FILE_ATTRIBUTE_NORMAL, share, FILE_OPEN, FILE_SYNCHRONOUS_IO_NONALERT, nullptr, 0);
    return result;
}

// A fresh kernel per test; at its end every object the test made must be gone.
class KernelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ScriptedDriver::reset();
        kernel.emplace();
    }
    void TearDown() override
    {
        // The kernel goes first, while the handlers still exist for whatever its teardown calls.
        // Objects are counted only after both are gone.
        kernel.reset();
        ScriptedDriver::reset();
        EXPECT_EQ(ob::live_objects(), 0u) << "objects outlived their kernel";
    }

    PDRIVER_OBJECT load()
    {
        auto driver = kernel->load_driver(u"\\Driver\\Scripted", ScriptedDriver::entry);
        EXPECT_TRUE(driver.ok());
        return driver.ok() ? *driver : nullptr;
    }

    PDEVICE_OBJECT create_device(PDRIVER_OBJECT driver, const char16_t *name, DEVICE_TYPE type = FILE_DEVICE_UNKNOWN,
                                 ULONG extension = 0)
    {
        UNICODE_STRING device_name = unicode(name);
        PDEVICE_OBJECT device = nullptr;
        EXPECT_EQ(IoCreateDevice(driver, extension, name ? &device_name : nullptr, type, 0, FALSE, &device),
                  STATUS_SUCCESS);
        // The I/O manager clears this flag only for devices created inside the driver's entry
        // routine. These are created after it, and while the flag is set the device cannot be
        // opened or attached to.
        device->Flags &= ~DO_DEVICE_INITIALIZING;
        return device;
    }

    std::optional<Kernel> kernel;
};

} // namespace nt::test
