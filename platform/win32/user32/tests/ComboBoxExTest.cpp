// Extended combo boxes: items with images, indent and lParam over an inner combo box that shows
// their texts and does the choosing, its notifications passed on as the control's own, callback
// texts, and the end of an edit told with CBEN_ENDEDIT.
#include "ControlFixture.h"

#include <commctrl.h>

#include <cstring>
#include <functional>
#include <map>

namespace user32_test {
namespace {

// Listens in on the parent: each WM_NOTIFY is recorded as it arrives, then answered by the reply a
// test has set for its code, or with 0.
class ComboBoxExTest : public ControlTest {
protected:
    static constexpr int ex_id = 21;

    void SetUp() override
    {
        ControlTest::SetUp();
        // Set after the base class's SetUp. Messages other than the parent's WM_NOTIFY return
        // nullopt and so are left to the fixture.
        reaction() = [this](HWND window, UINT message, WPARAM, LPARAM lParam) -> std::optional<LRESULT> {
            if (window != parent() || message != WM_NOTIFY)
                return std::nullopt;
            auto *header = reinterpret_cast<NMHDR *>(lParam);
            EXPECT_EQ(header->idFrom, static_cast<UINT_PTR>(ex_id));
            codes_.push_back(header->code);
            // The whole structure is copied, since the pointer in lParam is good only during the
            // notification.
            if (header->code == CBEN_ENDEDITA)
                ended_.push_back(*reinterpret_cast<NMCBEENDEDITA *>(lParam));
            if (header->code == CBEN_DELETEITEM)
                deleted_.push_back(reinterpret_cast<NMCOMBOBOXEXA *>(lParam)->ceItem.lParam);
            if (auto answer = answers_.find(header->code); answer != answers_.end())
                return answer->second(header);
            return 0;
        };
    }

    HWND ex(DWORD kind)
    {
        return CreateWindowExA(0, WC_COMBOBOXEXA, "", WS_CHILD | WS_VISIBLE | kind, 0, 0, 150, 120, parent(),
                               reinterpret_cast<HMENU>(static_cast<INT_PTR>(ex_id)), nullptr, nullptr);
    }

    // Returns the new item's index, or -1 if refused; at = -1 appends. The selected image is set
    // to image + 1 so that reading an item back shows up two image fields that were mixed up.
    static LRESULT insert(HWND control, INT_PTR at, const char *text, int image, LPARAM param, int indent = 0)
    {
        COMBOBOXEXITEMA item{};
        item.mask = CBEIF_TEXT | CBEIF_IMAGE | CBEIF_SELECTEDIMAGE | CBEIF_OVERLAY | CBEIF_INDENT | CBEIF_LPARAM;
        item.iItem = at;
        item.pszText = const_cast<LPSTR>(text);
        item.iImage = image;
        item.iSelectedImage = image + 1;
        item.iOverlay = 1;
        item.iIndent = indent;
        item.lParam = param;
        return SendMessageA(control, CBEM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item));
    }

    static std::string line(HWND control, int index)
    {
        char text[64] = {};
        return SendMessageA(control, CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text)) == CB_ERR
                   ? "<none>"
                   : text;
    }

    static HWND inner(HWND control)
    {
        return reinterpret_cast<HWND>(SendMessageA(control, CBEM_GETCOMBOCONTROL, 0, 0));
    }

    // Sets the reply for one notification code, replacing an earlier one. Replies that capture a
    // test's locals by reference need those locals alive whenever the notification can come.
    void answer(UINT code, std::function<LRESULT(NMHDR *)> reply) { answers_[code] = std::move(reply); }

    // Codes in order of arrival, copies of the edit endings, and the lParam of each item reported
    // deleted.
    std::vector<UINT> codes_;
    std::vector<NMCBEENDEDITA> ended_;
    std::vector<LPARAM> deleted_;

private:
    std::map<UINT, std::function<LRESULT(NMHDR *)>> answers_;
};

TEST_F(ComboBoxExTest, ItemsKeepEveryFieldAndTheInnerBoxShowsTheirTexts)
{
    HWND control = ex(CBS_DROPDOWNLIST);
    ASSERT_NE(inner(control), nullptr);
    EXPECT_EQ(GetParent(inner(control)), control);
    EXPECT_EQ(insert(control, -1, "System", 2, 100), 0);
    EXPECT_EQ(insert(control, -1, "Favorites", 4, 200, 1), 1);
    // Inserting at 0 moves the others down, so the order becomes Recent, System, Favorites.
    EXPECT_EQ(insert(control, 0, "Recent", 6, 300), 0);
    // With three items, 9 is past the end. The insertion is refused rather than appended, which is
    // why the last line of the test counts three CBEN_INSERTITEM and not four.
    EXPECT_EQ(insert(control, 9, "nowhere", 0, 0), -1);
    EXPECT_EQ(SendMessageA(control, CB_GETCOUNT, 0, 0), 3);
    EXPECT_EQ(line(control, 0), "Recent");
    EXPECT_EQ(line(control, 2), "Favorites");

    // Four bytes hold three letters and the null, so "Favorites" must come back as "Fav".
    char text[4] = {};
    COMBOBOXEXITEMA read{};
    read.mask = CBEIF_TEXT | CBEIF_IMAGE | CBEIF_SELECTEDIMAGE | CBEIF_OVERLAY | CBEIF_INDENT | CBEIF_LPARAM;
    read.iItem = 2;
    read.pszText = text;
    read.cchTextMax = sizeof text;
    ASSERT_TRUE(SendMessageA(control, CBEM_GETITEMA, 0, reinterpret_cast<LPARAM>(&read)));
    EXPECT_STREQ(text, "Fav");
    EXPECT_EQ(read.iImage, 4);
    EXPECT_EQ(read.iSelectedImage, 5);
    EXPECT_EQ(read.iOverlay, 1);
    EXPECT_EQ(read.iIndent, 1);
    EXPECT_EQ(read.lParam, 200);
    // An item's lParam is what the ordinary combo box message returns as its item data.
    EXPECT_EQ(SendMessageA(control, CB_GETITEMDATA, 0, 0), 300);
    read.iItem = 3;
    EXPECT_FALSE(SendMessageA(control, CBEM_GETITEMA, 0, reinterpret_cast<LPARAM>(&read)));
    read.iItem = -1; // the chosen item, and nothing is chosen
    EXPECT_FALSE(SendMessageA(control, CBEM_GETITEMA, 0, reinterpret_cast<LPARAM>(&read)));
    EXPECT_EQ(std::count(codes_.begin(), codes_.end(), CBEN_INSERTITEM), 3);
}

TEST_F(ComboBoxExTest, ChangingAnItemsTextKeepsTheChoiceAndDeletingTellsItsLParam)
{
    HWND control = ex(CBS_DROPDOWNLIST);
    insert(control, -1, "A:", 0, 1);
    insert(control, -1, "B:", 0, 2);
    insert(control, -1, "C:", 0, 3);
    // The middle item is chosen so that the text change can be aimed at "the chosen one" and then
    // checked not to have moved the choice.
    SendMessageA(control, CB_SETCURSEL, 1, 0);
    COMBOBOXEXITEMA changed{};
    changed.mask = CBEIF_TEXT;
    changed.iItem = -1; // the chosen one
    changed.pszText = const_cast<LPSTR>("Backup (B:)");
    EXPECT_TRUE(SendMessageA(control, CBEM_SETITEMA, 0, reinterpret_cast<LPARAM>(&changed)));
    EXPECT_EQ(line(control, 1), "Backup (B:)");
    EXPECT_EQ(SendMessageA(control, CB_GETCURSEL, 0, 0), 1);
    // The mask named just the text, so the item's lParam of 2 must survive the change.
    EXPECT_EQ(SendMessageA(control, CB_GETITEMDATA, 1, 0), 2);
    changed.iItem = 7;
    EXPECT_FALSE(SendMessageA(control, CBEM_SETITEMA, 0, reinterpret_cast<LPARAM>(&changed)));

    // The answer is the number of items left, two of three.
    EXPECT_EQ(SendMessageA(control, CBEM_DELETEITEM, 0, 0), 2);
    EXPECT_EQ(SendMessageA(control, CBEM_DELETEITEM, 5, 0), CB_ERR);
    EXPECT_EQ(line(control, 0), "Backup (B:)");
    // Destroying the control reports the remaining items as well, from the last to the first: 3
    // and then 2, after the 1 deleted by hand.
    DestroyWindow(control);
    EXPECT_EQ(deleted_, (std::vector<LPARAM>{1, 3, 2}));
}

TEST_F(ComboBoxExTest, CallbackTextIsAskedAndKeptWhenTheParentSaysSo)
{
    HWND control = ex(CBS_DROPDOWNLIST);
    int asked = 0;
    bool keep = false;
    answer(CBEN_GETDISPINFOA, [&](NMHDR *header) {
        auto *info = reinterpret_cast<NMCOMBOBOXEXA *>(header);
        ++asked;
        EXPECT_EQ(info->ceItem.lParam, 42);
        // The text is written into the buffer the control supplies, within cchTextMax.
        std::strncpy(info->ceItem.pszText, "asked", static_cast<std::size_t>(info->ceItem.cchTextMax));
        // This flag tells the control to store the answer as the item's text and not ask again.
        if (keep)
            info->ceItem.mask |= CBEIF_DI_SETITEM;
        return 0;
    });
    COMBOBOXEXITEMA item{};
    item.mask = CBEIF_TEXT | CBEIF_LPARAM;
    item.iItem = -1;
    item.pszText = LPSTR_TEXTCALLBACKA;
    item.lParam = 42;
    SendMessageA(control, CBEM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item));
    EXPECT_EQ(line(control, 0), "asked");
    char text[16] = {};
    COMBOBOXEXITEMA read{};
    read.mask = CBEIF_TEXT;
    read.pszText = text;
    read.cchTextMax = sizeof text;
    SendMessageA(control, CBEM_GETITEMA, 0, reinterpret_cast<LPARAM>(&read));
    EXPECT_STREQ(text, "asked");
    // One question from reading the line and one from CBEM_GETITEM; inserting the item asked
    // nothing.
    EXPECT_EQ(asked, 2);
    keep = true;
    SendMessageA(control, CBEM_GETITEMA, 0, reinterpret_cast<LPARAM>(&read));
    // The read before this one asked a third time and kept the answer, so this one is served from
    // the item and the count stays at 3.
    SendMessageA(control, CBEM_GETITEMA, 0, reinterpret_cast<LPARAM>(&read));
    EXPECT_EQ(asked, 3);
}

TEST_F(ComboBoxExTest, InnerBoxNotificationsReachTheParentAsTheControlsOwn)
{
    HWND control = ex(CBS_DROPDOWNLIST);
    insert(control, -1, "one", 0, 0);
    insert(control, -1, "two", 0, 0);
    SetFocus(control);
    // Focus given to the outer control is handed on to the inner box, which takes the keys.
    EXPECT_EQ(GetFocus(), inner(control));
    // Nothing is chosen yet, so Down chooses the first item.
    press(inner(control), VK_DOWN);
    EXPECT_EQ(SendMessageA(control, CB_GETCURSEL, 0, 0), 0);
    // The id and code alone do not show which window sent the notification. This checks that
    // lParam holds the outer control, not the inner box that raised it.
    bool from_control = false;
    for (const Seen &seen : message_log().all())
        if (seen.window == parent() && seen.message == WM_COMMAND && HIWORD(seen.wparam) == CBN_SELCHANGE)
            from_control = reinterpret_cast<HWND>(seen.lparam) == control;
    EXPECT_TRUE(from_control);
    EXPECT_EQ(notifications(), (Notifications{{ex_id, CBN_SETFOCUS}, {ex_id, CBN_SELCHANGE}}));
    EXPECT_TRUE(std::find(codes_.begin(), codes_.end(), CBEN_BEGINEDIT) == codes_.end()); // nothing to edit
}

TEST_F(ComboBoxExTest, EditEndsAreToldWithWhyAndReturnChoosesTheItemNamed)
{
    HWND control = ex(CBS_DROPDOWN);
    insert(control, -1, "alpha", 0, 0);
    insert(control, -1, "beta", 0, 0);
    SetFocus(control);
    type(inner(control), "beta");
    EXPECT_TRUE(SendMessageA(control, CBEM_HASEDITCHANGED, 0, 0));
    // Return looks the typed text up among the items: "beta" is item 1, so that is reported as the
    // new selection and becomes the choice.
    press(inner(control), VK_RETURN);
    ASSERT_EQ(ended_.size(), 1u);
    EXPECT_TRUE(ended_[0].fChanged);
    EXPECT_STREQ(ended_[0].szText, "beta");
    EXPECT_EQ(ended_[0].iNewSelection, 1);
    EXPECT_EQ(ended_[0].iWhy, CBENF_RETURN);
    EXPECT_EQ(SendMessageA(control, CB_GETCURSEL, 0, 0), 1);
    EXPECT_EQ(notifications().back(), (std::pair<int, int>{ex_id, CBN_SELCHANGE}));

    type(inner(control), "x");
    press(inner(control), VK_ESCAPE);
    ASSERT_EQ(ended_.size(), 2u);
    EXPECT_EQ(ended_[1].iWhy, CBENF_ESCAPE);
    // Escape gives up the edit, so no item is named as the new selection.
    EXPECT_EQ(ended_[1].iNewSelection, CB_ERR);
    EXPECT_EQ(text_of(control), "beta"); // Escape puts the chosen item's text back

    // From here the parent answers TRUE, which refuses the end of the edit.
    answer(CBEN_ENDEDITA, [](NMHDR *) { return TRUE; });
    type(inner(control), "alpha");
    // The local variable named control hides the fixture's method, hence this->.
    HWND elsewhere = this->control("Button", BS_PUSHBUTTON, 3);
    // Moving the focus out of the control ends the edit for the third reason, CBENF_KILLFOCUS.
    SetFocus(elsewhere);
    ASSERT_EQ(ended_.size(), 3u);
    EXPECT_EQ(ended_[2].iWhy, CBENF_KILLFOCUS);
    // "alpha" is item 0, so a choice still at 1 shows that the typed text was not taken.
    EXPECT_EQ(SendMessageA(control, CB_GETCURSEL, 0, 0), 1); // refused: the choice stays
    // Three endings but one beginning: the edit begins as the focus comes in, and neither Return
    // nor Escape starts another.
    EXPECT_EQ(std::count(codes_.begin(), codes_.end(), CBEN_BEGINEDIT), 1);
}

} // namespace
} // namespace user32_test
