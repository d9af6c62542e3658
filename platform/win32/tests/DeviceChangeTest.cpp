/*
 * Checks that a drive announced on the machine's kernel reaches a listening receiver as one
 * Windows volume broadcast, and that a destroyed receiver hears nothing more. The fixture's
 * callback appends each broadcast to a list, which the tests read after announcing a drive. The
 * last test does without the fixture, to see listening fail where no machine can be reached.
 */
#include "OnAMachine.h"

#include "win32/user32/DeviceChangeReceiver.h"

#include <dbt.h>
#include <winerror.h>

#include <cstdlib>
#include <vector>

namespace {

using win32::broadcast::DeviceChangeReceiver;

// Holds a copy of the volume record, because the callback is handed only a reference.
struct Heard {
    WPARAM event;
    DEV_BROADCAST_VOLUME volume;
};

class DeviceChange : public OnAMachine {
protected:
    win32::broadcast::DeviceChangeCallback recorder()
    {
        // Captures the fixture itself, so a receiver made with this callback must not outlive the
        // test object.
        return [this](WPARAM event, const DEV_BROADCAST_VOLUME &volume) { heard.push_back({event, volume}); };
    }
    std::vector<Heard> heard;
};

TEST_F(DeviceChange, EachLetterIsOneVolumeBroadcast)
{
    auto receiver = DeviceChangeReceiver::listen(recorder());
    ASSERT_TRUE(receiver.ok()) << receiver.error();
    struct Case {
        host::DriveChange change;
        WPARAM event;
        DWORD unitmask;
    };
    // The mask has one bit per letter, with A as bit 0: E is four letters on, so 1 << 4 = 0x10,
    // and Z gives 1 << 25 = 0x2000000.
    const Case cases[] = {
        {{u'A', true}, DBT_DEVICEARRIVAL, 0x1},
        {{u'E', true}, DBT_DEVICEARRIVAL, 0x10},
        {{u'E', false}, DBT_DEVICEREMOVECOMPLETE, 0x10},
        {{u'Z', false}, DBT_DEVICEREMOVECOMPLETE, 0x2000000},
    };
    // The in-process kernel calls the receiver in the announcing thread, so each is heard at once.
    for (const Case &c : cases) {
        heard.clear();
        kernel.announce_drive(c.change);
        ASSERT_EQ(heard.size(), 1u) << static_cast<char>(c.change.letter);
        EXPECT_EQ(heard[0].event, c.event);
        EXPECT_EQ(heard[0].volume.dbcv_size, sizeof(DEV_BROADCAST_VOLUME));
        EXPECT_EQ(heard[0].volume.dbcv_devicetype, static_cast<DWORD>(DBT_DEVTYP_VOLUME));
        EXPECT_EQ(heard[0].volume.dbcv_reserved, 0u);
        EXPECT_EQ(heard[0].volume.dbcv_unitmask, c.unitmask);
        EXPECT_EQ(heard[0].volume.dbcv_flags, 0);
    }
}

TEST_F(DeviceChange, AReceiverThatIsGoneHearsNothingMore)
{
    {
        auto receiver = DeviceChangeReceiver::listen(recorder());
        ASSERT_TRUE(receiver.ok());
        kernel.announce_drive({u'F', true});
    }
    // The receiver was destroyed at the end of the block, so the list must still hold the arrival
    // alone.
    kernel.announce_drive({u'F', false});
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].event, static_cast<WPARAM>(DBT_DEVICEARRIVAL));
}

TEST(DeviceChangeWithoutAMachine, ListeningFailsWhenNoMachineIsReached)
{
    // No port installed and no machine to run on: the process has nowhere to listen.
    win32::install_kernel_port(nullptr);
    const char *saved = std::getenv("KORVANA_MACHINE");
    // Copied before setenv, which may invalidate the pointer. After that, saved only tells whether
    // the variable was set.
    std::string previous = saved ? saved : "";
    setenv("KORVANA_MACHINE", (std::filesystem::temp_directory_path() / "korvana-no-machine-here").c_str(), 1);
    auto receiver = DeviceChangeReceiver::listen([](WPARAM, const DEV_BROADCAST_VOLUME &) {});
    // Restored before the assertions, since a failing ASSERT leaves the test at once and would
    // leak the changed variable into later tests.
    if (saved)
        setenv("KORVANA_MACHINE", previous.c_str(), 1);
    else
        unsetenv("KORVANA_MACHINE");
    ASSERT_FALSE(receiver.ok());
    EXPECT_EQ(receiver.error(), static_cast<DWORD>(ERROR_NOT_READY));
}

} // namespace
