// Status bars: parts and their places, texts with their drawing types, simple mode over the
// parts, and the bar keeping to its parent's edge.
#include "ControlFixture.h"

#include <commctrl.h>

#include <string>

namespace user32_test {
namespace {

constexpr int bar_id = 59393;

class StatusBar : public ControlTest {
protected:
    HWND status_bar(DWORD style = 0)
    {
        // Size and place are all zero because the bar works them out from its parent. The window
        // text "Ready" becomes the text of the first part.
        return CreateWindowExA(0, STATUSCLASSNAMEA, "Ready", WS_CHILD | WS_VISIBLE | style, 0, 0, 0, 0, parent(),
                               reinterpret_cast<HMENU>(static_cast<INT_PTR>(bar_id)), nullptr, nullptr);
    }

    static void set_parts(HWND bar, std::vector<int> rights)
    {
        // ASSERT_TRUE needs a function returning void. On failure it leaves only this helper, and
        // the calling test goes on.
        ASSERT_TRUE(SendMessageA(bar, SB_SETPARTS, rights.size(), reinterpret_cast<LPARAM>(rights.data())));
    }

    static RECT part(HWND bar, WPARAM index)
    {
        RECT rect{};
        // ASSERT_TRUE cannot be used in a function that returns a value, so a failed request is
        // recorded and the rectangle stays zero.
        EXPECT_TRUE(SendMessageA(bar, SB_GETRECT, index, reinterpret_cast<LPARAM>(&rect))) << index;
        return rect;
    }

    static std::string text(HWND bar, WPARAM index)
    {
        // SB_GETTEXT carries no buffer size, so a text read here must fit in 127 characters and
        // the terminator.
        char buffer[128] = {};
        SendMessageA(bar, SB_GETTEXT, index, reinterpret_cast<LPARAM>(buffer));
        return buffer;
    }

    static RECT place_in_parent(HWND bar)
    {
        RECT rect{};
        GetWindowRect(bar, &rect);
        // A null source window means screen coordinates, and the rectangle is converted as its two
        // corner points.
        MapWindowPoints(nullptr, GetParent(bar), reinterpret_cast<POINT *>(&rect), 2);
        return rect;
    }

    RECT parent_client() const
    {
        RECT client{};
        GetClientRect(parent(), &client);
        return client;
    }
};

TEST_F(StatusBar, PartsEndWhereTheProgramSaysAndTheLastRunsToTheEnd)
{
    HWND bar = status_bar();
    set_parts(bar, {100, 180, -1});
    int rights[4] = {};
    // The answer is the number of parts in the bar, not the room offered: there are four places
    // and three parts.
    EXPECT_EQ(SendMessageA(bar, SB_GETPARTS, 4, reinterpret_cast<LPARAM>(rights)), 3);
    EXPECT_EQ(rights[1], 180);
    EXPECT_EQ(rights[2], -1);
    // With no room for any edge the message still tells the count.
    EXPECT_EQ(SendMessageA(bar, SB_GETPARTS, 0, 0), 3);

    RECT client{};
    GetClientRect(bar, &client);
    struct Expected {
        WPARAM index;
        int left, right;
    };
    // A part starts 2 pixels after the right edge of the one before, so 100 is followed by 102 and
    // 180 by 182. The -1 of the last part resolves to the bar's client width.
    for (auto [index, left, right] : {Expected{0, 0, 100}, Expected{1, 102, 180}, Expected{2, 182, int(client.right)}}) {
        RECT got = part(bar, index);
        EXPECT_EQ(got.left, left) << index;
        EXPECT_EQ(got.right, right) << index;
        EXPECT_EQ(got.top, 2) << index;
        EXPECT_EQ(got.bottom, client.bottom - 2) << index;
    }
    RECT none{};
    EXPECT_FALSE(SendMessageA(bar, SB_GETRECT, 3, reinterpret_cast<LPARAM>(&none)));
    int no_parts = 0;
    EXPECT_FALSE(SendMessageA(bar, SB_SETPARTS, 0, reinterpret_cast<LPARAM>(&no_parts)));
}

TEST_F(StatusBar, TheSizeGripTakesTheLastPartsCorner)
{
    HWND bar = status_bar(SBARS_SIZEGRIP);
    set_parts(bar, {100, -1});
    RECT client{};
    GetClientRect(bar, &client);
    // The grip takes 16 pixels off the last part, which would otherwise reach the client edge.
    EXPECT_EQ(part(bar, 1).right, client.right - 16);
}

TEST_F(StatusBar, TextsKeepTheirDrawingTypeAndOwnerDrawnPartsTheirData)
{
    HWND bar = status_bar();
    set_parts(bar, {100, 200, -1});
    EXPECT_EQ(text(bar, 0), "Ready") << "the window's text is the first part's";
    // The part index sits in the low byte of wParam and the drawing type is combined with it above
    // that.
    EXPECT_TRUE(SendMessageA(bar, SB_SETTEXT, 1 | SBT_POPOUT, reinterpret_cast<LPARAM>("Mounted")));
    // The temporary string lives until the end of the full expression, so its buffer outlasts the
    // call; "Mounted" and its terminator need 8 of the 16 bytes. The answer packs the length, 7,
    // in the low word and the drawing type in the high word.
    EXPECT_EQ(SendMessageA(bar, SB_GETTEXT, 1, reinterpret_cast<LPARAM>(std::string(16, '\0').data())),
              MAKELONG(7, SBT_POPOUT));
    EXPECT_EQ(SendMessageA(bar, SB_GETTEXTLENGTH, 1, 0), MAKELONG(7, SBT_POPOUT));
    EXPECT_EQ(text(bar, 1), "Mounted");

    // For an owner-drawn part lParam is a plain value, not a text. It is kept as given, and
    // SB_GETTEXT returns it in place of length and type.
    EXPECT_TRUE(SendMessageA(bar, SB_SETTEXT, 2 | SBT_OWNERDRAW, 0x5150));
    EXPECT_EQ(SendMessageA(bar, SB_GETTEXT, 2, 0), 0x5150);

    // The window text and the text of part 0 stay the same in both directions.
    SetWindowTextA(bar, "Working");
    EXPECT_EQ(text(bar, 0), "Working");
    char window_text[32] = {};
    GetWindowTextA(bar, window_text, sizeof window_text);
    EXPECT_STREQ(window_text, "Working");
    EXPECT_FALSE(SendMessageA(bar, SB_SETTEXT, 7, reinterpret_cast<LPARAM>("nowhere")));
}

TEST_F(StatusBar, SimpleModeShowsOneTextAcrossTheBarAndKeepsTheParts)
{
    HWND bar = status_bar();
    set_parts(bar, {100, -1});
    SendMessageA(bar, SB_SETTEXT, 1, reinterpret_cast<LPARAM>("Mounted"));
    EXPECT_FALSE(SendMessageA(bar, SB_ISSIMPLE, 0, 0));
    SendMessageA(bar, SB_SIMPLE, TRUE, 0);
    // SB_SIMPLEID stands in place of a part index and names the text of simple mode, which is
    // stored apart from the parts' texts.
    SendMessageA(bar, SB_SETTEXT, SB_SIMPLEID, reinterpret_cast<LPARAM>("Creates a new volume"));
    EXPECT_TRUE(SendMessageA(bar, SB_ISSIMPLE, 0, 0));
    EXPECT_EQ(text(bar, SB_SIMPLEID), "Creates a new volume");
    RECT client{};
    GetClientRect(bar, &client);
    // In simple mode the first part's rectangle spans the whole bar; the edge at 100 returns once
    // the mode is left.
    EXPECT_EQ(part(bar, 0).right, client.right);

    SendMessageA(bar, SB_SIMPLE, FALSE, 0);
    EXPECT_EQ(text(bar, 1), "Mounted");
    EXPECT_EQ(part(bar, 0).right, 100);
}

TEST_F(StatusBar, TheBarKeepsToItsParentsBottomEdgeAsTheParentResizes)
{
    HWND bar = status_bar();
    RECT placed = place_in_parent(bar);
    RECT client = parent_client();
    EXPECT_EQ(placed.left, 0);
    EXPECT_EQ(placed.right, client.right);
    EXPECT_EQ(placed.bottom, client.bottom);
    int height = placed.bottom - placed.top;
    EXPECT_GT(height, 13);

    SetWindowPos(parent(), nullptr, 0, 0, 500, 400, SWP_NOMOVE | SWP_NOZORDER);
    // The bar takes its new size from its parent, not from the message, so both parameters may be
    // 0.
    SendMessageA(bar, WM_SIZE, 0, 0);
    placed = place_in_parent(bar);
    client = parent_client();
    EXPECT_EQ(placed.right, client.right);
    EXPECT_EQ(placed.bottom, client.bottom);

    SendMessageA(bar, SB_SETMINHEIGHT, 40, 0);
    // The minimum height is applied when the bar next lays itself out, which WM_SIZE brings about.
    SendMessageA(bar, WM_SIZE, 0, 0);
    placed = place_in_parent(bar);
    // The minimum is for the space inside the borders; 2 pixels above and 2 below make it 44.
    EXPECT_EQ(placed.bottom - placed.top, 40 + 2 * 2);

    HWND on_top = status_bar(CCS_TOP);
    EXPECT_EQ(place_in_parent(on_top).top, 0);
}

TEST_F(StatusBar, TheParentDrawsOwnerDrawnParts)
{
    HWND bar = status_bar();
    set_parts(bar, {100, -1});
    SendMessageA(bar, SB_SETTEXT, 1 | SBT_OWNERDRAW, 0x77);
    std::vector<std::pair<UINT, ULONG_PTR>> drawn;
    reaction() = [&](HWND, UINT message, WPARAM, LPARAM lParam) -> std::optional<LRESULT> {
        if (message != WM_DRAWITEM)
            return std::nullopt;
        auto *item = reinterpret_cast<DRAWITEMSTRUCT *>(lParam);
        EXPECT_EQ(item->CtlID, static_cast<UINT>(bar_id));
        EXPECT_EQ(item->rcItem.left, 102);
        // The record belongs to the sender and is valid only during the message, so its values are
        // copied out.
        drawn.emplace_back(item->itemID, item->itemData);
        return TRUE;
    };
    InvalidateRect(bar, nullptr, TRUE);
    // Paints at once instead of waiting for a message loop, so `drawn` is filled before the check.
    UpdateWindow(bar);
    // Part 0 holds ordinary text and asks for no drawing. The one entry has the part's index and
    // the value given to SB_SETTEXT.
    EXPECT_EQ(drawn, (std::vector<std::pair<UINT, ULONG_PTR>>{{1, 0x77}}));
}

} // namespace
} // namespace user32_test
