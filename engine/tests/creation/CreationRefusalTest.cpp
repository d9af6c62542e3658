/*
 * Drives creation into refusals, failures and a cancel, then checks the result, the texts shown
 * and what is left on the C: drive. CreateVolume repeats a failed pass once: CreateRetryPass then
 * ends at 1 and the user sees two texts, while a cancel ends at 0 with one. Bad arguments are
 * refused before progress is posted. The last test calls FormatNoFs directly to follow the
 * simulated fill of a device. Changes to process-wide state, such as the key provider and the file
 * size limit, are undone before the results are checked.
 */
#include "CreationFixture.h"

#include "engine/DataAreaFill.h"
#include "engine/DriverClient.h"
#include "engine/VolumeCreation.h"

#include "crypto/ProgramWriter.h"
#include "win32/advapi32/CryptProvider.h"

#include <windows.h>

#include <signal.h>
#include <sys/resource.h>

#include <chrono>
#include <condition_variable>
#include <fstream>
#include <thread>

namespace {

constexpr uint64_t mib = 1024 * 1024;

TEST_F(CreationTest, CipherNameOutsideTheThreeFailsBeforeAnythingIsWritten)
{
    // A file already at the target shows that the cipher name is checked before the target is
    // opened for overwriting.
    machine.write_file("kept.qvd", "the user's own file");
    CDriverClient client;
    // Near misses in spelling, case and trailing space: a name must match exactly, so Twofish
    // fails where "Two fish" is accepted.
    for (const char *name : {"Twofish", "rijndael (AES)", "AES", "", "Blowfish "}) {
        EXPECT_FALSE(client.CreateVolume("C:\\kept.qvd", TRUE, 10 * mib, name, "pw", CREATION_FS_FAT, TRUE)) << name;
        EXPECT_FALSE(client.CreateVolume("C:\\none.qvd", TRUE, 10 * mib, name, "pw", CREATION_FS_FAT, TRUE)) << name;
    }
    std::ifstream kept(linux_path("kept.qvd"));
    std::string content((std::istreambuf_iterator<char>(kept)), {});
    EXPECT_EQ(content, "the user's own file");
    EXPECT_FALSE(std::filesystem::exists(linux_path("none.qvd")));
    EXPECT_TRUE(values_of(WM_VOLCREATE_PROGRESS).empty());
    auto texts = shown_texts();
    ASSERT_FALSE(texts.empty());
    // Only the first text is compared; how many the ten calls leave is not fixed here.
    EXPECT_EQ(texts.front(), "INTERNAL:Unknown algo name in format");
}

// The header writer only says why it failed; the creation tells the user, once per pass.
TEST_F(CreationTest, HeaderWithoutKeyMaterialFailsWithTheCreationsOwnMessage)
{
    win32::crypt::set_provider_available(false);
    CDriverClient client;
    BOOL created = client.CreateVolume("C:\\nokeys.qvd", TRUE, 10 * mib, "Blowfish", "pw", CREATION_FS_FAT, TRUE);
    // Switched back before the checks, because a failed ASSERT returns from the test and would
    // leave the provider off for later ones.
    win32::crypt::set_provider_available(true);
    EXPECT_FALSE(created);
    EXPECT_FALSE(std::filesystem::exists(linux_path("nokeys.qvd")));
    auto texts = shown_texts();
    ASSERT_FALSE(texts.empty());
    for (const std::string &text : texts)
        EXPECT_EQ(text, "INTERNAL:Fmt_InitVolumeHeader failed");
}

TEST_F(CreationTest, SizeBelowTheDriverMinimumIsRefusedAndTheMinimumIsCreated)
{
    CDriverClient client;
    // One sector below the minimum, the nearest size that must be refused.
    EXPECT_FALSE(client.CreateVolume("C:\\small.qvd", TRUE, VOLDRV_MIN_VOLUME_BYTES - 512, "Blowfish", "pw",
                                     CREATION_FS_FAT, FALSE));
    EXPECT_FALSE(client.CreateVolume("C:\\small.qvd", TRUE, 0, "Blowfish", "pw", CREATION_FS_NTFS, FALSE));
    EXPECT_FALSE(std::filesystem::exists(linux_path("small.qvd")));
    // Has to come before the successful creation below: posted messages pile up for the whole
    // test, and that creation adds its own.
    EXPECT_TRUE(values_of(WM_VOLCREATE_PROGRESS).empty());

    ASSERT_TRUE(client.CreateVolume("C:\\small.qvd", TRUE, VOLDRV_MIN_VOLUME_BYTES, "Blowfish", "pw", CREATION_FS_FAT,
                                    FALSE));
    EXPECT_EQ(std::filesystem::file_size(linux_path("small.qvd")), VOLDRV_MIN_VOLUME_BYTES);
    auto image = linux_path("small.img");
    // The whole volume is decrypted, and 2 is the chain that belongs to Blowfish.
    EXPECT_EQ(decrypt(linux_path("small.qvd"), "pw", image, true), 2);
    auto findings = fsck_findings(image);
    EXPECT_TRUE(findings.empty()) << findings.front();
}

TEST_F(CreationTest, TargetThatCannotBeOpenedFailsTwiceAndNoContainerStays)
{
    CDriverClient client;
    EXPECT_FALSE(client.CreateVolume("C:\\missing folder\\new.qvd", TRUE, 10 * mib, "Rijndael (AES)", "pw",
                                     CREATION_FS_FAT, TRUE));
    // The value 1 shows that the second pass was reached; both passes fail to open the target,
    // hence the two equal texts.
    EXPECT_EQ(CreateRetryPass, 1);
    auto texts = shown_texts();
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0], "Failed to open device 'C:\\missing folder\\new.qvd'.");
    EXPECT_EQ(texts[1], texts[0]);

    // With the quiet flag set the same call must still fail, but without a text. The sink is
    // cleared first because it holds the two from above.
    DriverQuietFlag = 1;
    win32::ui::MessageSink::instance().clear();
    EXPECT_FALSE(client.CreateVolume("C:\\missing folder\\new.qvd", TRUE, 10 * mib, "Rijndael (AES)", "pw",
                                     CREATION_FS_FAT, TRUE));
    EXPECT_TRUE(shown_texts().empty());
    DriverQuietFlag = 0;
}

// Files of this process stop growing at `bytes`, as on a disk that is full there.
class FullDisk {
public:
    // The limit covers the whole process, other open files included, so keep the object's life
    // down to the call under test.
    explicit FullDisk(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &saved_);
        // By default SIGXFSZ ends the process. Once it is ignored, a write beyond the limit fails
        // with an error that the creation can handle.
        previous_ = signal(SIGXFSZ, SIG_IGN);
        // Only the soft limit drops. The hard limit stays as it was, since an unprivileged process
        // could not raise it again afterwards.
        rlimit limit{bytes, saved_.rlim_max};
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FullDisk()
    {
        // The limit goes back before the signal handler; in the other order a write in between
        // could still end the process.
        setrlimit(RLIMIT_FSIZE, &saved_);
        signal(SIGXFSZ, previous_);
    }

private:
    rlimit saved_{};
    void (*previous_)(int) = nullptr;
};

TEST_F(CreationTest, FullDiskFailsBothPassesAndLeavesNoShortContainer)
{
    CDriverClient client;
    struct Case {
        BOOL quick;
        // How far the container may grow. 8 MiB ends inside the 10 MiB container, while 10 MiB -
        // 4096 lacks room for just the last eight sectors, so an error at the very end must count
        // too.
        rlim_t room;
    } cases[] = {{TRUE, 8 * mib}, {FALSE, 8 * mib}, {TRUE, 10 * mib - 4096}, {FALSE, 10 * mib - 4096}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.room);
        win32::ui::MessageSink::instance().clear();
        BOOL created;
        {
            // The inner scope lifts the limit before the checks run.
            FullDisk full(c.room);
            created = client.CreateVolume("C:\\full.qvd", TRUE, 10 * mib, "Rijndael (AES)", "pw", CREATION_FS_FAT,
                                          c.quick);
        }
        EXPECT_FALSE(created);
        EXPECT_EQ(CreateRetryPass, 1);
        EXPECT_FALSE(std::filesystem::exists(linux_path("full.qvd")));
        auto texts = shown_texts();
        ASSERT_EQ(texts.size(), 2u);
        // A result of 0 from rfind at position 0 means the text starts with this prefix; what
        // follows the bracket is left open.
        EXPECT_EQ(texts[0].rfind("Failed to write to device 'FormatFAT'. [", 0), 0u) << texts[0];
    }
}

// The cancel lands while a full fill runs: the writer stops at its next write, the pass is not
// repeated, the target is closed by the writer and the container is gone.
TEST_F(CreationTest, CancelInTheMiddleOfAFullFillStopsWithinHalfASecond)
{
    // Guards reached, which the message callback writes and the waiting test reads.
    std::mutex progress_lock;
    std::condition_variable progressed;
    WPARAM reached = 0;
    page->receive_with([&](UINT message, WPARAM value, LPARAM) {
        if (message != WM_VOLCREATE_PROGRESS)
            return;
        std::lock_guard guard(progress_lock);
        reached = value;
        progressed.notify_all();
    });
    CDriverClient client;
    BOOL result = TRUE;
    // Taken in the worker as soon as CreateVolume returns, so the time join needs is not counted.
    // The test reads it and result only after join.
    std::chrono::steady_clock::time_point ended;
    std::thread worker([&] {
        // At 2 GiB the fill is meant to be still running when the cancel arrives.
        result = client.CreateVolume("C:\\cancelled.qvd", TRUE, 2048 * mib, "Two fish", "pw", CREATION_FS_FAT, FALSE);
        ended = std::chrono::steady_clock::now();
    });
    {
        std::unique_lock wait(progress_lock);
        // Positions 2 and 3 belong to the header and the structures, so 5 means the data fill is
        // under way. The time limit keeps a stuck creation from blocking the wait forever.
        ASSERT_TRUE(progressed.wait_for(wait, std::chrono::seconds(60), [&] { return reached >= 5; }));
    }
    auto cancelled = std::chrono::steady_clock::now();
    EXPECT_EQ(CloseCreationHandle(), 0);
    worker.join();
    EXPECT_FALSE(result);
    EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(ended - cancelled).count(), 500);
    EXPECT_EQ(CreateRetryPass, 0);
    EXPECT_EQ(CreationFileHandle.load(), INVALID_HANDLE_VALUE);
    EXPECT_FALSE(std::filesystem::exists(linux_path("cancelled.qvd")));
    auto texts = shown_texts();
    // One text, against two in the full disk test, confirms that there was no second pass.
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].rfind("Failed to write to device 'FormatFAT'. [", 0), 0u) << texts[0];
}

// A device keeps its data on a quick creation: only the progress runs, in 33 steps of 200 ms.
TEST_F(CreationTest, QuickDeviceFillWritesNothingAndSimulatesThirtyThreeSteps)
{
    machine.write_file("device.img", std::string(4096, 'x'));
    // OPEN_EXISTING leaves the content in place, so a later change could come only from the fill.
    HANDLE target = CreateFileA("C:\\device.img", GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(target, INVALID_HANDLE_VALUE);
    uint8_t header[512];
    // The header stays in memory and is not written to the target; the call is needed for the
    // context that FormatNoFs takes.
    PCRYPTO_CONTEXT context = Fmt_InitVolumeHeader(header, 1, "pw", nullptr);
    ASSERT_NE(context, nullptr);
    auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(FormatNoFs(1, 3000, target, context, FILL_MODE_NONE));
    auto took = std::chrono::steady_clock::now() - start;
    CloseCrypto(context);
    CloseHandle(target);

    // 33 steps of 200 ms take at least 6.6 seconds; there is no upper bound, so a slow machine
    // does not fail the test.
    EXPECT_GE(took, std::chrono::milliseconds(33 * 200));
    std::vector<WPARAM> expected_positions;
    // Positions 3 to 37 without a gap are 35 messages, two more than there are steps.
    for (WPARAM p = 3; p <= 37; p++)
        expected_positions.push_back(p);
    EXPECT_EQ(values_of(WM_VOLCREATE_PROGRESS), expected_positions);
    std::vector<WPARAM> expected_left;
    // Here n runs from 29 down to -3. Division truncates toward zero, so 29 gives 5, and 4 down to
    // -3 all give 0; no negative value reaches the unsigned WPARAM.
    for (int n = 29; n > 29 - 33; n--)
        expected_left.push_back(static_cast<WPARAM>(n / 5));
    EXPECT_EQ(values_of(WM_VOLCREATE_TIMELEFT), expected_left);
    // Integer arithmetic: 256000 / 1024 = 250, the same for all 33 steps.
    EXPECT_EQ(values_of(WM_VOLCREATE_SPEED), std::vector<WPARAM>(33, 100 * 2560 / 1024));
    std::ifstream in(linux_path("device.img"));
    std::string content((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(content, std::string(4096, 'x'));
}

} // namespace
