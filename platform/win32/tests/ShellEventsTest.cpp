/*
 * Checks how one host broadcast turns into the list of events the shell reports, which may be
 * empty or hold more than one. The tests build broadcasts by hand and pass them to
 * shell_events_of, with no machine running. Most checks go through said_by, which reduces each
 * event to its number and two paths so that whole lists can be compared; the rest look at the raw
 * id list bytes, where lengths and end marks matter.
 */
#include "win32/shell32/ShellEvents.h"

#include <dbt.h>

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace {

using win32::shell::shell_events_of;
using win32::shell::ShellEvent;

// An absent path is nullopt, which differs from an empty string. The defaulted comparison lets
// EXPECT_EQ compare whole vectors, order included.
struct Said {
    LONG event;
    std::optional<std::string> item1;
    std::optional<std::string> item2;
    bool operator==(const Said &) const = default;
};

std::vector<Said> said_by(const host::Broadcast &heard)
{
    std::vector<Said> said;
    for (const ShellEvent &event : shell_events_of(heard))
        said.push_back({event.event, event.item1.path, event.item2.path});
    return said;
}

std::string bytes_of(const win32::shell::IdListBytes &list)
{
    return std::string(list.begin(), list.end());
}

TEST(ShellEvents, DrivesMediaAndChangesBecomeTheShellsEvents)
{
    std::string list_a = bytes_of(win32::shell::id_list_of_path("C:\\a"));
    std::string list_b = bytes_of(win32::shell::id_list_of_path("C:\\b"));
    struct Case {
        const char *what;
        host::Broadcast heard;
        std::vector<Said> said;
    };
    // Bit 0 of a drive mask is A, so 1u << 3 is D and 1u << 5 is F, and one broadcast with both
    // bits gives two events in letter order. Without DBTF_MEDIA the same arrival gives none.
    const Case cases[] = {
        {"a letter given", host::DriveChange{u'E', true}, {{SHCNE_DRIVEADD, "E:\\", std::nullopt}}},
        {"a letter taken", host::DriveChange{u'Z', false}, {{SHCNE_DRIVEREMOVED, "Z:\\", std::nullopt}}},
        {"media in two drives",
         host::DeviceBroadcast{DBT_DEVICEARRIVAL, (1u << 3) | (1u << 5), DBTF_MEDIA},
         {{SHCNE_MEDIAINSERTED, "D:\\", std::nullopt}, {SHCNE_MEDIAINSERTED, "F:\\", std::nullopt}}},
        {"media taken out", host::DeviceBroadcast{DBT_DEVICEREMOVECOMPLETE, 1u << 4, DBTF_MEDIA},
         {{SHCNE_MEDIAREMOVED, "E:\\", std::nullopt}}},
        {"a program's broadcast of a letter", host::DeviceBroadcast{DBT_DEVICEARRIVAL, 1u << 4, 0}, {}},
        {"a question about media", host::DeviceBroadcast{DBT_DEVICEQUERYREMOVE, 1u << 4, DBTF_MEDIA}, {}},
        {"a path", host::ShellChange{SHCNE_UPDATEDIR, SHCNF_PATHA, "C:\\x", ""},
         {{SHCNE_UPDATEDIR, "C:\\x", std::nullopt}}},
        {"two lists of ours", host::ShellChange{SHCNE_RENAMEITEM, SHCNF_IDLIST, list_a, list_b},
         {{SHCNE_RENAMEITEM, "C:\\a", "C:\\b"}}},
        {"a list of another form", host::ShellChange{SHCNE_UPDATEDIR, SHCNF_IDLIST, std::string("\4\0ab\0\0", 6), ""},
         {{SHCNE_UPDATEDIR, std::nullopt, std::nullopt}}},
        {"a window's message", host::WindowPush{}, {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(said_by(c.heard), c.said) << c.what;
}

TEST(ShellEvents, ItemsKeepTheirBytesAndAbsentItemsHaveNone)
{
    // The length is given because the bytes hold zeros, at which a plain literal would end. The
    // leading 4 counts its own two bytes and "ab"; the last two zeros end the list.
    std::string foreign("\4\0ab\0\0", 6);
    auto events = shell_events_of(host::ShellChange{SHCNE_UPDATEDIR, SHCNF_IDLIST, foreign, ""});
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(bytes_of(events[0].item1.id_list), foreign);
    EXPECT_TRUE(events[0].item2.id_list.empty());
    // One id holding the path and its zero, then the list's end.
    EXPECT_EQ(bytes_of(win32::shell::id_list_of_path("C:\\")), std::string("\6\0C:\\\0\0\0", 8));
}

TEST(ShellEvents, NumbersArriveTogetherInTheFirstItem)
{
    DWORD first = 0x11223344, second = 7;
    std::string item1(reinterpret_cast<const char *>(&first), 4), item2(reinterpret_cast<const char *>(&second), 4);
    auto events = shell_events_of(host::ShellChange{SHCNE_FREESPACE, SHCNF_DWORD, item1, item2});
    ASSERT_EQ(events.size(), 1u);
    // Both numbers travel in one packed structure: cb is 2 + 4 + 4 = 10, and the closing cbZero
    // adds two bytes that cb does not count, 12 in all.
    ASSERT_EQ(events[0].item1.id_list.size(), sizeof(SHChangeDWORDAsIDList));
    SHChangeDWORDAsIDList numbers{};
    // Copied out because a byte list promises no alignment for the structure.
    std::memcpy(&numbers, events[0].item1.id_list.data(), sizeof(numbers));
    EXPECT_EQ(numbers.cb, 10);
    EXPECT_EQ(numbers.dwItem1, first);
    EXPECT_EQ(numbers.dwItem2, second);
    EXPECT_EQ(numbers.cbZero, 0);
    EXPECT_TRUE(events[0].item2.id_list.empty());
}

} // namespace
