// The search dialog worked by a person: the locations it offers, a search of the user's
// documents whose finds land in view 4, the Search button reading Stop while the walk runs,
// Cancel disabled and the animation playing then, and closing with the rows rebuilt from the
// paths found.
#include "DialogPerson.h"
#include "PaneFixture.h"

#include "app/Search.h"

#include <shlobj.h>

namespace app::testing {
namespace {

class SearchDialog : public Panes {
protected:
    // The person is stopped before the base fixture takes the panes down. GoogleTest calls this
    // even when a failed ASSERT has ended the test early.
    void TearDown() override
    {
        Person::instance().stop();
        Panes::TearDown();
    }
};

TEST_F(SearchDialog, ItOffersTheLocationsAndSearchesTheOneChosen)
{
    char documents[MAX_PATH] = "";
    // The last argument has the folder created if it does not exist yet, so the subfolder below
    // has a parent.
    ASSERT_TRUE(SHGetSpecialFolderPathA(NULL, documents, CSIDL_PERSONAL, TRUE));
    std::string inside = std::string(documents) + "\\Vault";
    ASSERT_TRUE(CreateDirectoryA(inside.c_str(), NULL));
    // The text file is there to be passed over: only the two containers may appear among the rows
    // at the end.
    for (const char *name : {"\\one.qvd", "\\two.qvd", "\\notes.txt"}) {
        HANDLE file = CreateFileA((inside + name).c_str(), GENERIC_WRITE, 0, NULL, CREATE_NEW, 0, NULL);
        ASSERT_NE(file, INVALID_HANDLE_VALUE);
        CloseHandle(file);
    }

    CSearch search(*right, left.get());
    std::vector<std::string> texts;
    std::string selected, while_searching, after;
    // These flags start at the opposite of what is expected below, so a step that never ran fails
    // the test instead of passing unnoticed.
    BOOL cancel_while_searching = TRUE;
    auto playing = [](HWND d) { return SendMessageA(GetDlgItem(d, IDC_SEARCH_ANIMATION), ACM_ISPLAYING, 0, 0) != 0; };
    bool animation_there = false, playing_before = true, playing_while_searching = false, playing_after = true;
    // The steps are handed over before DoModal, which does not return until the dialog closes.
    // They store what they see in the variables above, and the checks follow afterwards.
    Person::instance().start({
        [&](HWND d) {
            for (int i = 0; i < search.LocationCount(); ++i)
                texts.push_back(search.LocationText(i).GetString());
            HWND box = GetDlgItem(d, IDC_SEARCH_LOCATION);
            int current = static_cast<int>(SendMessageA(box, CB_GETCURSEL, 0, 0));
            selected = current >= 0 ? texts[current] : "";
            // Entry 0 is the documents folder that holds the new files. CB_SETCURSEL sends the
            // dialog no CBN_SELCHANGE, so it gets no notice of this choice.
            SendMessageA(box, CB_SETCURSEL, 0, 0);
            animation_there = IsWindowVisible(GetDlgItem(d, IDC_SEARCH_ANIMATION)) != FALSE;
            playing_before = playing(d);
        },
        [&](HWND d) {
            // SendMessage returns only once the click has been handled, so the reads that follow
            // see the dialog with the search begun.
            SendMessageA(GetDlgItem(d, IDOK), BM_CLICK, 0, 0);
            while_searching = item_text(d, IDOK);
            cancel_while_searching = IsWindowEnabled(GetDlgItem(d, IDCANCEL));
            playing_while_searching = playing(d);
            // Holds this step until the walk has ended, so that the next one reads the button and
            // the animation afterwards.
            while (search.IsSearching())
                Sleep(5);
        },
        [&](HWND d) {
            after = item_text(d, IDOK);
            playing_after = playing(d);
        },
        click(IDCANCEL),
    });
    search.DoModal();

    // An ASSERT, because the first and last entries are read below and must exist.
    ASSERT_GE(texts.size(), 5u);
    EXPECT_EQ(texts[0], "My Documents");
    EXPECT_EQ(search.LocationRoots(0), (std::vector<CString>{CString(documents)}));
    EXPECT_NE(std::find(texts.begin(), texts.end(), "My Computer"), texts.end());
    EXPECT_EQ(selected, "Local Hard Drive(C:\\)");
    EXPECT_EQ(texts.back(), "Browse....");
    EXPECT_EQ(while_searching, "Stop");
    EXPECT_FALSE(cancel_while_searching);
    EXPECT_EQ(after, "Search");
    EXPECT_TRUE(animation_there);
    EXPECT_FALSE(playing_before);
    EXPECT_TRUE(playing_while_searching) << "the clip is open and plays";
    EXPECT_FALSE(playing_after);

    EXPECT_EQ(right->RightPaneView, static_cast<UINT>(VIEW_SEARCH));
    std::vector<std::string> found;
    for (const ShownRow &row : rows())
        if (row.kind == ROW_NORMAL)
            found.push_back(row.text);
    // Sorted so that the test does not depend on the order in which the walk met the files.
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, (std::vector<std::string>{inside + "\\one.qvd", inside + "\\two.qvd"}));
    EXPECT_EQ(left->Tree().GetItemText(left->Tree().GetSelectedItem()), CString("Search"));
}

} // namespace
} // namespace app::testing
