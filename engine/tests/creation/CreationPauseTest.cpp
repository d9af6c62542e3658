// A creation held between two writes while the user is asked about a cancel: the container stops
// growing, goes on from where it stood once let go, and a cancel reaches a held writer.
#include "CreationFixture.h"

#include "engine/CreationPause.h"
#include "engine/DriverClient.h"
#include "engine/VolumeCreation.h"

#include <windows.h>

#include <condition_variable>
#include <filesystem>
#include <thread>

namespace {

constexpr uint64_t mib = 1024 * 1024;

class HeldCreation : public CreationTest {
protected:
    void SetUp() override
    {
        CreationTest::SetUp();
        page->receive_with([this](UINT message, WPARAM value, LPARAM) {
            if (message != WM_VOLCREATE_PROGRESS)
                return;
            std::lock_guard guard(progress_lock);
            reached = value;
            progressed.notify_all();
        });
    }
    void TearDown() override
    {
        ResumeCreation();
        CreationTest::TearDown();
    }

    void wait_for_position(WPARAM position)
    {
        std::unique_lock wait(progress_lock);
        progressed.wait(wait, [&] { return reached >= position; });
    }

    // The container's length once it has stayed the same over a few looks: the writer is held.
    std::uintmax_t settled_length(const std::filesystem::path &path)
    {
        std::uintmax_t last = std::filesystem::file_size(path);
        for (int same = 0; same < 5;) {
            Sleep(20);
            std::uintmax_t now = std::filesystem::file_size(path);
            same = now == last ? same + 1 : 0;
            last = now;
        }
        return last;
    }

    std::mutex progress_lock;
    std::condition_variable progressed;
    WPARAM reached = 0;
};

TEST_F(HeldCreation, AHeldCreationWritesNothingUntilLetGoAndACancelReachesItWhileHeld)
{
    CDriverClient client;
    BOOL result = TRUE;
    std::thread worker([&] {
        result = client.CreateVolume("C:\\held.qvd", TRUE, 1024 * mib, "Rijndael (AES)", "pw", CREATION_FS_FAT, FALSE);
    });
    wait_for_position(5);
    PauseCreation();
    std::uintmax_t held = settled_length(linux_path("held.qvd"));
    Sleep(200);
    EXPECT_EQ(std::filesystem::file_size(linux_path("held.qvd")), held) << "nothing written while held";

    WPARAM before = reached;
    ResumeCreation();
    wait_for_position(before + 2);
    EXPECT_GT(std::filesystem::file_size(linux_path("held.qvd")), held) << "let go, it goes on";

    PauseCreation();
    settled_length(linux_path("held.qvd"));
    EXPECT_EQ(CloseCreationHandle(), 0);
    worker.join();
    EXPECT_FALSE(result);
    EXPECT_EQ(CreationFileHandle.load(), INVALID_HANDLE_VALUE);
    EXPECT_FALSE(std::filesystem::exists(linux_path("held.qvd")));
}

} // namespace
