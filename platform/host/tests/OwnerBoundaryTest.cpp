// The client's side of the owner boundary: a program reaches only a host of its own user, and only
// on a machine whose folders no one else may write in.
#include "OtherUser.h"
#include "TemporaryMachine.h"

#include "host/client/Launcher.h"
#include "host/common/OwnerBoundary.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace {

using namespace host;
using host::testing::TemporaryMachine;
namespace fs = std::filesystem;

// A listener planted at the machine's socket by the other user: it counts what a client sends it
// before closing, and says it listens by a byte on `ready`.
int plant_listener(const sockaddr_un &address, int ready)
{
    int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // The failure codes 90 to 92 lie above the 80 that caps the byte count, so the parent can tell
    // a listener that failed from one that received data.
    if (listener < 0 || ::bind(listener, reinterpret_cast<const sockaddr *>(&address), sizeof(address)) != 0 ||
        ::listen(listener, 1) != 0)
        return 90;
    // Sent only after listen has succeeded: from then on a client can connect even if accept has
    // not been reached yet.
    char byte = 1;
    if (::write(ready, &byte, 1) != 1)
        return 91;
    int client = ::accept(listener, nullptr, nullptr);
    if (client < 0)
        return 92;
    char received[64];
    int total = 0;
    // Ends when the client closes its side, so the client has to drop the connection for this
    // process to finish.
    for (ssize_t got; (got = ::read(client, received, sizeof received)) > 0;)
        total += static_cast<int>(got);
    // An exit status keeps only eight bits: without the cap, 256 received bytes would be reported
    // as 0, the value that means nothing was sent.
    return total > 80 ? 80 : total;
}

TEST(OwnerBoundary, ClientRefusesAHostOfAnotherUserBeforeSendingAnything)
{
    if (!host::testing::can_act_as_other_user())
        GTEST_SKIP() << "needs root to act as a second user";
    TemporaryMachine machine;
    // The other user has to pass through the root folder and create a socket file in run/.
    fs::permissions(machine.layout().root, fs::perms(0755));
    fs::permissions(machine.layout().run(), fs::perms(0777));
    sockaddr_un address = host::testing::socket_address(machine.layout().socket());
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    // as_other_user waits for its child, and that child waits for a client. Calling it from a
    // process of its own leaves the test free to be that client.
    pid_t watcher = ::fork();
    if (watcher == 0) {
        ::close(ready[0]);
        ::_exit(host::testing::as_other_user([&] { return plant_listener(address, ready[1]); }));
    }
    ::close(ready[1]);
    // With this process's write end closed, a listener that exits without reporting gives end of
    // file here, so the assertion fails instead of hanging.
    char byte = 0;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1) << "the planted listener did not start";
    ::close(ready[0]);

    auto reached = connect_to_own_host(machine.layout().root);
    ASSERT_FALSE(reached.ok());
    EXPECT_EQ(reached.error(), "refusing " + machine.layout().socket().string() + ": it is served by uid " +
                                   std::to_string(host::testing::other_uid) + ", not by this user (uid 0)");
    int status = 0;
    // Comes after the connection attempt, since the listener stays in accept until then. The
    // status is plant_listener's own, passed on by as_other_user, or 99 if the child could not
    // change its user.
    ASSERT_EQ(::waitpid(watcher, &status, 0), watcher);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "bytes the planted listener received";

    // run/ still has mode 0777, so the refusal expected now is about the folder and not about the
    // uid behind the socket.
    auto started = connect_or_start_host(machine.layout().root);
    ASSERT_FALSE(started.ok()) << "a run/ others may write in is no place to start a host";
    EXPECT_NE(started.error().find("can be written by other users"), std::string::npos) << started.error();
}

TEST(OwnerBoundary, MachineFoldersOthersMayWriteInOrOwnAreUnsound)
{
    struct Case {
        const char *name;
        bool run_folder;
        mode_t mode;
        bool other_owner;
        std::string reason; // after the folder's path; empty when sound
    } cases[] = {
        {"owner only", false, 0700, false, ""},
        {"read by all", false, 0755, false, ""},
        {"group may write", false, 0770, false, " can be written by other users (mode 0770); chmod go-w it"},
        {"others may write", false, 0703, false, " can be written by other users (mode 0703); chmod go-w it"},
        {"run/ open to all", true, 0777, false, " can be written by other users (mode 0777); chmod go-w it"},
        {"another user's", false, 0700, true, " belongs to uid 65534, not to this user (uid 0)"},
    };
    for (const Case &c : cases) {
        // Only the row that changes the owner needs root, and the others run for any user. Its
        // expected text can name uid 0 because no one else gets past this line.
        if (c.other_owner && !host::testing::can_act_as_other_user())
            continue;
        // Each row gets a new machine, so a mode or owner set by one row does not reach the next.
        TemporaryMachine machine;
        fs::path folder = c.run_folder ? machine.layout().run() : machine.layout().root;
        ASSERT_EQ(::chmod(folder.c_str(), c.mode), 0);
        if (c.other_owner) {
            ASSERT_EQ(::chown(folder.c_str(), host::testing::other_uid, host::testing::other_gid), 0);
        }
        std::optional<std::string> unsound = unsound_machine_folder(machine.layout());
        // A sound folder gives no message, which value_or turns into the same empty string as
        // expected here.
        std::string expected = c.reason.empty() ? "" : "refusing the machine: " + folder.string() + c.reason;
        EXPECT_EQ(unsound.value_or(""), expected) << c.name;
    }
}

} // namespace
