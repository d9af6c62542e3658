/*
 * Tests DOS device definitions on a running machine through the Win32 calls that add, remove and
 * query them. One test walks a table of changes to K: and compares the whole stack after each; the
 * other reads a file through K: to see which definition a path takes. Both remove what they
 * define, newest first at the end.
 */
#include "OnARunningMachine.h"

#include <windows.h>

#include <algorithm>
#include <cstring>

namespace machine::testing {
namespace {

using DosDevices = OnARunningMachine;

// Returns the targets of a name, newest first, or an empty list when the query fails and gives
// length 0.
std::vector<std::string> targets_of(const char *name)
{
    char buffer[1024];
    DWORD length = QueryDosDeviceA(name, buffer, sizeof buffer);
    std::vector<std::string> targets;
    // The buffer holds strings that each end in a NUL, with one more NUL after the last. For "ab",
    // "cd" the index goes 0, 3, 6 and stops at the empty string there.
    for (DWORD i = 0; i < length && buffer[i]; i += static_cast<DWORD>(std::strlen(buffer + i)) + 1)
        targets.emplace_back(buffer + i);
    return targets;
}

using Targets = std::vector<std::string>;

// Definitions stack as DefineDosDevice stacks them; the newest is the one a path goes through.
TEST_F(DosDevices, DefinitionsStackAndComeOffInTheirOrder)
{
    machine.write_file("one/marker", "1");
    machine.write_file("two/marker", "2");
    struct Step {
        DWORD flags;
        const char *target;
        Targets after;
    };
    // Each step builds on the stack the one before left, so the order matters. The exact-match
    // removal takes a definition from the middle; a removal with no target takes the newest.
    const Step steps[] = {
        {DDD_RAW_TARGET_PATH, "\\??\\C:\\one", {"\\??\\C:\\one"}},
        {DDD_RAW_TARGET_PATH, "\\??\\C:\\two", {"\\??\\C:\\two", "\\??\\C:\\one"}},
        {DDD_RAW_TARGET_PATH, "\\??\\C:\\one", {"\\??\\C:\\one", "\\??\\C:\\two", "\\??\\C:\\one"}},
        {DDD_RAW_TARGET_PATH | DDD_REMOVE_DEFINITION | DDD_EXACT_MATCH_ON_REMOVE, "\\??\\C:\\two",
         {"\\??\\C:\\one", "\\??\\C:\\one"}},
        {DDD_REMOVE_DEFINITION, nullptr, {"\\??\\C:\\one"}},
        {DDD_REMOVE_DEFINITION, nullptr, {}},
    };
    for (const Step &step : steps) {
        EXPECT_TRUE(DefineDosDeviceA(step.flags, "K:", step.target)) << GetLastError();
        EXPECT_EQ(targets_of("K:"), step.after) << (step.target ? step.target : "(newest)");
    }
    // The stack is empty by now, so there is nothing to remove and the call must fail.
    EXPECT_FALSE(DefineDosDeviceA(DDD_REMOVE_DEFINITION, "K:", nullptr));
}

TEST_F(DosDevices, TheNewestDefinitionIsTheOneInUse)
{
    machine.write_file("one/marker", "first");
    machine.write_file("two/marker", "second");
    ASSERT_TRUE(DefineDosDeviceA(DDD_RAW_TARGET_PATH, "K:", "\\??\\C:\\one"));
    ASSERT_TRUE(DefineDosDeviceA(DDD_RAW_TARGET_PATH, "K:", "\\??\\C:\\two"));
    auto read_marker = [] {
        HANDLE file = CreateFileA("K:\\marker", GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
        char data[16] = {};
        DWORD read = 0;
        if (file != INVALID_HANDLE_VALUE) {
            ReadFile(file, data, sizeof data, &read, nullptr);
            CloseHandle(file);
        }
        // A failed open leaves the count at 0 and gives an empty string, which differs from both
        // markers and is what the last check expects.
        return std::string(data, read);
    };
    EXPECT_EQ(read_marker(), "second");
    // The definition must also hold for another program, not just for the process that made it.
    EXPECT_EQ(probe({"open", "K:\\marker"}), "opened");
    ASSERT_TRUE(DefineDosDeviceA(DDD_REMOVE_DEFINITION, "K:", nullptr));
    EXPECT_EQ(read_marker(), "first");
    auto names = kernel().list_dos_devices();
    ASSERT_TRUE(names.ok());
    EXPECT_NE(std::find(names.value().begin(), names.value().end(), u"K:"), names.value().end());
    EXPECT_NE(std::find(names.value().begin(), names.value().end(), u"C:"), names.value().end());
    ASSERT_TRUE(DefineDosDeviceA(DDD_REMOVE_DEFINITION, "K:", nullptr));
    EXPECT_EQ(read_marker(), "");
}

} // namespace
} // namespace machine::testing
