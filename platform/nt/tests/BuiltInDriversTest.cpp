/*
 * Checks that the expected built-in drivers are present in the kernel's namespace and start in a
 * workable order. Both tests work from the list of drivers fetched when the fixture is built,
 * treating a driver's place in it as its place in the start order.
 */
#include "KernelFixture.h"

#include "nt/BuiltInDrivers.h"
#include "nt/rtl/Utf8.h"

#include <algorithm>
#include <iterator>
#include <string_view>

namespace nt::test {
namespace {

constexpr std::u16string_view file_systems[] = {u"\\FileSystem\\Fastfat", u"\\FileSystem\\Ntfs", u"\\FileSystem\\RAW",
                                                u"\\FileSystem\\HostFs"};
constexpr std::u16string_view mount_manager = u"\\Driver\\MountMgr";
constexpr std::u16string_view disk_class = u"\\Driver\\Disk";
constexpr std::u16string_view null_device = u"\\Driver\\Null";

// The built-in drivers add themselves from files nothing else refers to: one the link leaves out
// is missing here, before any volume fails to appear.
class BuiltInDrivers : public KernelTest {
protected:
    // Gives -1 for a driver that is not in the list, so callers must rule that out before
    // comparing positions.
    std::ptrdiff_t start_position(std::u16string_view name) const
    {
        auto found = std::find_if(started.begin(), started.end(),
                                  [&](const BuiltInDriver &driver) { return driver.object_name == name; });
        return found == started.end() ? -1 : std::distance(started.begin(), found);
    }

    std::vector<BuiltInDriver> started = built_in_drivers();
};

TEST_F(BuiltInDrivers, EachIsADriverObjectOfTheKernel)
{
    std::vector<std::u16string_view> expected(std::begin(file_systems), std::end(file_systems));
    expected.push_back(mount_manager);
    expected.push_back(disk_class);
    expected.push_back(null_device);
    // The count catches a driver that was added without being listed here; the lookups name one
    // that is missing.
    EXPECT_EQ(started.size(), expected.size());
    for (std::u16string_view name : expected)
        EXPECT_TRUE(kernel->names().lookup(name).ok()) << rtl::utf8_of(name);
}

TEST_F(BuiltInDrivers, FileSystemsStartFirstAndTheMountManagerBeforeTheDisksThatAnnounceVolumesToIt)
{
    std::ptrdiff_t manager = start_position(mount_manager);
    ASSERT_GE(manager, 0);
    for (std::u16string_view name : file_systems) {
        std::ptrdiff_t position = start_position(name);
        // Needed beside the order check, because a missing driver's -1 would also be less than the
        // manager's position.
        EXPECT_GE(position, 0) << rtl::utf8_of(name);
        EXPECT_LT(position, manager) << rtl::utf8_of(name);
    }
    // The manager's position is at least 0 here, so a missing disk driver fails this as well.
    EXPECT_LT(manager, start_position(disk_class));
}

} // namespace
} // namespace nt::test
