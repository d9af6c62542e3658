// The process's and threads' numbers are the system's own, kept between calls, and new ones
// after a fork.
#include <windows.h>

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <thread>

namespace {

// A number remembered from before the fork would still be the parent's, and the child's check
// below would catch it.
TEST(ThreadIdentity, NumbersAreTheSystemsOwnPerThreadAndAfterAFork)
{
    EXPECT_EQ(GetCurrentProcessId(), static_cast<DWORD>(getpid()));
    EXPECT_EQ(GetCurrentThreadId(), static_cast<DWORD>(gettid()));
    DWORD other_thread = 0;
    DWORD other_process = 0;
    // The join ends the second thread before its two results are read, so plain variables are
    // enough.
    std::thread([&] {
        other_thread = GetCurrentThreadId();
        other_process = GetCurrentProcessId();
    }).join();
    EXPECT_NE(other_thread, GetCurrentThreadId());
    EXPECT_EQ(other_process, GetCurrentProcessId());

    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        bool fresh = GetCurrentProcessId() == static_cast<DWORD>(getpid()) &&
                     GetCurrentThreadId() == static_cast<DWORD>(gettid());
        // The child passes its verdict out as an exit code and leaves by _exit, so it never runs
        // on into the parent's test run.
        _exit(fresh ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

} // namespace
