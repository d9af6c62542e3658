/*
 * Drives a ServiceManager against a fake kernel and a temporary machine, and checks both sides of
 * each step: the Win32 error or state the manager returns and, where a driver is loaded, the
 * kernel's own list of loaded drivers. The tests follow one path: open the manager, create a
 * service through that handle, then start, stop, delete or close through the service's handle.
 * Each test builds its own fixture, so services and files do not carry over from one test to the
 * next.
 */
#include "FakeKernel.h"
#include "TemporaryMachine.h"

#include "host/services/ServiceManager.h"

#include <winerror.h>
#include <winsvc.h>

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using namespace host;
using host::testing::FakeKernel;
using host::testing::TemporaryMachine;

constexpr const char *driver_path = "C:\\Program Files\\Korvana\\Korvdrv.sys";

class Services : public ::testing::Test {
protected:
    // The flag goes straight to the manager and decides what its callers may open; tests on this
    // fixture run as an administrator.
    explicit Services(bool administrator = true)
        : kernel(machine.layout(), machine.config()), manager(kernel, administrator)
    {
        auto folder = machine.c_drive("Program Files/Korvana");
        // copy_file does not create missing parents, so the folder has to exist first. Together
        // the two steps put a real driver image at the place driver_path names.
        std::filesystem::create_directories(folder);
        std::filesystem::copy_file(KORVANA_TEST_DRIVER, folder / "Korvdrv.sys");
    }

    // Demand start means that creating the service does not run it, so a test decides when the
    // driver loads. The name fills the first two fields alike.
    ServiceConfig driver(const std::string &name = "Korvdrv", const std::string &path = driver_path)
    {
        return {name, name, SERVICE_KERNEL_DRIVER, SERVICE_DEMAND_START, SERVICE_ERROR_NORMAL, path};
    }

    ServiceHandle open_manager()
    {
        // A gtest ASSERT needs a function returning void, so a failure here is only recorded, and
        // the test goes on with handle 0.
        auto handle = manager.open_manager(SC_MANAGER_ALL_ACCESS);
        EXPECT_TRUE(handle.ok());
        return handle.ok() ? handle.value() : 0;
    }

    // Members are built in this order, and the order matters: the kernel takes the machine's
    // layout and configuration, and the manager takes the kernel. Destruction runs backwards, so
    // the machine's folder is removed last.
    TemporaryMachine machine;
    FakeKernel kernel;
    ServiceManager manager;
};

TEST_F(Services, StartLoadsTheDriverAndStopUnloadsIt)
{
    ServiceHandle scm = open_manager();
    auto service = manager.create_service(scm, driver(), SERVICE_ALL_ACCESS);
    ASSERT_TRUE(service.ok());
    auto started = manager.start_service(service.value());
    ASSERT_TRUE(started.ok());
    EXPECT_EQ(started.value().current_state, static_cast<DWORD>(SERVICE_RUNNING));
    EXPECT_EQ(kernel.loaded_drivers(), std::vector<std::u16string>{u"\\DRIVER\\KORVDRV"});
    auto stopped = manager.control_service(service.value(), SERVICE_CONTROL_STOP);
    ASSERT_TRUE(stopped.ok());
    EXPECT_EQ(stopped.value().current_state, static_cast<DWORD>(SERVICE_STOPPED));
    EXPECT_TRUE(kernel.loaded_drivers().empty());
}

TEST_F(Services, ErrorsAreTheOnesWindowsGives)
{
    ServiceHandle scm = open_manager();
    auto service = manager.create_service(scm, driver(), SERVICE_ALL_ACCESS);
    ASSERT_TRUE(service.ok());

    auto again = manager.create_service(scm, driver("KORVDRV"), SERVICE_ALL_ACCESS);
    ASSERT_FALSE(again.ok());
    EXPECT_EQ(again.error(), static_cast<DWORD>(ERROR_SERVICE_EXISTS)) << "names are case-insensitive";

    auto missing = manager.open_service(scm, "NoSuchService", SERVICE_ALL_ACCESS);
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error(), static_cast<DWORD>(ERROR_SERVICE_DOES_NOT_EXIST));

    ASSERT_TRUE(manager.start_service(service.value()).ok());
    auto twice = manager.start_service(service.value());
    ASSERT_FALSE(twice.ok());
    EXPECT_EQ(twice.error(), static_cast<DWORD>(ERROR_SERVICE_ALREADY_RUNNING));

    // The service is running at this point, so the refusal is about the pause control itself and
    // not about a stopped service.
    auto pause = manager.control_service(service.value(), SERVICE_CONTROL_PAUSE);
    ASSERT_FALSE(pause.ok());
    EXPECT_EQ(pause.error(), static_cast<DWORD>(ERROR_INVALID_SERVICE_CONTROL));
}

TEST_F(Services, ADeletedRunningServiceStaysMarkedUntilStoppedAndClosed)
{
    ServiceHandle scm = open_manager();
    auto service = manager.create_service(scm, driver(), SERVICE_ALL_ACCESS);
    ASSERT_TRUE(service.ok());
    ASSERT_TRUE(manager.start_service(service.value()).ok());
    // Deleting a running service succeeds but only marks it, which the second delete reveals by
    // its error.
    ASSERT_EQ(manager.delete_service(service.value()), static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_EQ(manager.delete_service(service.value()), static_cast<DWORD>(ERROR_SERVICE_MARKED_FOR_DELETE));
    ASSERT_EQ(manager.close_handle(service.value()), static_cast<DWORD>(ERROR_SUCCESS));

    // The driver keeps running, and its name stays taken.
    EXPECT_EQ(kernel.loaded_drivers().size(), 1u);
    auto recreate = manager.create_service(scm, driver(), SERVICE_ALL_ACCESS);
    ASSERT_FALSE(recreate.ok());
    EXPECT_EQ(recreate.error(), static_cast<DWORD>(ERROR_SERVICE_MARKED_FOR_DELETE));

    // A marked service can still be opened by name. The first handle is closed, so this is how the
    // test reaches the driver to stop it.
    auto reopened = manager.open_service(scm, "Korvdrv", SERVICE_ALL_ACCESS);
    ASSERT_TRUE(reopened.ok());
    auto start = manager.start_service(reopened.value());
    ASSERT_FALSE(start.ok());
    EXPECT_EQ(start.error(), static_cast<DWORD>(ERROR_SERVICE_MARKED_FOR_DELETE));
    ASSERT_TRUE(manager.control_service(reopened.value(), SERVICE_CONTROL_STOP).ok());
    // With the driver stopped and the last handle closed, nothing holds the entry any longer, and
    // the same name can be created again below.
    ASSERT_EQ(manager.close_handle(reopened.value()), static_cast<DWORD>(ERROR_SUCCESS));

    EXPECT_TRUE(manager.create_service(scm, driver(), SERVICE_ALL_ACCESS).ok());
}

TEST_F(Services, StartingAMissingOrBrokenImageFails)
{
    std::filesystem::copy_file(KORVANA_TEST_DRIVER, machine.c_drive("NotADriver.sys"));
    machine.write_file("Garbage.sys", "not an image");
    struct Case {
        const char *path;
        DWORD error;
    };
    // A missing file in a folder that exists, a file whose content is no image, and a drive the
    // fixture does not set up. The missing file and the missing drive give the same error.
    const Case cases[] = {
        {"C:\\Program Files\\Korvana\\Missing.sys", ERROR_FILE_NOT_FOUND},
        {"C:\\Garbage.sys", ERROR_BAD_EXE_FORMAT},
        {"Q:\\Korvdrv.sys", ERROR_FILE_NOT_FOUND},
    };
    ServiceHandle scm = open_manager();
    int number = 0;
    for (const Case &c : cases) {
        // Creation accepts a path without checking the image; the error comes at the start.
        // Services of earlier rounds stay registered, so each round needs a fresh name: Broken0,
        // Broken1, Broken2.
        auto service = manager.create_service(scm, driver("Broken" + std::to_string(number++), c.path),
                                              SERVICE_ALL_ACCESS);
        ASSERT_TRUE(service.ok());
        auto started = manager.start_service(service.value());
        ASSERT_FALSE(started.ok()) << c.path;
        EXPECT_EQ(started.error(), c.error) << c.path;
        EXPECT_EQ(manager.query_status(service.value()).value().current_state, static_cast<DWORD>(SERVICE_STOPPED));
    }
}

TEST_F(Services, HandlesOfTheWrongKindOrRightsAreRefused)
{
    ServiceHandle scm = open_manager();
    // The handle carries just the rights asked for, even for the service's creator, so starting
    // and deleting through it are denied.
    auto service = manager.create_service(scm, driver(), SERVICE_QUERY_STATUS);
    ASSERT_TRUE(service.ok());
    EXPECT_EQ(manager.start_service(service.value()).error(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    EXPECT_EQ(manager.delete_service(service.value()), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    // The kind of handle is told apart from its rights: the manager handle has full access, yet it
    // is invalid where a service handle is expected, and the other way round below.
    EXPECT_EQ(manager.start_service(scm).error(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    EXPECT_EQ(manager.create_service(service.value(), driver("Other"), SERVICE_ALL_ACCESS).error(),
              static_cast<DWORD>(ERROR_INVALID_HANDLE));
    // This one is the right kind of handle but lacks the right to create services, hence access
    // denied and not an invalid handle.
    auto connect_only = manager.open_manager(SC_MANAGER_CONNECT);
    ASSERT_TRUE(connect_only.ok());
    EXPECT_EQ(manager.create_service(connect_only.value(), driver("Other"), SERVICE_ALL_ACCESS).error(),
              static_cast<DWORD>(ERROR_ACCESS_DENIED));
    EXPECT_EQ(manager.close_handle(12345), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

class ServicesForAUser : public Services {
protected:
    ServicesForAUser() : Services(false) {}
};

TEST_F(ServicesForAUser, MayLookButNotChange)
{
    auto all = manager.open_manager(SC_MANAGER_ALL_ACCESS);
    ASSERT_FALSE(all.ok());
    EXPECT_EQ(all.error(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    // GENERIC_ALL is a single bit outside SC_MANAGER_ALL_ACCESS, so a check of the specific rights
    // alone would let it through.
    auto generic = manager.open_manager(GENERIC_ALL);
    ASSERT_FALSE(generic.ok());
    EXPECT_EQ(generic.error(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    EXPECT_TRUE(manager.open_manager(SC_MANAGER_CONNECT | SC_MANAGER_ENUMERATE_SERVICE).ok());
}

} // namespace
