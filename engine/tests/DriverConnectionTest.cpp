// The client's way to the driver: the temporary service on first start, the version it insists
// on, and the messages of each failure.
#include "OnAMachineForTheEngine.h"

#include <fstream>

namespace engine::testing {
namespace {

using DriverConnection = OnAMachineForTheEngine;

TEST_F(DriverConnection, FirstStartInstallsTheDriverAsATemporaryServiceAndRemovesTheEntry)
{
    // The image is placed before Open because nothing is loaded yet: this Open has to install and
    // start the driver itself.
    place_driver(KORVDRV_IMAGE);
    CDriverClient client;
    ASSERT_TRUE(client.Open());
    EXPECT_TRUE(shown_texts().empty());
    // The helper tries to create the entry again and expects the marked-for-delete error, which
    // proves both that the entry was removed and that the driver still runs.
    EXPECT_TRUE(service_marked_for_delete());
    // The mask has one bit per drive letter, so 0 means that nothing is mounted. The check after
    // it shows that the query itself raised no message either.
    EXPECT_EQ(client.GetMountedDrives(), 0u);
    EXPECT_TRUE(shown_texts().empty());
}

TEST_F(DriverConnection, ALoadedDriverIsOpenedWithoutTheServiceManager)
{
    place_driver(KORVDRV_IMAGE);
    CDriverClient first;
    // The first client stays open to the end of the test, so the driver is still loaded when the
    // second one connects.
    ASSERT_TRUE(first.Open());
    // Without its image beside the program, only an open that never installs can succeed.
    std::filesystem::remove(machine.c_drive("Korvana/Korvdrv.sys"));
    CDriverClient second;
    EXPECT_TRUE(second.Open());
    EXPECT_TRUE(shown_texts().empty());
    EXPECT_TRUE(service_marked_for_delete());
}

TEST_F(DriverConnection, AMissingDriverImageIsReportedAndThenTheFailedLoad)
{
    // No image is placed: the fixture creates just the program folder, so the installation finds
    // no driver file there.
    CDriverClient client;
    EXPECT_FALSE(client.Open());
    EXPECT_EQ(shown_texts(), (std::vector<std::string>{
                                 "Could not find the driver. Make sure it is in the same directory as the EXE file.",
                                 "Failed to load the driver."}));
    // The value 100 is the plain failure result; the test without administrator rights gets the
    // same one for a different cause.
    EXPECT_EQ(client.LoadDriverService(), 100);
}

TEST_F(DriverConnection, ADriverThatDoesNotStartIsReportedAndItsEntryRemoved)
{
    // A file of the right name passes the search for the image, so the failure moves on to the
    // start of the service.
    machine.write_file("Korvana/Korvdrv.sys", "not a driver image");
    CDriverClient client;
    EXPECT_FALSE(client.Open());
    auto texts = shown_texts();
    ASSERT_EQ(texts.size(), 2u);
    // Searching backwards from position 0 can match at the start alone, which makes this a
    // starts-with test. The system's error text after the prefix varies, so the next line asks
    // just that some text follows.
    EXPECT_EQ(texts[0].rfind("Failed to StartService\nError ", 0), 0u) << texts[0];
    EXPECT_GT(texts[0].size(), std::string("Failed to StartService\nError ").size());
    EXPECT_EQ(texts[1], "Failed to load the driver.");
    SC_HANDLE manager = OpenSCManagerA(nullptr, nullptr, SC_MANAGER_ALL_ACCESS);
    ASSERT_NE(manager, nullptr);
    // The driver did not run, so its entry is gone at once instead of staying marked, and opening
    // it by name finds nothing.
    EXPECT_EQ(OpenServiceA(manager, "Velmor", SERVICE_ALL_ACCESS), nullptr);
    CloseServiceHandle(manager);
}

TEST_F(DriverConnection, ADriverOfAnotherVersionIsRefused)
{
    // This image loads and starts, so the single message is about access and not about loading.
    place_driver(STANDIN_OLD_IMAGE);
    CDriverClient client;
    EXPECT_FALSE(client.Open());
    EXPECT_EQ(shown_texts(), std::vector<std::string>{"Failed to access the driver."});
}

TEST_F(DriverConnection, QuietFailuresShowNothing)
{
    // The flag is global; the fixture's TearDown sets it back to 0 for the next test.
    DriverQuietFlag = 1;
    CDriverClient client;
    EXPECT_FALSE(client.Open());
    // The same client now fails for another reason: first the image was missing, now the version
    // is wrong.
    place_driver(STANDIN_OLD_IMAGE);
    EXPECT_FALSE(client.Open());
    EXPECT_TRUE(shown_texts().empty());
}

TEST_F(DriverConnection, AClosedClientAnswersNothingAndSendsNothing)
{
    CDriverClient client;
    EXPECT_FALSE(client.LoadMountList());
    DriverQuietFlag = 1;
    EXPECT_EQ(client.GetMountedDrives(), 0u);
    EXPECT_FALSE(client.Mount("C:\\v.qvd", "F:\\", "password"));
    // Sending a mount request raises this flag, so 0 shows that the closed client stopped before
    // that point.
    EXPECT_EQ(OwnMountInProgress, 0);
}

// A user without administrator rights on a machine where the driver is not loaded yet.
class DriverConnectionWithoutRights : public OnAMachineForTheEngine {
protected:
    void SetUp() override
    {
        // The rights go before the base SetUp, so the rest of the set-up already runs without
        // them.
        machine.take_administrator_rights();
        OnAMachineForTheEngine::SetUp();
    }
};

TEST_F(DriverConnectionWithoutRights, TheRefusedServiceManagerIsReportedAndThenTheFailedLoad)
{
    place_driver(KORVDRV_IMAGE);
    CDriverClient client;
    EXPECT_FALSE(client.Open());
    EXPECT_EQ(shown_texts(),
              (std::vector<std::string>{
                  "Access denied on service operation. Check if you have the administrator rights.",
                  "Failed to load the driver."}));
    win32::ui::MessageSink::instance().clear();
    // The image is in place this time, so 100 comes from the refused service manager and not from
    // a missing file.
    EXPECT_EQ(client.LoadDriverService(), 100);
}

} // namespace
} // namespace engine::testing
