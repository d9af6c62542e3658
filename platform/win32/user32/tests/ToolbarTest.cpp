// Toolbars: the button list and its states, where each button lies, clicks that become commands
// (and those that must not), check groups, drop-down buttons, pictures asked of the parent and
// tool tips.
#include "ControlFixture.h"

#include "win32/comctl32/ToolbarTips.h"

#include <commctrl.h>

#include <cstring>

namespace user32_test {
namespace {

constexpr int ID_NEW = 101;
constexpr int ID_OPEN = 102;
constexpr int ID_SAVE = 103;
constexpr int ID_LEFT = 201;
constexpr int ID_CENTRE = 202;
constexpr int ID_RIGHT = 203;
constexpr int toolbar_id = 59392;

// The record is zeroed first, so dwData and the string index are 0 unless a test sets them.
// `image` may also be I_IMAGECALLBACK, which makes the toolbar ask its parent for the picture.
TBBUTTON button(int image, int command, BYTE style = BTNS_BUTTON, BYTE state = TBSTATE_ENABLED)
{
    TBBUTTON made{};
    made.iBitmap = image;
    made.idCommand = command;
    made.fsState = state;
    made.fsStyle = style;
    return made;
}

// For a separator the picture field holds its width instead. With 0 the toolbar chooses the width
// itself, 8 pixels in the row test below.
TBBUTTON separator(int width = 0)
{
    return button(width, 0, BTNS_SEP, 0);
}

// The tests talk to the toolbar by messages alone. The helpers chain from a command to its index,
// from the index to its rectangle and from there to a click, so most tests need no fixed
// positions. Clicks come back as WM_COMMAND in the message log or, for drop-downs, as WM_NOTIFY
// through the reaction.
class Toolbar : public ControlTest {
protected:
    // CCS_NORESIZE in the default style keeps the bar at the 280 by 26 given here; without it the
    // bar fits itself to the parent, as the auto-size test shows.
    HWND toolbar(DWORD style = TBSTYLE_FLAT | CCS_NORESIZE)
    {
        HWND made = CreateWindowExA(0, TOOLBARCLASSNAMEA, "", WS_CHILD | WS_VISIBLE | style, 0, 0, 280, 26, parent(),
                                    reinterpret_cast<HMENU>(static_cast<INT_PTR>(toolbar_id)), nullptr, nullptr);
        // The record size must be declared before any button is added, since the toolbar steps
        // through the array by it.
        SendMessageA(made, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
        return made;
    }

    // New, Open, a separator, Save.
    HWND file_toolbar(DWORD style = TBSTYLE_FLAT | CCS_NORESIZE)
    {
        HWND made = toolbar(style);
        TBBUTTON buttons[] = {button(0, ID_NEW), button(1, ID_OPEN), separator(), button(2, ID_SAVE)};
        // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value. The separator takes index 2, so Save is at index 3 although its picture
        // is number 2.
        EXPECT_TRUE(SendMessageA(made, TB_ADDBUTTONS, 4, reinterpret_cast<LPARAM>(buttons)));
        return made;
    }

    // Fails the test and returns an empty rectangle when there is no such button or it is hidden.
    static RECT rect_of(HWND bar, int index)
    {
        RECT rect{};
        EXPECT_TRUE(SendMessageA(bar, TB_GETITEMRECT, index, reinterpret_cast<LPARAM>(&rect))) << index;
        return rect;
    }

    // Clicks 4 pixels below the top edge and `dx` to the right of the left edge. The index must be
    // that of a visible item; the -1 that index_of() gives for an unknown command fails in
    // rect_of().
    static void click_button(HWND bar, int index, int dx = 4)
    {
        RECT rect = rect_of(bar, index);
        click(bar, rect.left + dx, rect.top + 4);
    }

    static int index_of(HWND bar, int command)
    {
        return static_cast<int>(SendMessageA(bar, TB_COMMANDTOIDX, command, 0));
    }

    // The items TBN_DROPDOWN named, noted while the record is there; the parent answers
    // `drop_down_answer`.
    void hear_drop_downs()
    {
        // Only TBN_DROPDOWN is answered. The reaction reads drop_down_answer at each notification,
        // so a test can change the answer between clicks.
        reaction() = [this](HWND, UINT message, WPARAM, LPARAM lParam) -> std::optional<LRESULT> {
            if (message != WM_NOTIFY || reinterpret_cast<NMHDR *>(lParam)->code != TBN_DROPDOWN)
                return std::nullopt;
            dropped.push_back(reinterpret_cast<NMTOOLBARA *>(lParam)->iItem);
            return drop_down_answer;
        };
    }

    std::vector<int> dropped;
    LRESULT drop_down_answer = TBDDRET_DEFAULT;
};

TEST_F(Toolbar, ButtonsAreKeptInOrderAndFoundByCommand)
{
    HWND bar = file_toolbar();
    EXPECT_EQ(SendMessageA(bar, TB_BUTTONCOUNT, 0, 0), 4);
    EXPECT_EQ(index_of(bar, ID_SAVE), 3);
    EXPECT_EQ(index_of(bar, 999), -1);

    TBBUTTON inserted = button(5, ID_CENTRE, BTNS_CHECK);
    inserted.dwData = 77;
    // Inserting at 1 puts the new button before the one that stood there: New, Centre, Open,
    // separator, Save. Open moves from 1 to 2.
    EXPECT_TRUE(SendMessageA(bar, TB_INSERTBUTTON, 1, reinterpret_cast<LPARAM>(&inserted)));
    TBBUTTON read{};
    ASSERT_TRUE(SendMessageA(bar, TB_GETBUTTON, 1, reinterpret_cast<LPARAM>(&read)));
    EXPECT_EQ(read.idCommand, ID_CENTRE);
    EXPECT_EQ(read.iBitmap, 5);
    EXPECT_EQ(read.fsStyle, BTNS_CHECK);
    EXPECT_EQ(read.dwData, 77u);
    EXPECT_EQ(index_of(bar, ID_OPEN), 2);

    // Removing New moves the rest down by one, so Centre ends at 0 and the five items are four
    // again. Index 9 is past the end and must be refused without changing anything.
    EXPECT_TRUE(SendMessageA(bar, TB_DELETEBUTTON, 0, 0));
    EXPECT_FALSE(SendMessageA(bar, TB_DELETEBUTTON, 9, 0));
    EXPECT_FALSE(SendMessageA(bar, TB_GETBUTTON, 9, reinterpret_cast<LPARAM>(&read)));
    EXPECT_EQ(SendMessageA(bar, TB_BUTTONCOUNT, 0, 0), 4);
    EXPECT_EQ(index_of(bar, ID_NEW), -1);
    EXPECT_EQ(index_of(bar, ID_CENTRE), 0);
}

// A program built for an older, shorter record hands arrays of that stride.
TEST_F(Toolbar, ButtonRecordsAreReadAtTheStrideTheProgramDeclared)
{
    // The short record ends where dwData begins.
    constexpr std::size_t old_size = offsetof(TBBUTTON, dwData);
    HWND bar = toolbar();
    // Replaces the full size that toolbar() has already declared; it must still come before the
    // buttons.
    SendMessageA(bar, TB_BUTTONSTRUCTSIZE, old_size, 0);
    BYTE records[2 * old_size] = {};
    TBBUTTON first = button(0, ID_NEW), second = button(1, ID_OPEN);
    std::memcpy(records, &first, old_size);
    // The second record starts right after the first short one. A toolbar stepping by
    // sizeof(TBBUTTON) would miss it and not find Open at index 1.
    std::memcpy(records + old_size, &second, old_size);
    ASSERT_TRUE(SendMessageA(bar, TB_ADDBUTTONS, 2, reinterpret_cast<LPARAM>(records)));
    EXPECT_EQ(index_of(bar, ID_OPEN), 1);
    TBBUTTON read{};
    SendMessageA(bar, TB_GETBUTTON, 1, reinterpret_cast<LPARAM>(&read));
    // The short record has no dwData, so it must read as 0 and not as whatever bytes follow the
    // record.
    EXPECT_EQ(read.dwData, 0u);
}

TEST_F(Toolbar, ButtonsLieInARowWhereSeparatorsAndHiddenButtonsTakeTheirRoom)
{
    HWND bar = file_toolbar();
    SendMessageA(bar, TB_SETBUTTONSIZE, 0, MAKELONG(30, 28));
    EXPECT_EQ(SendMessageA(bar, TB_GETBUTTONSIZE, 0, 0), MAKELONG(30, 28));
    struct Expected {
        int index;
        RECT rect;
    };
    // Buttons are 30 wide and 28 high and start 2 pixels from the top, so they span 2 to 30. The
    // separator adds 8: 60 + 8 = 68, where Save begins.
    for (auto [index, rect] : {Expected{0, {0, 2, 30, 30}}, Expected{1, {30, 2, 60, 30}},
                               Expected{2, {60, 2, 68, 30}}, Expected{3, {68, 2, 98, 30}}}) {
        RECT got = rect_of(bar, index);
        EXPECT_EQ(got.left, rect.left) << index;
        EXPECT_EQ(got.right, rect.right) << index;
        EXPECT_EQ(got.top, rect.top) << index;
        EXPECT_EQ(got.bottom, rect.bottom) << index;
    }
    // A hidden button gives up its 30 pixels, so Save moves from 68 to 38. It has no rectangle but
    // keeps its index, and Save is still number 3.
    SendMessageA(bar, TB_HIDEBUTTON, ID_OPEN, TRUE);
    RECT hidden{};
    EXPECT_FALSE(SendMessageA(bar, TB_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&hidden)));
    EXPECT_EQ(rect_of(bar, 3).left, 38);
    RECT by_command{};
    // TB_GETRECT takes a command where TB_GETITEMRECT takes an index.
    EXPECT_TRUE(SendMessageA(bar, TB_GETRECT, ID_SAVE, reinterpret_cast<LPARAM>(&by_command)));
    EXPECT_EQ(by_command.left, 38);

    // With Open hidden the row is New 0 to 30, separator 30 to 38, Save 38 to 68.
    POINT on_save{40, 10}, on_separator{32, 10}, past_the_end{200, 10};
    EXPECT_EQ(SendMessageA(bar, TB_HITTEST, 0, reinterpret_cast<LPARAM>(&on_save)), 3);
    // Negative because a separator is not a button: index 2, plus one, negated.
    EXPECT_EQ(SendMessageA(bar, TB_HITTEST, 0, reinterpret_cast<LPARAM>(&on_separator)), -3);
    EXPECT_LT(SendMessageA(bar, TB_HITTEST, 0, reinterpret_cast<LPARAM>(&past_the_end)), 0);
}

TEST_F(Toolbar, AutoSizeFitsTheParentsWidthAtTheTopUnlessTheStyleKeepsItsSize)
{
    SetWindowPos(parent(), nullptr, 0, 0, 400, 300, SWP_NOMOVE | SWP_NOZORDER);
    // 400 is the outer width; the frame may take some of it, so the expected width is read from
    // the client area.
    RECT client{};
    GetClientRect(parent(), &client);
    HWND fitted = file_toolbar(TBSTYLE_FLAT);
    HWND kept = file_toolbar(TBSTYLE_FLAT | CCS_NORESIZE);
    for (HWND bar : {fitted, kept})
        SendMessageA(bar, TB_AUTOSIZE, 0, 0);
    RECT fitted_rect{}, kept_rect{};
    GetClientRect(fitted, &fitted_rect);
    GetClientRect(kept, &kept_rect);
    EXPECT_EQ(fitted_rect.right, client.right);
    // 22 for the buttons and 4 for the room around them.
    EXPECT_EQ(fitted_rect.bottom, 22 + 4);
    EXPECT_EQ(kept_rect.right, 280);
}

// `set` is the message that writes the state bit and `is` the one that asks for it; `name` only
// labels failures.
struct StateCase {
    const char *name;
    UINT set;
    BYTE bit;
    UINT is;
};

TEST_F(Toolbar, EachStateMessageSetsAndClearsItsOwnBit)
{
    HWND bar = file_toolbar();
    for (const StateCase &c : {StateCase{"enable", TB_ENABLEBUTTON, TBSTATE_ENABLED, TB_ISBUTTONENABLED},
                               StateCase{"check", TB_CHECKBUTTON, TBSTATE_CHECKED, TB_ISBUTTONCHECKED},
                               StateCase{"press", TB_PRESSBUTTON, TBSTATE_PRESSED, TB_ISBUTTONPRESSED},
                               StateCase{"hide", TB_HIDEBUTTON, TBSTATE_HIDDEN, TB_ISBUTTONHIDDEN}}) {
        // Starts from the enabled state with the tested bit flipped. For enabling that is 4 ^ 4 =
        // 0, so TRUE has to set the bit; for checking it is 4 ^ 1 = 5, so TRUE finds the bit
        // already set and must leave it so.
        SendMessageA(bar, TB_SETSTATE, ID_OPEN, MAKELONG(TBSTATE_ENABLED ^ c.bit, 0));
        EXPECT_TRUE(SendMessageA(bar, c.set, ID_OPEN, MAKELONG(TRUE, 0))) << c.name;
        // The whole state is compared, not just the one bit, so a message that disturbs another
        // bit is caught.
        EXPECT_EQ(SendMessageA(bar, TB_GETSTATE, ID_OPEN, 0), TBSTATE_ENABLED | c.bit) << c.name;
        EXPECT_NE(SendMessageA(bar, c.is, ID_OPEN, 0), 0) << c.name;
        EXPECT_TRUE(SendMessageA(bar, c.set, ID_OPEN, MAKELONG(FALSE, 0))) << c.name;
        EXPECT_EQ(SendMessageA(bar, TB_GETSTATE, ID_OPEN, 0), TBSTATE_ENABLED & ~c.bit) << c.name;
        EXPECT_EQ(SendMessageA(bar, c.is, ID_OPEN, 0), 0) << c.name;
        EXPECT_FALSE(SendMessageA(bar, c.set, 999, MAKELONG(TRUE, 0))) << c.name;
        // New was never addressed and must keep its state through all the cases.
        EXPECT_EQ(SendMessageA(bar, TB_GETSTATE, ID_NEW, 0), TBSTATE_ENABLED) << c.name;
    }
    // 0 would be a valid state with every bit off, so an unknown command answers -1.
    EXPECT_EQ(SendMessageA(bar, TB_GETSTATE, 999, 0), -1);
}

TEST_F(Toolbar, AClickSendsTheButtonsCommandToTheParent)
{
    HWND bar = file_toolbar();
    // Drops what creating the toolbar sent, so that only the click is counted.
    message_log().clear();
    click_button(bar, index_of(bar, ID_SAVE));
    EXPECT_EQ(notifications(), (Notifications{{ID_SAVE, BN_CLICKED}}));
    // The command must carry the toolbar's handle in its lParam. The check above has already made
    // sure that there is a command to look at.
    for (const Seen &seen : message_log().all()) {
        if (seen.message == WM_COMMAND) {
            EXPECT_EQ(reinterpret_cast<HWND>(seen.lparam), bar);
        }
    }
}

TEST_F(Toolbar, NoCommandFromADisabledButtonASeparatorOrAReleaseElsewhere)
{
    HWND bar = file_toolbar();
    SendMessageA(bar, TB_ENABLEBUTTON, ID_OPEN, MAKELONG(FALSE, 0));
    message_log().clear();
    click_button(bar, index_of(bar, ID_OPEN));
    // The separator is narrow, so the click goes 2 pixels in.
    click_button(bar, 2, 2);
    RECT save = rect_of(bar, index_of(bar, ID_SAVE));
    // Press, move and release are sent one by one so that the state can be looked at between them.
    // x = 250 is still on the bar but past its last button: leaving the button lifts the press,
    // and the release there sends nothing.
    input(bar, WM_LBUTTONDOWN, 0, MAKELPARAM(save.left + 4, 8));
    EXPECT_NE(SendMessageA(bar, TB_ISBUTTONPRESSED, ID_SAVE, 0), 0);
    input(bar, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(250, 8));
    EXPECT_EQ(SendMessageA(bar, TB_ISBUTTONPRESSED, ID_SAVE, 0), 0);
    input(bar, WM_LBUTTONUP, 0, MAKELPARAM(250, 8));
    EXPECT_EQ(SendMessageA(bar, TB_ISBUTTONPRESSED, ID_SAVE, 0), 0);
    EXPECT_TRUE(notifications().empty());

    // Once enabled, the same click on the same button does send its command, so the silence above
    // came from its state.
    SendMessageA(bar, TB_ENABLEBUTTON, ID_OPEN, MAKELONG(TRUE, 0));
    click_button(bar, index_of(bar, ID_OPEN));
    EXPECT_EQ(notifications(), (Notifications{{ID_OPEN, BN_CLICKED}}));
}

TEST_F(Toolbar, CheckButtonsToggleAndAGroupKeepsOneChecked)
{
    HWND bar = toolbar();
    // The separator stands between New, which toggles by itself, and the three buttons that form
    // the group.
    TBBUTTON buttons[] = {button(0, ID_NEW, BTNS_CHECK), separator(), button(1, ID_LEFT, BTNS_CHECKGROUP),
                          button(2, ID_CENTRE, BTNS_CHECKGROUP), button(3, ID_RIGHT, BTNS_CHECKGROUP)};
    SendMessageA(bar, TB_ADDBUTTONS, 5, reinterpret_cast<LPARAM>(buttons));
    auto checked = [&](int command) { return SendMessageA(bar, TB_ISBUTTONCHECKED, command, 0) != 0; };

    click_button(bar, 0);
    EXPECT_TRUE(checked(ID_NEW));
    click_button(bar, 0);
    EXPECT_FALSE(checked(ID_NEW));

    click_button(bar, index_of(bar, ID_CENTRE));
    EXPECT_TRUE(checked(ID_CENTRE));
    click_button(bar, index_of(bar, ID_RIGHT));
    EXPECT_FALSE(checked(ID_CENTRE));
    EXPECT_TRUE(checked(ID_RIGHT));
    // A second click on the checked group button neither unchecks it nor is lost: it still sends
    // its command.
    click_button(bar, index_of(bar, ID_RIGHT));
    EXPECT_TRUE(checked(ID_RIGHT)) << "a checked group button stays checked";
    EXPECT_FALSE(checked(ID_LEFT));
    // One command for each of the five clicks, including the one that unchecked New.
    EXPECT_EQ(notifications(), (Notifications{{ID_NEW, BN_CLICKED}, {ID_NEW, BN_CLICKED}, {ID_CENTRE, BN_CLICKED},
                                              {ID_RIGHT, BN_CLICKED}, {ID_RIGHT, BN_CLICKED}}));
}

TEST_F(Toolbar, ADropDownButtonAsksItsParentInsteadOfSendingACommand)
{
    HWND bar = toolbar();
    // Without TBSTYLE_EX_DRAWDDARROWS there is no separate arrow, so a click anywhere on the
    // button drops down.
    TBBUTTON buttons[] = {button(0, ID_OPEN, BTNS_DROPDOWN)};
    SendMessageA(bar, TB_ADDBUTTONS, 1, reinterpret_cast<LPARAM>(buttons));
    hear_drop_downs();
    message_log().clear();
    click_button(bar, 0);
    EXPECT_EQ(dropped, std::vector<int>{ID_OPEN});
    EXPECT_TRUE(notifications().empty());

    // The parent may say the press counts as an ordinary one.
    drop_down_answer = TBDDRET_TREATPRESSED;
    click_button(bar, 0);
    // The parent is asked this time too, and its answer then lets the click go on to become a
    // command.
    EXPECT_EQ(dropped.size(), 2u);
    EXPECT_EQ(notifications(), (Notifications{{ID_OPEN, BN_CLICKED}}));
}

TEST_F(Toolbar, ASplitButtonsArrowDropsDownAndItsFaceSendsTheCommand)
{
    HWND bar = toolbar();
    SendMessageA(bar, TB_SETEXTENDEDSTYLE, 0, TBSTYLE_EX_DRAWDDARROWS);
    EXPECT_EQ(SendMessageA(bar, TB_GETEXTENDEDSTYLE, 0, 0), TBSTYLE_EX_DRAWDDARROWS);
    TBBUTTON buttons[] = {button(0, ID_OPEN, BTNS_DROPDOWN), button(1, ID_SAVE)};
    SendMessageA(bar, TB_ADDBUTTONS, 2, reinterpret_cast<LPARAM>(buttons));
    RECT split = rect_of(bar, 0);
    // 24 for the face and 14 for the arrow.
    EXPECT_EQ(split.right - split.left, 24 + 14);
    hear_drop_downs();
    message_log().clear();
    click(bar, split.left + 4, 8);
    EXPECT_TRUE(dropped.empty());
    EXPECT_EQ(notifications(), (Notifications{{ID_OPEN, BN_CLICKED}}));
    // 3 pixels from the right edge is 38 - 3 = 35 from the left, inside the arrow, which begins at
    // 24. The first click, at 4, was on the face.
    click(bar, split.right - 3, 8);
    EXPECT_EQ(dropped, std::vector<int>{ID_OPEN});
    // Still just the command from the face; the arrow added none.
    EXPECT_EQ(notifications().size(), 1u);
}

TEST_F(Toolbar, CommandsGoToTheWindowSetAsItsParent)
{
    HWND bar = file_toolbar();
    HWND other = top("other");
    // The answer is the window that was told until now. The message changes who receives the
    // toolbar's notifications, not the window it is a child of.
    EXPECT_EQ(reinterpret_cast<HWND>(SendMessageA(bar, TB_SETPARENT, reinterpret_cast<WPARAM>(other), 0)), parent());
    message_log().clear();
    click_button(bar, 0);
    EXPECT_EQ(messages_of(other), std::vector<UINT>{WM_COMMAND});
    EXPECT_TRUE(notifications().empty());
}

// Painting asks for a callback picture each time, unless the parent says to keep its answer.
TEST_F(Toolbar, APictureGivenByTheParentIsAskedWhenDrawnAndKeptWhenItSaysSo)
{
    HWND bar = toolbar();
    TBBUTTON buttons[] = {button(I_IMAGECALLBACK, ID_NEW), button(I_IMAGECALLBACK, ID_OPEN)};
    // The button's own value must come back in the lParam of the request, so that the parent can
    // tell what it is asked about.
    buttons[1].dwData = 5;
    SendMessageA(bar, TB_ADDBUTTONS, 2, reinterpret_cast<LPARAM>(buttons));
    std::vector<std::pair<int, DWORD_PTR>> asked;
    reaction() = [&](HWND, UINT message, WPARAM, LPARAM lParam) -> std::optional<LRESULT> {
        if (message != WM_NOTIFY || reinterpret_cast<NMHDR *>(lParam)->code != TBN_GETDISPINFO)
            return std::nullopt;
        auto *info = reinterpret_cast<NMTBDISPINFOA *>(lParam);
        EXPECT_TRUE(info->dwMask & TBNF_IMAGE);
        asked.emplace_back(info->idCommand, info->lParam);
        info->iImage = 4;
        // Only the answer for Open asks to be kept; New must be asked about again.
        if (info->idCommand == ID_OPEN)
            info->dwMask |= TBNF_DI_SETITEM;
        return 0;
    };
    for (int paint = 0; paint < 2; ++paint) {
        InvalidateRect(bar, nullptr, TRUE);
        // Paints at once instead of waiting for a message loop, so each round of the loop is one
        // paint.
        UpdateWindow(bar);
    }
    // The first paint asks about both buttons, the second only about New: three requests.
    EXPECT_EQ(asked, (std::vector<std::pair<int, DWORD_PTR>>{{ID_NEW, 0}, {ID_OPEN, 5}, {ID_NEW, 0}}));
    TBBUTTON kept{};
    SendMessageA(bar, TB_GETBUTTON, 1, reinterpret_cast<LPARAM>(&kept));
    // The kept answer has replaced I_IMAGECALLBACK in the button itself.
    EXPECT_EQ(kept.iBitmap, 4);
}

TEST_F(Toolbar, ImageListsAreSwappedAndTheOldOneGivenBack)
{
    HWND bar = toolbar();
    // These handles are bare numbers and not image lists, so the test may only have them stored
    // and handed back; the bar must not be painted with them.
    auto list = [](std::uintptr_t n) { return reinterpret_cast<LPARAM>(reinterpret_cast<HIMAGELIST>(n)); };
    for (auto [set, get] : {std::pair{TB_SETIMAGELIST, TB_GETIMAGELIST}, std::pair{TB_SETHOTIMAGELIST, TB_GETHOTIMAGELIST},
                            std::pair{TB_SETDISABLEDIMAGELIST, TB_GETDISABLEDIMAGELIST}}) {
        // The first setting answers 0 for each of the three kinds, which shows that they do not
        // share one place.
        EXPECT_EQ(SendMessageA(bar, set, 0, list(0x10)), 0);
        EXPECT_EQ(SendMessageA(bar, set, 0, list(0x20)), list(0x10));
        EXPECT_EQ(SendMessageA(bar, get, 0, 0), list(0x20));
    }
}

// A true-colour toolbar keeps each button's picture number in its lParam and changes pictures
// one button at a time; only the fields the mask names are read or written.
TEST_F(Toolbar, ButtonInfoReadsAndChangesOnlyTheMaskedFieldsByCommandOrPosition)
{
    HWND bar = file_toolbar();
    TBBUTTONINFOA change{};
    change.cbSize = sizeof change;
    change.dwMask = TBIF_COMMAND | TBIF_IMAGE | TBIF_LPARAM;
    change.idCommand = 110;
    change.iImage = 7;
    change.lParam = 2;
    change.fsState = 0; // not in the mask: the button stays enabled
    // The button is found by its old command before the new one is written, so ID_OPEN leads
    // nowhere afterwards while index 1 still holds the button.
    ASSERT_TRUE(SendMessageA(bar, TB_SETBUTTONINFO, ID_OPEN, reinterpret_cast<LPARAM>(&change)));
    EXPECT_EQ(SendMessageA(bar, TB_COMMANDTOIDX, ID_OPEN, 0), -1);
    TBBUTTON open{};
    ASSERT_TRUE(SendMessageA(bar, TB_GETBUTTON, 1, reinterpret_cast<LPARAM>(&open)));
    EXPECT_EQ(open.idCommand, 110);
    EXPECT_EQ(open.iBitmap, 7);
    EXPECT_EQ(open.dwData, 2u);
    EXPECT_EQ(open.fsState, TBSTATE_ENABLED);

    TBBUTTONINFOA read{};
    read.cbSize = sizeof read;
    // TBIF_BYINDEX turns the wParam from a command into a position, here 3 for Save.
    read.dwMask = TBIF_BYINDEX | TBIF_COMMAND | TBIF_IMAGE | TBIF_STATE | TBIF_STYLE | TBIF_LPARAM;
    // A value no button has, so the 2 checked below must have been written by the toolbar.
    read.iImage = -5;
    EXPECT_EQ(SendMessageA(bar, TB_GETBUTTONINFO, 3, reinterpret_cast<LPARAM>(&read)), 3);
    EXPECT_EQ(read.idCommand, ID_SAVE);
    EXPECT_EQ(read.iImage, 2);
    EXPECT_EQ(read.fsState, TBSTATE_ENABLED);
    EXPECT_EQ(read.fsStyle, BTNS_BUTTON);
    EXPECT_EQ(read.lParam, 0u);
    // Without TBIF_BYINDEX the wParam is a command again. The state is replaced as a whole:
    // TBSTATE_CHECKED without TBSTATE_ENABLED leaves Save checked and disabled.
    read.dwMask = TBIF_STATE | TBIF_STYLE;
    read.fsState = TBSTATE_CHECKED;
    read.fsStyle = BTNS_CHECK;
    ASSERT_TRUE(SendMessageA(bar, TB_SETBUTTONINFO, ID_SAVE, reinterpret_cast<LPARAM>(&read)));
    EXPECT_TRUE(SendMessageA(bar, TB_ISBUTTONCHECKED, ID_SAVE, 0));
    EXPECT_FALSE(SendMessageA(bar, TB_ISBUTTONENABLED, ID_SAVE, 0));
}

TEST_F(Toolbar, ButtonInfoKeepsTheTextItWasGivenAndCutsItToTheRoomAskedFor)
{
    HWND bar = file_toolbar();
    std::string given = "Mount";
    TBBUTTONINFOA change{};
    change.cbSize = sizeof change;
    change.dwMask = TBIF_TEXT;
    change.pszText = given.data();
    ASSERT_TRUE(SendMessageA(bar, TB_SETBUTTONINFO, ID_NEW, reinterpret_cast<LPARAM>(&change)));
    given = "Xxxxx"; // the toolbar keeps a copy
    // Filled with question marks so that the text read back cannot be mistaken for what was there
    // before.
    char room[4] = "???";
    TBBUTTONINFOA read{};
    read.cbSize = sizeof read;
    read.dwMask = TBIF_TEXT;
    read.pszText = room;
    // The count includes the terminating null, so 4 leaves "Mou" of "Mount".
    read.cchText = sizeof room;
    // Success is the button's index, which is 0 for New; failure is -1, so the result must not be
    // tested as true or false.
    EXPECT_EQ(SendMessageA(bar, TB_GETBUTTONINFO, ID_NEW, reinterpret_cast<LPARAM>(&read)), 0);
    EXPECT_STREQ(room, "Mou");
    // The new text is longer than the first, so it must replace the kept copy and not be written
    // into its space.
    change.pszText = const_cast<LPSTR>("Dismount all");
    ASSERT_TRUE(SendMessageA(bar, TB_SETBUTTONINFO, ID_NEW, reinterpret_cast<LPARAM>(&change)));
    char wide[32] = {};
    read.pszText = wide;
    read.cchText = sizeof wide;
    SendMessageA(bar, TB_GETBUTTONINFO, ID_NEW, reinterpret_cast<LPARAM>(&read));
    EXPECT_STREQ(wide, "Dismount all");
}

TEST_F(Toolbar, ButtonInfoRefusesAMissingButtonAndARecordOfAnotherSize)
{
    HWND bar = file_toolbar();
    TBBUTTONINFOA info{};
    info.cbSize = sizeof info;
    info.dwMask = TBIF_IMAGE;
    EXPECT_EQ(SendMessageA(bar, TB_GETBUTTONINFO, 999, reinterpret_cast<LPARAM>(&info)), -1);
    EXPECT_FALSE(SendMessageA(bar, TB_SETBUTTONINFO, 999, reinterpret_cast<LPARAM>(&info)));
    info.dwMask = TBIF_BYINDEX | TBIF_IMAGE;
    // Four buttons have positions 0 to 3, so 4 is the first that is out of range.
    EXPECT_EQ(SendMessageA(bar, TB_GETBUTTONINFO, 4, reinterpret_cast<LPARAM>(&info)), -1);
    info.cbSize = sizeof info - 8;
    info.dwMask = TBIF_IMAGE;
    // The command and the mask are valid here, so the size alone is the reason for the refusal.
    EXPECT_FALSE(SendMessageA(bar, TB_SETBUTTONINFO, ID_NEW, reinterpret_cast<LPARAM>(&info)));
    // No record at all is also answered with -1.
    EXPECT_EQ(SendMessageA(bar, TB_GETBUTTONINFO, ID_NEW, 0), -1);
}

class ToolTips : public Toolbar {
protected:
    // Static, because the toolbar gets only a pointer to it and may read it after the notification
    // has returned. It is not const because lpszText is a pointer to writable characters.
    static inline char own_text[] = "Open a volume";
};

TEST_F(ToolTips, TheParentGivesTheTipOfTheButtonUnderTheMouse)
{
    HWND bar = file_toolbar(TBSTYLE_FLAT | TBSTYLE_TOOLTIPS | CCS_NORESIZE);
    std::vector<UINT_PTR> asked;
    reaction() = [&](HWND, UINT message, WPARAM, LPARAM lParam) -> std::optional<LRESULT> {
        if (message != WM_NOTIFY || reinterpret_cast<NMHDR *>(lParam)->code != TTN_GETDISPINFO)
            return std::nullopt;
        auto *info = reinterpret_cast<NMTTDISPINFOA *>(lParam);
        asked.push_back(info->hdr.idFrom);
        // The parent can give a text in two ways: copied into the record's own szText, or by
        // pointing lpszText at its own storage. For Save it does neither, which gives an empty
        // tip.
        if (info->hdr.idFrom == ID_NEW)
            std::strcpy(info->szText, "New volume");
        else if (info->hdr.idFrom == ID_OPEN)
            info->lpszText = own_text;
        return 0;
    };
    // The point is in the toolbar's client coordinates, as toolbar_tip_at() is given it here.
    auto middle_of = [&](int index) {
        RECT rect = rect_of(bar, index);
        return POINT{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
    };
    EXPECT_EQ(win32::ui::toolbar_tip_at(bar, middle_of(0)), "New volume");
    EXPECT_EQ(win32::ui::toolbar_tip_at(bar, middle_of(1)), "Open a volume");
    EXPECT_EQ(win32::ui::toolbar_tip_at(bar, middle_of(3)), "");
    EXPECT_EQ(win32::ui::toolbar_tip_at(bar, middle_of(2)), "");
    // Save was asked about although it has no text; the separator at index 2 was not asked about
    // at all.
    EXPECT_EQ(asked, (std::vector<UINT_PTR>{ID_NEW, ID_OPEN, ID_SAVE}));

    // Without TBSTYLE_TOOLTIPS the parent is not even asked, so the count stays at 3.
    HWND without_tips = file_toolbar();
    EXPECT_EQ(win32::ui::toolbar_tip_at(without_tips, middle_of(0)), "");
    EXPECT_EQ(asked.size(), 3u);
}

} // namespace
} // namespace user32_test
