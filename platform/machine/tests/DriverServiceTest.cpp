/*
 * Tests a kernel driver run as a service on a running machine, from creating the service to
 * stopping it. The fixture copies the driver onto C: and creates a demand-start service, so each
 * test starts the driver itself and stops it before it ends. While the driver runs, requests go to
 * its device through DeviceIoControl, from the test and from a second program. The tests cover
 * good requests, records of the wrong size, and service images that cannot be loaded.
 */
#include "KorvTestRecords.h"
#include "OnARunningMachine.h"

#include <windows.h>

#include <cstring>
#include <filesystem>

namespace machine::testing {
namespace {

constexpr const char *device_path = "\\\\.\\KorvTest";

class DriverService : public OnARunningMachine {
protected:
    void SetUp() override
    {
        OnARunningMachine::SetUp();
        // copy_file does not create folders, so the path has to exist first.
        std::filesystem::create_directories(machine.c_drive("Korvana/Drivers"));
        std::filesystem::copy_file(KORVANA_KORVTEST_DRIVER, machine.c_drive("Korvana/Drivers/KorvTest.sys"));
        manager = OpenSCManagerA(nullptr, nullptr, SC_MANAGER_ALL_ACCESS);
        ASSERT_NE(manager, nullptr);
        // The binary path is a Windows path, in a case of its own: C: finds the file whatever its case.
        service = CreateServiceA(manager, "KorvTest", "KorvTest", SERVICE_ALL_ACCESS, SERVICE_KERNEL_DRIVER,
                                 SERVICE_DEMAND_START, SERVICE_ERROR_NORMAL, "C:\\KORVANA\\drivers\\korvtest.SYS",
                                 nullptr, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(service, nullptr);
    }
    // Runs even when an assertion in SetUp failed, so either handle may still be null. The handles
    // are closed before the base class does its own teardown.
    void TearDown() override
    {
        if (service)
            CloseServiceHandle(service);
        if (manager)
            CloseServiceHandle(manager);
        OnARunningMachine::TearDown();
    }

    SC_HANDLE manager = nullptr;
    SC_HANDLE service = nullptr;
};

// Opens the device with no sharing and returns INVALID_HANDLE_VALUE on failure, with the reason
// left in GetLastError for the caller.
HANDLE open_device()
{
    return CreateFileA(device_path, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
}

TEST_F(DriverService, StartedDriverAnswersEveryProgramAndGoesWhenStopped)
{
    ASSERT_TRUE(StartServiceA(service, 0, nullptr)) << GetLastError();

    HANDLE device = open_device();
    ASSERT_NE(device, INVALID_HANDLE_VALUE) << GetLastError();
    // The record carries its own size, the number to double and the text to put in upper case: 21
    // comes back as 42 and "volume" as "VOLUME".
    TransformRequest request{sizeof request, 21, "volume"};
    TransformAnswer answer{};
    DWORD returned = 0;
    ASSERT_TRUE(DeviceIoControl(device, korvtest_transform, &request, sizeof request, &answer, sizeof answer,
                                &returned, nullptr));
    EXPECT_EQ(returned, sizeof answer);
    EXPECT_EQ(answer.size, sizeof answer);
    EXPECT_EQ(answer.doubled, 42u);
    // The text is taken by its length, so the check does not rely on a closing NUL.
    EXPECT_EQ(std::string(answer.upper, answer.text_length), "VOLUME");

    // Another program opens the same device through the same host while this one holds it open.
    EXPECT_EQ(probe({"transform", "50", "second"}), "28 100 SECOND");
    // The handle is closed before the stop, so the driver is stopped with no open of this test
    // left on its device.
    EXPECT_TRUE(CloseHandle(device));

    SERVICE_STATUS status{};
    ASSERT_TRUE(ControlService(service, SERVICE_CONTROL_STOP, &status));
    EXPECT_EQ(status.dwCurrentState, static_cast<DWORD>(SERVICE_STOPPED));
    EXPECT_EQ(open_device(), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    char targets[256];
    // The DOS name must go along with the device; 0 means the query found no such name.
    EXPECT_EQ(QueryDosDeviceA("KorvTest", targets, sizeof targets), 0u);
    // The other program sees the same failure: 2 is ERROR_FILE_NOT_FOUND.
    EXPECT_EQ(probe({"transform", "1", "x"}), "error 2");

    // Stopped, it starts again: the image was closed and is opened afresh.
    ASSERT_TRUE(StartServiceA(service, 0, nullptr)) << GetLastError();
    EXPECT_EQ(probe({"transform", "2", "again"}), "28 4 AGAIN");
    ASSERT_TRUE(ControlService(service, SERVICE_CONTROL_STOP, &status));
}

// Records in both directions, whole and cut short: an answer cut short still brings its head.
TEST_F(DriverService, RecordsThatDoNotFitGiveTheErrorsOfTheirSize)
{
    ASSERT_TRUE(StartServiceA(service, 0, nullptr)) << GetLastError();
    HANDLE device = open_device();
    ASSERT_NE(device, INVALID_HANDLE_VALUE);
    struct Case {
        const char *what;
        DWORD input_bytes;
        // The size written inside the record, set apart from input_bytes so that a case can make
        // the two disagree. In the third case the record claims 8 bytes more than are sent.
        ULONG claimed_size;
        DWORD output_bytes;
        BOOL succeeds;
        DWORD error;
        // Also checked on failure: an answer cut short reports the 12 bytes that did fit, the
        // other failures 0.
        DWORD returned;
    };
    const Case cases[] = {
        {"whole records", sizeof(TransformRequest), sizeof(TransformRequest), sizeof(TransformAnswer), TRUE, 0, 28},
        {"input shorter than a record", 6, sizeof(TransformRequest), sizeof(TransformAnswer), FALSE,
         ERROR_INVALID_PARAMETER, 0},
        {"record shorter than its size", sizeof(TransformRequest), sizeof(TransformRequest) + 8,
         sizeof(TransformAnswer), FALSE, ERROR_INVALID_PARAMETER, 0},
        {"output holding the head only", sizeof(TransformRequest), sizeof(TransformRequest), 12, FALSE, ERROR_MORE_DATA,
         12},
        {"output too small for the head", sizeof(TransformRequest), sizeof(TransformRequest), 2, FALSE,
         ERROR_INSUFFICIENT_BUFFER, 0},
    };
    for (const Case &c : cases) {
        TransformRequest request{c.claimed_size, 7, "abc"};
        TransformAnswer answer{};
        // A start value that no case expects, so the call must set the count even when it fails.
        DWORD returned = 99;
        // Clears any earlier error, so an old code cannot pass for the one this case expects.
        SetLastError(0);
        BOOL done = DeviceIoControl(device, korvtest_transform, &request, c.input_bytes, &answer, c.output_bytes,
                                    &returned, nullptr);
        EXPECT_EQ(done, c.succeeds) << c.what;
        if (!c.succeeds) {
            EXPECT_EQ(GetLastError(), c.error) << c.what;
        }
        EXPECT_EQ(returned, c.returned) << c.what;
        // With 8 bytes or more the doubled number must have arrived, so both the whole answer and
        // the one cut to 12 bytes must hold 7 * 2 = 14.
        if (c.returned >= 8) {
            EXPECT_EQ(answer.doubled, 14u) << c.what;
        }
    }
    // The function number in a control code starts at bit 2, so adding 4 gives the next function
    // with the same method and access, one the driver does not answer.
    EXPECT_FALSE(DeviceIoControl(device, korvtest_transform + 4, nullptr, 0, nullptr, 0, nullptr, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_FUNCTION));
    CloseHandle(device);
    SERVICE_STATUS status{};
    EXPECT_TRUE(ControlService(service, SERVICE_CONTROL_STOP, &status));
}

TEST_F(DriverService, ImagesThatAreNoDriverDoNotStart)
{
    // This file exists, so its start must fail on the content and give another error than the
    // missing file does.
    machine.write_file("Korvana/Drivers/Text.sys", "not a shared object");
    struct Case {
        const char *name;
        const char *binary;
        // The error expected from the start. The cases keep apart a missing file, a drive that is
        // not there, a file that is no driver, and a path that climbs above the root of C:, which
        // is refused as a bad name.
        DWORD error;
    };
    const Case cases[] = {
        {"Missing", "C:\\Korvana\\Drivers\\Missing.sys", ERROR_FILE_NOT_FOUND},
        {"NoDrive", "Q:\\Korvana\\Drivers\\KorvTest.sys", ERROR_PATH_NOT_FOUND},
        {"Text", "C:\\Korvana\\Drivers\\Text.sys", ERROR_BAD_EXE_FORMAT},
        {"Escape", "C:\\..\\..\\..\\etc\\passwd", ERROR_INVALID_NAME},
    };
    for (const Case &c : cases) {
        SC_HANDLE other = CreateServiceA(manager, c.name, c.name, SERVICE_ALL_ACCESS, SERVICE_KERNEL_DRIVER,
                                         SERVICE_DEMAND_START, SERVICE_ERROR_NORMAL, c.binary, nullptr, nullptr,
                                         nullptr, nullptr, nullptr);
        // Creating the service must succeed even with a bad path, since the image is looked at
        // only when the service starts.
        ASSERT_NE(other, nullptr) << c.name;
        EXPECT_FALSE(StartServiceA(other, 0, nullptr)) << c.name;
        EXPECT_EQ(GetLastError(), c.error) << c.name;
        // Deleting only marks the service; it goes once its last handle is closed, which the next
        // line does.
        DeleteService(other);
        CloseServiceHandle(other);
    }
    // The host is still whole: the real driver starts after all that.
    EXPECT_TRUE(StartServiceA(service, 0, nullptr)) << GetLastError();
    SERVICE_STATUS status{};
    EXPECT_TRUE(ControlService(service, SERVICE_CONTROL_STOP, &status));
}

} // namespace
} // namespace machine::testing
