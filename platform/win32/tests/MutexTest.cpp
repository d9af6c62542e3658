/*
 * Tests named mutexes across two programs that share one machine: this process, connected by the
 * fixture, and the probe, driven line by line over its input and output. They establish how long a
 * name exists, which creations find it taken, and which thread may release it. The probe's answer
 * to each order is read before the next check, which keeps the two programs in step.
 */
#include "Subprocess.h"
#include "TemporaryMachine.h"

#include "win32/KernelPort.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace {

using host::testing::Subprocess;

// Given to the probe on its command line and used here too, so both sides mean the same mutex.
constexpr const char *probe_name = "Korvana_Probe_Mutex";

// A machine whose host this process is connected to.
class SessionMutexes : public ::testing::Test {
protected:
    SessionMutexes()
    {
        // The machine is a member and therefore already set up when this body connects to it.
        auto port = win32::connect_remote_port(machine.layout().root);
        if (port.ok())
            win32::install_kernel_port(port.value());
    }
    // Runs before the members are destroyed, so the port is taken out while the machine still
    // exists.
    ~SessionMutexes() override { win32::install_kernel_port(nullptr); }

    // A second program holding the probe's mutex; its "created" line read.
    std::unique_ptr<Subprocess> start_holder(bool initial_owner = false)
    {
        auto probe = std::make_unique<Subprocess>(
            std::vector<std::string>{KORVANA_MUTEX_PROBE, machine.layout().root.string(), probe_name,
                                     initial_owner ? "1" : "0"});
        // The probe prints this line after CreateMutexA, so once it has been read the name is
        // known to exist.
        created_line = probe->read_line();
        return probe;
    }

    // Creates and closes the mutex; the last error creation left.
    static DWORD error_of_creating(const char *name)
    {
        // A value that creation has to overwrite, so ERROR_SUCCESS in the result was really set by
        // it.
        SetLastError(0xdead);
        HANDLE mutex = CreateMutexA(nullptr, FALSE, name);
        // Fetched before CloseHandle can change it. A failed creation gives 0xffffffff, which no
        // test expects.
        DWORD error = mutex ? GetLastError() : 0xffffffff;
        if (mutex)
            CloseHandle(mutex);
        return error;
    }

    // The host lets go of a process's handles when it has seen the process go, a little after it went.
    static bool wait_until_free(const char *name)
    {
        // Up to 500 tries 10 ms apart, about five seconds, before giving up.
        for (int tries = 0; tries < 500; ++tries) {
            if (error_of_creating(name) == ERROR_SUCCESS)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

    host::testing::TemporaryMachine machine;
    std::string created_line;
};

TEST_F(SessionMutexes, ANameHeldByAnotherProgramExistsUntilItIsClosed)
{
    auto holder = start_holder();
    ASSERT_EQ(created_line, "created 0");
    SetLastError(0);
    HANDLE second = CreateMutexA(nullptr, TRUE, probe_name);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    // The creator's mutex was opened as it is: asking for ownership of it gave none.
    SetLastError(0);
    EXPECT_FALSE(ReleaseMutex(second));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_OWNER));
    EXPECT_TRUE(CloseHandle(second));

    // The probe closes its handle but goes on running, so it is the close that frees the name, not
    // the program's end.
    ASSERT_TRUE(holder->write_line("close"));
    ASSERT_EQ(holder->read_line(), "closed");
    EXPECT_EQ(error_of_creating(probe_name), static_cast<DWORD>(ERROR_SUCCESS));
}

TEST_F(SessionMutexes, ANameIsFreedWhenItsHolderEnds)
{
    auto holder = start_holder(true);
    ASSERT_EQ(created_line, "created 0");
    // The probe owns the mutex at this point; creating it again doesn't wait for it but opens it
    // and reports that it exists.
    EXPECT_EQ(error_of_creating(probe_name), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    // Killed without a chance to release or close, so only the host can clear up the name.
    holder->kill_now();
    holder->wait();
    EXPECT_TRUE(wait_until_free(probe_name));
}

TEST_F(SessionMutexes, TheNameLastsWhileAnyHandleToItIsOpen)
{
    HANDLE first = CreateMutexA(nullptr, FALSE, "Korvana_Twice");
    ASSERT_NE(first, nullptr);
    HANDLE second = CreateMutexA(nullptr, FALSE, "Korvana_Twice");
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    EXPECT_TRUE(CloseHandle(first));
    // The second handle keeps the name although the one that created it is closed.
    EXPECT_EQ(error_of_creating("Korvana_Twice"), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    EXPECT_TRUE(CloseHandle(second));
    EXPECT_EQ(error_of_creating("Korvana_Twice"), static_cast<DWORD>(ERROR_SUCCESS));
}

TEST_F(SessionMutexes, OpeningFindsOnlyANameThatIsHeld)
{
    SetLastError(0);
    EXPECT_EQ(OpenMutexA(MUTEX_ALL_ACCESS, FALSE, probe_name), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    auto holder = start_holder(true);
    HANDLE opened = OpenMutexA(MUTEX_ALL_ACCESS, FALSE, probe_name);
    ASSERT_NE(opened, nullptr);
    // Held by the probe's thread, not this one.
    SetLastError(0);
    EXPECT_FALSE(ReleaseMutex(opened));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_OWNER));
    ASSERT_TRUE(holder->write_line("release"));
    EXPECT_EQ(holder->read_line(), "released 0");
    ASSERT_TRUE(holder->write_line("release"));
    // Its one ownership is already given back, and a second release fails even though the handle
    // is still open.
    EXPECT_EQ(holder->read_line(), "released " + std::to_string(ERROR_NOT_OWNER));
    EXPECT_TRUE(CloseHandle(opened));
}

// The same ownership rules for the session's mutexes and the process's own.
TEST_F(SessionMutexes, OnlyTheOwningThreadReleasesAndOnlyAsOftenAsItTookIt)
{
    // The cast gives both elements one type; a bare nullptr would leave the list's type
    // undeducible.
    for (const char *name : {"Korvana_Owned", static_cast<const char *>(nullptr)}) {
        SCOPED_TRACE(name ? name : "unnamed");
        HANDLE owned = CreateMutexA(nullptr, TRUE, name);
        ASSERT_NE(owned, nullptr);
        DWORD other_thread_error = 0;
        std::thread([&] {
            // The last error belongs to a thread, so it has to be fetched inside the one that
            // tried.
            other_thread_error = ReleaseMutex(owned) ? ERROR_SUCCESS : GetLastError();
        }).join();
        EXPECT_EQ(other_thread_error, static_cast<DWORD>(ERROR_NOT_OWNER));
        // Created as owner once, so exactly one release succeeds.
        EXPECT_TRUE(ReleaseMutex(owned));
        SetLastError(0);
        EXPECT_FALSE(ReleaseMutex(owned));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_OWNER));
        EXPECT_TRUE(CloseHandle(owned));

        // The name is free again after the close above, so this makes a new mutex, which belongs
        // to nobody until it is taken.
        HANDLE unowned = CreateMutexA(nullptr, FALSE, name);
        ASSERT_NE(unowned, nullptr);
        EXPECT_FALSE(ReleaseMutex(unowned));
        EXPECT_TRUE(CloseHandle(unowned));
    }
}

TEST_F(SessionMutexes, UnnamedMutexesAreNeverShared)
{
    HANDLE first = CreateMutexA(nullptr, FALSE, nullptr);
    ASSERT_NE(first, nullptr);
    SetLastError(0xdead);
    HANDLE second = CreateMutexA(nullptr, FALSE, "");
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_NE(first, second);
    SetLastError(0);
    EXPECT_EQ(OpenMutexA(MUTEX_ALL_ACCESS, FALSE, ""), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    SetLastError(0);
    // A value that was never handed out, told apart from a real mutex that this thread doesn't
    // own.
    EXPECT_FALSE(ReleaseMutex(reinterpret_cast<HANDLE>(0x7ff0)));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    CloseHandle(first);
    CloseHandle(second);
}

} // namespace
