/*
 * Drives a kernel driver through the service calls, from creation over start and stop to deletion,
 * and compares the results with what the kernel reports as loaded. The fixture places the driver
 * file in the machine before a test runs, and the tests then open a manager, create the service
 * through it and work on the service's handle. Deleting a service and unloading its driver are
 * separate steps, and the tests rely on that order.
 */
#include "OnAMachine.h"

#include <windows.h>

#include <filesystem>

namespace {

constexpr const char *driver_path = "C:\\Korvana\\Korvdrv.sys";

// Passes the administrator flag on to the machine, which lets a derived fixture run the same setup
// as a plain user.
class ServiceCalls : public OnAMachine {
protected:
    explicit ServiceCalls(bool administrator = true) : OnAMachine(administrator)
    {
        std::filesystem::create_directories(machine.c_drive("Korvana"));
        // Lands where driver_path points, since C: is a folder of the host here.
        std::filesystem::copy_file(KORVANA_TEST_DRIVER, machine.c_drive("Korvana/Korvdrv.sys"));
    }

    // Registers the driver for start on demand, so creating it loads nothing until StartServiceA.
    // A refused creation gives a null handle, with the reason in the last error.
    SC_HANDLE create(SC_HANDLE manager, const char *name = "Korvdrv")
    {
        return CreateServiceA(manager, name, name, SERVICE_ALL_ACCESS, SERVICE_KERNEL_DRIVER, SERVICE_DEMAND_START,
                              SERVICE_ERROR_NORMAL, driver_path, nullptr, nullptr, nullptr, nullptr, nullptr);
    }
};

// The way the application loads its driver: create, start, delete at once, close.
TEST_F(ServiceCalls, TemporaryDriverServiceLoadsAndKeepsRunning)
{
    SC_HANDLE manager = OpenSCManagerA(nullptr, nullptr, SC_MANAGER_ALL_ACCESS);
    ASSERT_NE(manager, nullptr);
    SC_HANDLE service = create(manager);
    ASSERT_NE(service, nullptr);
    ASSERT_TRUE(StartServiceA(service, 0, nullptr));
    SERVICE_STATUS status{};
    ASSERT_TRUE(QueryServiceStatus(service, &status));
    EXPECT_EQ(status.dwCurrentState, static_cast<DWORD>(SERVICE_RUNNING));
    EXPECT_EQ(status.dwServiceType, static_cast<DWORD>(SERVICE_KERNEL_DRIVER));
    EXPECT_TRUE(DeleteService(service));
    EXPECT_TRUE(CloseServiceHandle(service));
    EXPECT_TRUE(CloseServiceHandle(manager));
    // The service was deleted while running and its handles are closed, yet the driver stays
    // loaded because nothing stopped it.
    EXPECT_EQ(kernel.loaded_drivers(), std::vector<std::u16string>{u"\\DRIVER\\KORVDRV"});
    EXPECT_FALSE(CloseServiceHandle(service));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

TEST_F(ServiceCalls, ErrorsAreTheOnesWindowsGives)
{
    SC_HANDLE manager = OpenSCManagerA(nullptr, nullptr, SC_MANAGER_ALL_ACCESS);
    ASSERT_NE(manager, nullptr);
    SC_HANDLE service = create(manager);
    ASSERT_NE(service, nullptr);

    // The first service still exists, so the same name is refused.
    EXPECT_EQ(create(manager), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SERVICE_EXISTS));
    EXPECT_EQ(OpenServiceA(manager, "Missing", SERVICE_ALL_ACCESS), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SERVICE_DOES_NOT_EXIST));

    ASSERT_TRUE(StartServiceA(service, 0, nullptr));
    EXPECT_FALSE(StartServiceA(service, 0, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SERVICE_ALREADY_RUNNING));
    // Deleting a running service only marks it: the open handle stays usable, so a second delete
    // reports the mark and the stop below still works.
    ASSERT_TRUE(DeleteService(service));
    EXPECT_FALSE(DeleteService(service));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SERVICE_MARKED_FOR_DELETE));

    SERVICE_STATUS status{};
    ASSERT_TRUE(ControlService(service, SERVICE_CONTROL_STOP, &status));
    EXPECT_EQ(status.dwCurrentState, static_cast<DWORD>(SERVICE_STOPPED));
    // Stopping, unlike deleting, unloads the driver.
    EXPECT_TRUE(kernel.loaded_drivers().empty());
    EXPECT_FALSE(ControlService(service, SERVICE_CONTROL_STOP, &status));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SERVICE_NOT_ACTIVE));
    CloseServiceHandle(service);

    EXPECT_EQ(OpenSCManagerA("\\\\elsewhere", nullptr, SC_MANAGER_CONNECT), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(RPC_S_SERVER_UNAVAILABLE));
    CloseServiceHandle(manager);
}

// The same setup without administrator rights.
class ServiceCallsForAUser : public ServiceCalls {
protected:
    ServiceCallsForAUser() : ServiceCalls(false) {}
};

TEST_F(ServiceCallsForAUser, AllAccessIsDenied)
{
    EXPECT_EQ(OpenSCManagerA(nullptr, nullptr, SC_MANAGER_ALL_ACCESS), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    // Connecting alone is allowed to a user, but the manager handle it gives carries no right to
    // create a service.
    SC_HANDLE manager = OpenSCManagerA(nullptr, nullptr, SC_MANAGER_CONNECT);
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(create(manager), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    CloseServiceHandle(manager);
}

} // namespace
