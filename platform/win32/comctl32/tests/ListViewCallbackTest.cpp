// A list view's callback texts: an item or sub-item given LPSTR_TEXTCALLBACK has its text asked
// of the parent (LVN_GETDISPINFO) each time it is read, unless the parent lets the list keep it.
#include "ListViewFixture.h"

#include <cstdio>

namespace list_test {
namespace {

class ListViewCallbacks : public ListViewTest {
protected:
    void SetUp() override
    {
        ListViewTest::SetUp();
        make_list();
        add_column("Drive", 100);
        add_column("Label", 100);
        add_column("Size", 100);
        for (int row = 0; row < 3; ++row) {
            add_item(LPSTR_TEXTCALLBACKA, 70 + row);
            set_text(row, 1, LPSTR_TEXTCALLBACKA);
            set_text(row, 2, "kept");
        }
        // The parent's answer names what it was asked about: the row, the sub-item and the data.
        answer_ = [this](const NMHDR &note) -> LRESULT {
            if (note.code != LVN_GETDISPINFOA)
                return 0;
            auto &asked = const_cast<NMLVDISPINFOA &>(reinterpret_cast<const NMLVDISPINFOA &>(note));
            ++asked_;
            if (asked.item.iSubItem == 1 && point_elsewhere_) {
                asked.item.pszText = const_cast<LPSTR>("own buffer");
            } else {
                std::snprintf(asked.item.pszText, static_cast<std::size_t>(asked.item.cchTextMax), "row %d sub %d data %d",
                              asked.item.iItem, asked.item.iSubItem, static_cast<int>(asked.item.lParam));
            }
            if (keep_)
                asked.item.mask |= LVIF_DI_SETITEM;
            return 0;
        };
        told_.clear();
    }

    int asked_ = 0;
    bool point_elsewhere_ = false;
    bool keep_ = false;
};

TEST_F(ListViewCallbacks, ACallbackTextIsAskedOfTheParentEachTimeItIsRead)
{
    EXPECT_EQ(text(2, 0), "row 2 sub 0 data 72");
    EXPECT_EQ(text(1, 1), "row 1 sub 1 data 71");
    EXPECT_EQ(text(1, 2), "kept");
    EXPECT_EQ(asked_, 2);
    EXPECT_EQ(told({LVN_GETDISPINFOA}).size(), 2u);

    // LVM_GETITEM asks the same way.
    char buffer[64] = {};
    LVITEMA item{};
    item.mask = LVIF_TEXT | LVIF_PARAM;
    item.iItem = 0;
    item.pszText = buffer;
    item.cchTextMax = sizeof buffer;
    ASSERT_TRUE(SendMessageA(list_, LVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&item)));
    EXPECT_STREQ(buffer, "row 0 sub 0 data 70");
    EXPECT_EQ(item.lParam, 70);

    // The parent may answer with a text of its own instead of filling the buffer.
    point_elsewhere_ = true;
    EXPECT_EQ(text(0, 1), "own buffer");
    // Each read asks again.
    EXPECT_EQ(text(2, 0), "row 2 sub 0 data 72");
    EXPECT_EQ(asked_, 5);

    // A row out of range asks nobody.
    EXPECT_EQ(text(3, 0), "");
    EXPECT_EQ(asked_, 5);
}

TEST_F(ListViewCallbacks, ATextThatIsSetOrKeptIsNoLongerAsked)
{
    keep_ = true;
    EXPECT_EQ(text(0, 0), "row 0 sub 0 data 70");
    keep_ = false;
    EXPECT_EQ(text(0, 0), "row 0 sub 0 data 70");
    EXPECT_EQ(asked_, 1);

    set_text(1, 1, "Backup");
    EXPECT_EQ(text(1, 1), "Backup");
    EXPECT_EQ(asked_, 1);
    // And back to a callback.
    set_text(1, 1, LPSTR_TEXTCALLBACKA);
    EXPECT_EQ(text(1, 1), "row 1 sub 1 data 71");
    EXPECT_EQ(asked_, 2);
}

} // namespace
} // namespace list_test
