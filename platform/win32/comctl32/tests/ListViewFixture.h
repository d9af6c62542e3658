// A report list view in a parent that writes down, as they come, the notifications its list and
// header send, and answers them as a test asks.
#pragma once

#include "ControlFixture.h"

#include <commctrl.h>

#include <functional>
#include <string>
#include <vector>

namespace list_test {

// Gives list view tests a parent window that records what it is told. SetUp installs a handler for
// the parent's messages: WM_NOTIFY goes through heard(), which boils the notification down to a
// Told, stores it in told_ and returns what answer_ says, while owner-draw requests are copied
// into drawn_. make_list() has to come before the other helpers, since they send their messages to
// list_. Tests then read the record back through told(), in order of arrival and limited to the
// codes they care about.
struct Told {
    UINT code;
    int item;
    int sub_item = 0;
    UINT old_state = 0;
    UINT new_state = 0;
    // The item's own value for notifications from the list, and the heading's width for those from
    // the header when they carry an item.
    LPARAM data = 0;
    // Compares all fields, so an expected entry has to spell out any that is not zero.
    bool operator==(const Told &) const = default;
};

inline std::ostream &operator<<(std::ostream &out, const Told &told)
{
    // Notification codes are negative numbers kept in a UINT; the cast prints them as such.
    return out << "{" << static_cast<int>(told.code) << ", item " << told.item << ", sub " << told.sub_item << ", "
               << told.old_state << "->" << told.new_state << "}";
}

class ListViewTest : public user32_test::ControlTest {
protected:
    static constexpr int list_id = 40;

    void SetUp() override
    {
        ControlTest::SetUp();
        told_.clear();
        // The handler captures `this`, so it must not outlive the test object; TearDown takes it
        // away.
        user32_test::reaction() = [this](HWND window, UINT message, WPARAM wParam, LPARAM lParam) -> std::optional<LRESULT> {
            if (window != parent())
                return std::nullopt;
            if (message == WM_NOTIFY)
                return heard(*reinterpret_cast<NMHDR *>(lParam));
            // A height of 0 leaves the request unanswered. A test that wants its own height sets
            // row_height_ before make_list(), because the parent is asked while the list is being
            // set up.
            if (message == WM_MEASUREITEM && row_height_ > 0) {
                reinterpret_cast<MEASUREITEMSTRUCT *>(lParam)->itemHeight = static_cast<UINT>(row_height_);
                return TRUE;
            }
            if (message == WM_DRAWITEM) {
                // Stored by value, since the structure belongs to the sender and is gone once the
                // message returns.
                drawn_.push_back(*reinterpret_cast<DRAWITEMSTRUCT *>(lParam));
                return TRUE;
            }
            return std::nullopt;
        };
    }

    void TearDown() override
    {
        // Cleared before the base class tears down, so messages sent from there no longer reach
        // this object.
        user32_test::reaction() = nullptr;
        ControlTest::TearDown();
    }

    // The default height fits a 20-pixel header and five rows of 17 pixels.
    HWND make_list(DWORD style = 0, int width = 300, int height = 20 + 17 * 5)
    {
        list_ = CreateWindowExA(0, WC_LISTVIEWA, "", WS_CHILD | WS_VISIBLE | LVS_REPORT | style, 0, 0, width, height,
                                parent(), reinterpret_cast<HMENU>(static_cast<INT_PTR>(list_id)), nullptr, nullptr);
        EXPECT_NE(list_, nullptr);
        return list_;
    }

    HWND header() const { return reinterpret_cast<HWND>(SendMessageA(list_, LVM_GETHEADER, 0, 0)); }

    // The default position lies far past the end, which appends the column; add_item() does the
    // same for rows.
    int add_column(const char *text, int width, int format = LVCFMT_LEFT, int at = 1000)
    {
        LVCOLUMNA column{};
        column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT;
        column.pszText = const_cast<LPSTR>(text);
        column.cx = width;
        column.fmt = format;
        return static_cast<int>(SendMessageA(list_, LVM_INSERTCOLUMNA, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(&column)));
    }

    int add_item(const char *text, LPARAM data = 0, int at = 1000)
    {
        LVITEMA item{};
        item.mask = LVIF_TEXT | LVIF_PARAM;
        item.iItem = at;
        item.pszText = const_cast<LPSTR>(text);
        item.lParam = data;
        return static_cast<int>(SendMessageA(list_, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item)));
    }

    BOOL set_text(int index, int sub_item, const char *text)
    {
        LVITEMA item{};
        item.iSubItem = sub_item;
        item.pszText = const_cast<LPSTR>(text);
        return static_cast<BOOL>(SendMessageA(list_, LVM_SETITEMTEXTA, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item)));
    }

    std::string text(int index, int sub_item = 0)
    {
        // The starting text shows whether the list wrote anything: an empty result means it stored
        // an empty string, not that it left the buffer alone.
        char buffer[128] = "untouched";
        LVITEMA item{};
        item.iSubItem = sub_item;
        item.pszText = buffer;
        item.cchTextMax = sizeof buffer;
        SendMessageA(list_, LVM_GETITEMTEXTA, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item));
        return buffer;
    }

    UINT state_of(int index, UINT mask = LVIS_SELECTED | LVIS_FOCUSED)
    {
        return static_cast<UINT>(SendMessageA(list_, LVM_GETITEMSTATE, static_cast<WPARAM>(index), mask));
    }

    // Bits outside `mask` keep their value, and index -1 addresses all items at once.
    void set_state(int index, UINT state, UINT mask)
    {
        LVITEMA item{};
        item.state = state;
        item.stateMask = mask;
        SendMessageA(list_, LVM_SETITEMSTATE, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item));
    }

    std::vector<int> selected()
    {
        std::vector<int> found;
        // The search begins after the index given, so -1 starts at the front and each hit is the
        // next starting point, until -1 comes back.
        for (LRESULT at = -1; (at = SendMessageA(list_, LVM_GETNEXTITEM, static_cast<WPARAM>(at), LVNI_SELECTED)) >= 0;)
            found.push_back(static_cast<int>(at));
        return found;
    }

    // The client point at the middle of a row's first column.
    LPARAM row_point(int index, int x = 10)
    {
        RECT box{};
        // The message reads which rectangle is wanted from `left` and then overwrites it with the
        // answer.
        box.left = LVIR_BOUNDS;
        SendMessageA(list_, LVM_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&box));
        return MAKELPARAM(x, (box.top + box.bottom) / 2);
    }

    // Notifications of the codes given, in the order they came.
    std::vector<Told> told(std::initializer_list<UINT> codes) const
    {
        std::vector<Told> kept;
        for (const Told &one : told_)
            if (std::find(codes.begin(), codes.end(), one.code) != codes.end())
                kept.push_back(one);
        return kept;
    }

    std::vector<Told> told_;
    std::vector<DRAWITEMSTRUCT> drawn_;
    // What the parent answers a notification: nonzero refuses what may be refused.
    std::function<LRESULT(const NMHDR &)> answer_;
    int row_height_ = 0;
    HWND list_ = nullptr;

private:
    LRESULT heard(const NMHDR &note)
    {
        Told one{note.code, -1};
        // The sender decides which structure lies behind the header, since list and header
        // notifications are laid out differently.
        if (note.hwndFrom == list_) {
            switch (note.code) {
            case NM_CLICK:
            case NM_DBLCLK:
            case NM_RCLICK: {
                const auto &click = reinterpret_cast<const NMITEMACTIVATE &>(note);
                one = {note.code, click.iItem, click.iSubItem};
                break;
            }
            // Focus notifications carry a bare NMHDR, so no item fields may be read from them; the
            // entry keeps item -1.
            case NM_SETFOCUS:
            case NM_KILLFOCUS:
                break;
            default: {
                const auto &change = reinterpret_cast<const NMLISTVIEW &>(note);
                one = {note.code, change.iItem, change.iSubItem, change.uOldState, change.uNewState, change.lParam};
            }
            }
        } else {
            const auto &heading = reinterpret_cast<const NMHEADERA &>(note);
            // `pitem` may be null, as for a notification that has no item data to pass on, and the
            // width is then 0.
            one = {note.code, heading.iItem, 0, 0, 0, heading.pitem ? heading.pitem->cxy : 0};
        }
        // Recorded before the answer is given, so a change the test refuses still shows up in
        // told_.
        told_.push_back(one);
        return answer_ ? answer_(note) : 0;
    }
};

} // namespace list_test
