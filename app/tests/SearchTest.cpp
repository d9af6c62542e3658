// The search's walk over a machine's folders: containers found in nested folders and posted to
// the pane, saved ones left out of the rows, hidden folders and symbolic links not entered (a
// link back to a parent does not loop), the extension matched exactly, and Stop ending a walk
// with every row whole.
#include "PaneFixture.h"

#include "app/SearchWalk.h"

#include <atomic>
#include <set>

namespace app::testing {
namespace {

class Searching : public Panes {
protected:
    // 20,000 files in 200 folders two levels deep; every 666th file is a container.
    std::set<std::string> make_tree(const std::string &top)
    {
        std::set<std::string> containers;
        std::filesystem::path base = machine.c_drive(top);
        for (int folder = 0; folder < 200; ++folder) {
            std::string relative = "group";
            relative += std::to_string(folder / 20);
            relative += "/f";
            relative += std::to_string(folder);
            std::filesystem::create_directories(base / relative);
            for (int file = 0; file < 100; ++file) {
                int number = folder * 100 + file;
                bool container = number % 666 == 0 && containers.size() < 30;
                std::string name = "n";
                name += std::to_string(number);
                name += container ? ".qvd" : ".txt";
                std::ofstream(base / relative / name) << "x";
                if (container) {
                    std::string windows = "C:\\" + top + "\\" + relative + "\\" + name;
                    std::replace(windows.begin(), windows.end(), '/', '\\');
                    containers.insert(windows);
                }
            }
        }
        return containers;
    }

    void pump_until_done()
    {
        MSG msg;
        while (right->IsSearchRunning()) {
            if (PeekMessageA(&msg, NULL, 0, 0, PM_REMOVE)) {
                TranslateMessage(&msg);
                DispatchMessageA(&msg);
            } else {
                MsgWaitForMultipleObjects(0, NULL, FALSE, 50, QS_ALLINPUT);
            }
        }
    }

    std::set<std::string> found_rows()
    {
        std::set<std::string> found;
        for (const ShownRow &row : rows())
            if (row.kind == ROW_NORMAL) {
                EXPECT_EQ(row.type, "Kiveled") << row.text;
                found.insert(row.text);
            }
        return found;
    }
};

TEST_F(Searching, TheWalkFindsTheContainersButNeitherSavedHiddenNorLinkedOnes)
{
    std::set<std::string> containers = make_tree("Tree");
    ASSERT_EQ(containers.size(), 30u);
    std::filesystem::path base = machine.c_drive("Tree");
    std::filesystem::create_directory_symlink(base, base / "group0" / "loop");
    std::filesystem::create_directories(base / "secret");
    std::ofstream(base / "secret" / "hidden.qvd") << "x";
    ASSERT_TRUE(SetFileAttributesA("C:\\Tree\\secret", FILE_ATTRIBUTE_HIDDEN));
    std::ofstream(base / "LOUD.QVD") << "x";
    std::filesystem::create_directories(base / "folder.qvd");
    std::ofstream(base / "folder.qvd" / "inside.qvd") << "x";
    containers.insert("C:\\Tree\\folder.qvd\\inside.qvd");
    std::string saved = *containers.begin();
    ASSERT_TRUE(store.Add(saved.c_str(), NULL, 0));

    right->BeginSearchResults();
    CSearchWalk walk;
    ASSERT_TRUE(walk.Start({CString("C:\\Tree")}, right->GetSafeHwnd()));
    pump_until_done();
    walk.Stop();

    std::set<std::string> expected = containers;
    expected.erase(saved);
    EXPECT_EQ(found_rows(), expected);
    EXPECT_EQ(right->SearchResultPaths.GetSize(), static_cast<INT_PTR>(containers.size()))
        << "the saved one is kept among the paths, not shown";
    EXPECT_EQ(right->List().RecordCount(), static_cast<size_t>(right->List().GetItemCount()));

    // View 4 built again from the paths shows the same rows.
    right->ShowSearchResults();
    EXPECT_EQ(found_rows(), expected);
}

TEST_F(Searching, StopEndsTheWalkAndLeavesOnlyWholeRows)
{
    std::set<std::string> containers = make_tree("Big");
    right->BeginSearchResults();
    CSearchWalk walk;
    ASSERT_TRUE(walk.Start({CString("C:\\Big")}, right->GetSafeHwnd()));
    walk.Stop();
    EXPECT_FALSE(walk.IsRunning());
    pump_until_done();
    for (const std::string &row : found_rows())
        EXPECT_EQ(containers.count(row), 1u) << row;
    EXPECT_EQ(right->List().RecordCount(), static_cast<size_t>(right->List().GetItemCount()));
}

// A folder whose entries fill several listings is walked to its end, and containers and folders
// named in letters beyond ASCII are found and entered under the names the host gives them.
TEST_F(Searching, TheWalkReadsFoldersOfManyListingsAndNamesBeyondAscii)
{
    std::filesystem::path base = machine.c_drive("Wide");
    std::filesystem::create_directories(base);
    for (int file = 0; file < 1500; ++file) {
        std::string name = "entry-" + std::to_string(file) + "-" + std::string(48, 'x') + ".txt";
        std::ofstream(base / name) << "x";
    }
    const char *containers[] = {"\xc3\x9c" "ber.qvd", "\xe6\x97\xa5\xe6\x9c\xac.qvd", "\xf0\x9f\x98\x80.qvd",
                                "zz-after-every-listing.qvd"};
    std::set<std::string> expected;
    for (const char *name : containers) {
        std::ofstream(base / name) << "x";
        expected.insert(std::string("C:\\Wide\\") + name);
    }
    std::filesystem::create_directories(base / "\xc3\x9cnter");
    std::ofstream(base / "\xc3\x9cnter" / "inner.qvd") << "x";
    expected.insert("C:\\Wide\\\xc3\x9cnter\\inner.qvd");

    std::atomic<bool> stop{false};
    std::set<std::string> found;
    CSearchWalk::WalkFolders("C:\\Wide", stop, [&](const CString &path) { found.insert(path.GetString()); });
    EXPECT_EQ(found, expected);
}

TEST(SearchNames, TheExtensionIsMatchedExactly)
{
    const std::pair<const char *, bool> cases[] = {
        {"x.qvd", true}, {"x.QVD", false}, {"x.qvd.txt", false}, {"qvd", false}, {"x.tar.qvd", true}, {".qvd", true},
    };
    for (const auto &[name, container] : cases)
        EXPECT_EQ(CSearchWalk::IsContainerName(name), container) << name;
}

} // namespace
} // namespace app::testing
