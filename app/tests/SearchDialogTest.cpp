// The search dialog worked by a person: the locations it offers, a search of the user's
// documents whose finds land in view 4, the Search button reading Stop while the walk runs and
// Cancel disabled then, and closing with the rows rebuilt from the paths found.
#include "DialogPerson.h"
#include "PaneFixture.h"

#include "app/Search.h"

#include <shlobj.h>

namespace app::testing {
namespace {

class SearchDialog : public Panes {
protected:
    void TearDown() override
    {
        Person::instance().stop();
        Panes::TearDown();
    }
};

TEST_F(SearchDialog, ItOffersTheLocationsAndSearchesTheOneChosen)
{
    char documents[MAX_PATH] = "";
    ASSERT_TRUE(SHGetSpecialFolderPathA(NULL, documents, CSIDL_PERSONAL, TRUE));
    std::string inside = std::string(documents) + "\\Vault";
    ASSERT_TRUE(CreateDirectoryA(inside.c_str(), NULL));
    for (const char *name : {"\\one.qvd", "\\two.qvd", "\\notes.txt"}) {
        HANDLE file = CreateFileA((inside + name).c_str(), GENERIC_WRITE, 0, NULL, CREATE_NEW, 0, NULL);
        ASSERT_NE(file, INVALID_HANDLE_VALUE);
        CloseHandle(file);
    }

    CSearch search(*right, left.get());
    std::vector<std::string> texts;
    std::string selected, while_searching, after;
    BOOL cancel_while_searching = TRUE;
    Person::instance().start({
        [&](HWND d) {
            for (int i = 0; i < search.LocationCount(); ++i)
                texts.push_back(search.LocationText(i).GetString());
            HWND box = GetDlgItem(d, IDC_SEARCH_LOCATION);
            int current = static_cast<int>(SendMessageA(box, CB_GETCURSEL, 0, 0));
            selected = current >= 0 ? texts[current] : "";
            SendMessageA(box, CB_SETCURSEL, 0, 0);
        },
        [&](HWND d) {
            SendMessageA(GetDlgItem(d, IDOK), BM_CLICK, 0, 0);
            while_searching = item_text(d, IDOK);
            cancel_while_searching = IsWindowEnabled(GetDlgItem(d, IDCANCEL));
            while (search.IsSearching())
                Sleep(5);
        },
        [&](HWND d) { after = item_text(d, IDOK); },
        click(IDCANCEL),
    });
    search.DoModal();

    ASSERT_GE(texts.size(), 5u);
    EXPECT_EQ(texts[0], "My Documents");
    EXPECT_EQ(search.LocationRoots(0), (std::vector<CString>{CString(documents)}));
    EXPECT_NE(std::find(texts.begin(), texts.end(), "My Computer"), texts.end());
    EXPECT_EQ(selected, "Local Hard Drive(C:\\)");
    EXPECT_EQ(texts.back(), "Browse....");
    EXPECT_EQ(while_searching, "Stop");
    EXPECT_FALSE(cancel_while_searching);
    EXPECT_EQ(after, "Search");

    EXPECT_EQ(right->RightPaneView, static_cast<UINT>(VIEW_SEARCH));
    std::vector<std::string> found;
    for (const ShownRow &row : rows())
        if (row.kind == ROW_NORMAL)
            found.push_back(row.text);
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, (std::vector<std::string>{inside + "\\one.qvd", inside + "\\two.qvd"}));
    EXPECT_EQ(left->Tree().GetItemText(left->Tree().GetSelectedItem()), CString("Search"));
}

} // namespace
} // namespace app::testing
