// Tree views: where items go and how they are found, expansion and selection asked of the
// parent and told after (by message, mouse and keyboard alike), callbacks, deletion, and
// handles that are no item of the tree.
#include "ControlFixture.h"

#include <commctrl.h>

#include <cstring>
#include <functional>
#include <map>

namespace user32_test {
namespace {

// Each notification the parent receives from a tree is flattened into one of these records and
// appended to a log, so tests can compare whole sequences of questions and reports. The fixture's
// message hook writes the log, then runs the reply a test has registered for that code, or answers
// 0, which permits the change. Tests create a tree, fill it, clear the log of setup noise, act by
// message, mouse or key, and compare both the log and the tree's own answers. The action field
// holds the expand code, the cause of a selection change, or the key for TVN_KEYDOWN.
struct Told {
    UINT code;
    UINT action = 0;
    HTREEITEM old_item = nullptr;
    HTREEITEM new_item = nullptr;
    bool operator==(const Told &) const = default;
};

std::ostream &operator<<(std::ostream &out, const Told &told)
{
    // Notification codes are negative numbers kept in a UINT; the cast prints them in their
    // familiar signed form when a comparison fails.
    return out << "{code " << static_cast<int>(told.code) << ", action " << told.action << ", old " << told.old_item
               << ", new " << told.new_item << "}";
}

// Tells which codes arrive with an NMTREEVIEWA behind the header. Others bring a smaller or
// different structure, so reading items from them would read the wrong memory.
bool carries_items(UINT code)
{
    return code == TVN_SELCHANGINGA || code == TVN_SELCHANGEDA || code == TVN_ITEMEXPANDINGA ||
           code == TVN_ITEMEXPANDEDA || code == TVN_DELETEITEMA;
}

class TreeViewTest : public ControlTest {
protected:
    static constexpr int tree_id = 40;
    // Rows are taken to be 16 pixels high, so the control is 160 pixels tall and shows ten of
    // them.
    static constexpr int rows = 10;

    void SetUp() override
    {
        ControlTest::SetUp();
        reaction() = [this](HWND window, UINT message, WPARAM, LPARAM lParam) -> std::optional<LRESULT> {
            // The hook sees messages for other windows as well; an empty result means it gives no
            // answer of its own for them.
            if (window != parent() || message != WM_NOTIFY)
                return std::nullopt;
            auto *header = reinterpret_cast<NMHDR *>(lParam);
            EXPECT_EQ(header->idFrom, static_cast<UINT_PTR>(tree_id));
            Told told{header->code};
            if (carries_items(header->code)) {
                auto *change = reinterpret_cast<NMTREEVIEWA *>(lParam);
                // A deletion names its item in itemOld, while an expansion names it in itemNew, so
                // the unused side stays null in the record.
                told = {header->code, change->action, change->itemOld.hItem, change->itemNew.hItem};
            }
            if (header->code == TVN_KEYDOWN)
                told.action = reinterpret_cast<NMTVKEYDOWN *>(lParam)->wVKey;
            // Logged before the reply runs, so a reply that makes the tree send further
            // notifications leaves the log in the order they were raised.
            told_.push_back(told);
            if (auto answer = answers_.find(header->code); answer != answers_.end())
                return answer->second(header);
            // Zero lets an expansion or a selection change go ahead, so tests need to register a
            // reply just where they want something else.
            return 0;
        };
    }

    HWND tree(DWORD style = TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT)
    {
        // For a child window the menu argument carries the control id, which comes back as idFrom
        // in each notification.
        return CreateWindowExA(0, WC_TREEVIEWA, "", WS_CHILD | WS_VISIBLE | style, 0, 0, 200, rows * 16, parent(),
                               reinterpret_cast<HMENU>(static_cast<INT_PTR>(tree_id)), nullptr, nullptr);
    }

    // Returns the new handle, or null when the tree refuses the parent or the sibling. The cast
    // drops const because the structure has one text pointer for both reading and writing.
    static HTREEITEM insert(HWND control, HTREEITEM parent, const char *text, HTREEITEM after = TVI_LAST,
                            LPARAM param = 0)
    {
        TVINSERTSTRUCTA insert{};
        insert.hParent = parent;
        insert.hInsertAfter = after;
        insert.item.mask = TVIF_TEXT | TVIF_PARAM;
        insert.item.pszText = const_cast<LPSTR>(text);
        insert.item.lParam = param;
        return reinterpret_cast<HTREEITEM>(SendMessageA(control, TVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&insert)));
    }

    static HTREEITEM next(HWND control, UINT relation, HTREEITEM item = nullptr)
    {
        return reinterpret_cast<HTREEITEM>(SendMessageA(control, TVM_GETNEXTITEM, relation, reinterpret_cast<LPARAM>(item)));
    }

    // A refusal gives a marker text instead of an empty string, so an item with no text and a bad
    // handle can be told apart.
    static std::string text(HWND control, HTREEITEM item)
    {
        char buffer[64] = {};
        TVITEMA asked{};
        asked.mask = TVIF_TEXT;
        asked.hItem = item;
        asked.pszText = buffer;
        asked.cchTextMax = sizeof buffer;
        return SendMessageA(control, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&asked)) ? buffer : "<refused>";
    }

    // Lists one level in sibling order and does not descend. TVI_ROOT is a marker rather than an
    // item, so the first root has to be asked for with TVGN_ROOT instead of TVGN_CHILD.
    static std::vector<std::string> children(HWND control, HTREEITEM parent)
    {
        std::vector<std::string> texts;
        HTREEITEM item = parent == TVI_ROOT ? next(control, TVGN_ROOT) : next(control, TVGN_CHILD, parent);
        for (; item; item = next(control, TVGN_NEXT, item))
            texts.push_back(text(control, item));
        return texts;
    }

    static bool expanded(HWND control, HTREEITEM item)
    {
        return SendMessageA(control, TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(item), TVIS_EXPANDED) != 0;
    }

    // True when the expansion state changed; false when it was refused or there was nothing to do.
    static BOOL expand(HWND control, HTREEITEM item, UINT code)
    {
        return static_cast<BOOL>(SendMessageA(control, TVM_EXPAND, code, reinterpret_cast<LPARAM>(item)));
    }

    static BOOL select(HWND control, HTREEITEM item)
    {
        return static_cast<BOOL>(SendMessageA(control, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item)));
    }

    static RECT item_rect(HWND control, HTREEITEM item, bool label_only = true)
    {
        RECT rect{};
        // TVM_GETITEMRECT takes its item from the first bytes of the very rectangle it fills, so
        // the handle is copied in there before sending.
        std::memcpy(&rect, &item, sizeof item);
        EXPECT_TRUE(SendMessageA(control, TVM_GETITEMRECT, label_only, reinterpret_cast<LPARAM>(&rect)));
        return rect;
    }

    static void click_at(HWND control, POINT point) { click(control, point.x, point.y); }

    static POINT on_label(HWND control, HTREEITEM item)
    {
        RECT rect = item_rect(control, item);
        // Two pixels inside the left edge and halfway down the row, which stays on the label
        // however short its text is.
        return {rect.left + 2, (rect.top + rect.bottom) / 2};
    }

    // The middle of the button column just before the label's image.
    static POINT on_button(HWND control, HTREEITEM item)
    {
        RECT rect = item_rect(control, item);
        int indent = static_cast<int>(SendMessageA(control, TVM_GETINDENT, 0, 0));
        // A root's label starts one indent in, so for Disks this gives x = indent / 2, the point
        // the hit test reports as its button.
        return {rect.left - indent / 2, (rect.top + rect.bottom) / 2};
    }

    // With no codes given the whole log comes back; otherwise just the named codes, still in the
    // order they arrived.
    std::vector<Told> told(std::initializer_list<UINT> kept = {}) const
    {
        std::vector<Told> picked;
        for (const Told &one : told_)
            if (kept.size() == 0 || std::find(kept.begin(), kept.end(), one.code) != kept.end())
                picked.push_back(one);
        return picked;
    }

    void forget_told() { told_.clear(); }
    // A second reply for the same code replaces the first, which lets a test refuse a change and
    // then allow it.
    void answer(UINT code, std::function<LRESULT(NMHDR *)> reply) { answers_[code] = std::move(reply); }

private:
    std::vector<Told> told_;
    std::map<UINT, std::function<LRESULT(NMHDR *)>> answers_;
};

// A small tree: Disks { C:, D: { Volumes } }, Network.
struct Sample {
    HTREEITEM disks, c, d, volumes, network;
};

// Items start collapsed, and the params 1 to 5 follow the order of insertion, so a test can
// recognise an item by its param after the handle is gone.
Sample fill(HWND control)
{
    auto add = [&](HTREEITEM parent, const char *label, LPARAM param) {
        TVINSERTSTRUCTA insert{};
        insert.hParent = parent;
        insert.hInsertAfter = TVI_LAST;
        insert.item.mask = TVIF_TEXT | TVIF_PARAM;
        insert.item.pszText = const_cast<LPSTR>(label);
        insert.item.lParam = param;
        return reinterpret_cast<HTREEITEM>(SendMessageA(control, TVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&insert)));
    };
    Sample s{};
    s.disks = add(TVI_ROOT, "Disks", 1);
    s.c = add(s.disks, "C:", 2);
    s.d = add(s.disks, "D:", 3);
    s.volumes = add(s.d, "Volumes", 4);
    s.network = add(TVI_ROOT, "Network", 5);
    return s;
}

TEST_F(TreeViewTest, InsertPlacesItemsFirstLastSortedOrAfterASibling)
{
    HWND view = tree();
    // The children grow step by step: m; m z; a m z; a K m z; a K m z "after z". K lands between a
    // and m because the sorted insert ignores case; by character code it would come before a.
    HTREEITEM folder = insert(view, TVI_ROOT, "folder");
    insert(view, folder, "m");
    HTREEITEM z = insert(view, folder, "z", TVI_LAST);
    insert(view, folder, "a", TVI_FIRST);
    insert(view, folder, "K", TVI_SORT);
    insert(view, folder, "after z", z);
    EXPECT_EQ(children(view, folder), (std::vector<std::string>{"a", "K", "m", "z", "after z"}));
    // The folder and its five children: the count covers items at each level, shown or not.
    EXPECT_EQ(SendMessageA(view, TVM_GETCOUNT, 0, 0), 6);
    EXPECT_EQ(children(view, TVI_ROOT), (std::vector<std::string>{"folder"}));

    // Sorting undoes the placement by hand: "after z" moves up behind "a", its own first letter.
    EXPECT_TRUE(SendMessageA(view, TVM_SORTCHILDREN, FALSE, reinterpret_cast<LPARAM>(folder)));
    EXPECT_EQ(children(view, folder), (std::vector<std::string>{"a", "after z", "K", "m", "z"}));
    // An item inserted after one that is not its sibling goes nowhere.
    HTREEITEM other = insert(view, TVI_ROOT, "other");
    // z is a child of folder, not of other, so the insert returns null and the count rises by one
    // for "other" alone.
    EXPECT_EQ(insert(view, other, "lost", z), nullptr);
    EXPECT_EQ(SendMessageA(view, TVM_GETCOUNT, 0, 0), 7);
}

TEST_F(TreeViewTest, NextItemFollowsEveryRelation)
{
    HWND view = tree();
    Sample s = fill(view);
    // Disks alone is opened, leaving D: closed, so the cases can tell the order of the tree from
    // the order of the shown rows.
    expand(view, s.disks, TVE_EXPAND);
    // Relations that need no starting item are asked with a null one. Volumes exists but is not
    // shown, so it has no next visible item. The caret and the drop highlight are null because
    // nothing has set them yet.
    struct Case {
        UINT relation;
        HTREEITEM from;
        HTREEITEM expected;
    } cases[] = {
        {TVGN_ROOT, nullptr, s.disks},      {TVGN_NEXT, s.disks, s.network},   {TVGN_NEXT, s.network, nullptr},
        {TVGN_PREVIOUS, s.d, s.c},          {TVGN_PREVIOUS, s.c, nullptr},     {TVGN_PARENT, s.volumes, s.d},
        {TVGN_PARENT, s.disks, nullptr},    {TVGN_CHILD, s.disks, s.c},        {TVGN_CHILD, s.c, nullptr},
        {TVGN_FIRSTVISIBLE, nullptr, s.disks}, {TVGN_NEXTVISIBLE, s.c, s.d},
        // D: is collapsed: its child is not shown, so the next shown item is Network.
        {TVGN_NEXTVISIBLE, s.d, s.network}, {TVGN_NEXTVISIBLE, s.volumes, nullptr},
        {TVGN_PREVIOUSVISIBLE, s.network, s.d}, {TVGN_LASTVISIBLE, nullptr, s.network},
        {TVGN_CARET, nullptr, nullptr},     {TVGN_DROPHILITE, nullptr, nullptr},
    };
    for (const Case &one : cases)
        EXPECT_EQ(next(view, one.relation, one.from), one.expected) << "relation " << one.relation;

    // The drop highlight is set through the same message as the caret but kept apart from it, and
    // it also shows up as a state bit on the item.
    SendMessageA(view, TVM_SELECTITEM, TVGN_DROPHILITE, reinterpret_cast<LPARAM>(s.c));
    EXPECT_EQ(next(view, TVGN_DROPHILITE), s.c);
    EXPECT_EQ(SendMessageA(view, TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(s.c), TVIS_DROPHILITED), TVIS_DROPHILITED);
}

TEST_F(TreeViewTest, ItemFieldsRoundTripAndSelectedStateFollowsTheCaret)
{
    HWND view = tree();
    HTREEITEM item = insert(view, TVI_ROOT, "before", TVI_LAST, 7);
    TVITEMA changed{};
    changed.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM | TVIF_STATE;
    changed.hItem = item;
    changed.pszText = const_cast<LPSTR>("after");
    changed.iImage = 3;
    changed.iSelectedImage = 4;
    changed.lParam = 99;
    changed.state = TVIS_BOLD | TVIS_SELECTED;
    // stateMask names the bits the call wants to change; TVIS_SELECTED is included to show that it
    // is ignored.
    changed.stateMask = TVIS_BOLD | TVIS_SELECTED;
    EXPECT_TRUE(SendMessageA(view, TVM_SETITEMA, 0, reinterpret_cast<LPARAM>(&changed)));

    // Room for three letters and the terminator, which is shorter than "after".
    char buffer[4] = {};
    TVITEMA read{};
    read.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM | TVIF_STATE | TVIF_CHILDREN;
    read.hItem = item;
    read.pszText = buffer;
    read.cchTextMax = sizeof buffer;
    // Asks for each of the low 16 state bits, so the later comparison with TVIS_BOLD also proves
    // that no other bit is set.
    read.stateMask = 0xFFFF;
    ASSERT_TRUE(SendMessageA(view, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&read)));
    EXPECT_STREQ(buffer, "aft"); // cut to the room given, always terminated
    EXPECT_EQ(read.iImage, 3);
    EXPECT_EQ(read.iSelectedImage, 4);
    EXPECT_EQ(read.lParam, 99);
    EXPECT_EQ(read.cChildren, 0);
    // Selection is the caret's alone: TVM_SETITEM cannot claim it.
    EXPECT_EQ(read.state, static_cast<UINT>(TVIS_BOLD));
    select(view, item);
    EXPECT_EQ(SendMessageA(view, TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(item), TVIS_SELECTED), TVIS_SELECTED);
}

TEST_F(TreeViewTest, ExpandAsksThenTellsAndHonoursARefusal)
{
    HWND view = tree();
    Sample s = fill(view);
    // A nonzero answer to TVN_ITEMEXPANDINGA refuses; the log then holds the question without the
    // report that would follow it.
    answer(TVN_ITEMEXPANDINGA, [](NMHDR *) { return TRUE; });
    EXPECT_FALSE(expand(view, s.disks, TVE_EXPAND));
    EXPECT_FALSE(expanded(view, s.disks));
    EXPECT_EQ(told(), (std::vector<Told>{{TVN_ITEMEXPANDINGA, TVE_EXPAND, nullptr, s.disks}}));

    forget_told();
    answer(TVN_ITEMEXPANDINGA, [](NMHDR *) { return FALSE; });
    // A toggle is resolved before the parent is asked: the item is collapsed, so the parent hears
    // TVE_EXPAND and not TVE_TOGGLE.
    EXPECT_TRUE(expand(view, s.disks, TVE_TOGGLE));
    EXPECT_TRUE(expanded(view, s.disks));
    EXPECT_FALSE(expand(view, s.disks, TVE_EXPAND)); // already expanded: nothing to ask
    EXPECT_TRUE(expand(view, s.disks, TVE_COLLAPSE));
    EXPECT_FALSE(expand(view, s.c, TVE_EXPAND)); // no children: nothing to expand
    // Two of the four calls changed something, and each of those logged a question and then a
    // report. The other two left no trace, so the parent is not bothered about an expansion that
    // cannot happen.
    EXPECT_EQ(told(), (std::vector<Told>{{TVN_ITEMEXPANDINGA, TVE_EXPAND, nullptr, s.disks},
                                         {TVN_ITEMEXPANDEDA, TVE_EXPAND, nullptr, s.disks},
                                         {TVN_ITEMEXPANDINGA, TVE_COLLAPSE, nullptr, s.disks},
                                         {TVN_ITEMEXPANDEDA, TVE_COLLAPSE, nullptr, s.disks}}));
}

TEST_F(TreeViewTest, ParentFillsAnItemThatSaysItHasChildrenWhileItIsAsked)
{
    HWND view = tree();
    TVINSERTSTRUCTA folder{};
    folder.hParent = TVI_ROOT;
    folder.hInsertAfter = TVI_LAST;
    // TVIF_CHILDREN with a count of 1 claims children that do not exist yet, so the tree treats
    // the item as expandable and asks the parent.
    folder.item.mask = TVIF_TEXT | TVIF_CHILDREN;
    folder.item.pszText = const_cast<LPSTR>("lazy");
    folder.item.cChildren = 1;
    auto lazy = reinterpret_cast<HTREEITEM>(SendMessageA(view, TVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&folder)));
    answer(TVN_ITEMEXPANDINGA, [&](NMHDR *header) {
        auto *change = reinterpret_cast<NMTREEVIEWA *>(header);
        // The tree is empty under the item at the first question, so one child is added; the check
        // keeps a later expansion from adding it again.
        if (change->action == TVE_EXPAND && next(view, TVGN_CHILD, change->itemNew.hItem) == nullptr)
            insert(view, change->itemNew.hItem, "found late");
        return FALSE;
    });
    EXPECT_TRUE(expand(view, lazy, TVE_EXPAND));
    EXPECT_EQ(children(view, lazy), (std::vector<std::string>{"found late"}));
    // Being a child is not enough: the late item must also be the next shown row, which proves
    // that the expansion went on after the reply.
    EXPECT_EQ(next(view, TVGN_NEXTVISIBLE, lazy), next(view, TVGN_CHILD, lazy));
}

TEST_F(TreeViewTest, RefusedExpansionHoldsForTheMouseAndTheKeys)
{
    // Each way of expanding by hand is run against a fresh tree, first refused and then allowed,
    // with its name printed if it fails.
    struct Case {
        const char *how;
        std::function<void(HWND, HTREEITEM)> act;
    } cases[] = {
        {"button click", [&](HWND view, HTREEITEM item) { click_at(view, on_button(view, item)); }},
        {"double click", [&](HWND view, HTREEITEM item) {
             POINT at = on_label(view, item);
             input(view, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(at.x, at.y));
         }},
        {"plus key", [&](HWND view, HTREEITEM) { press(view, VK_ADD); }},
        {"right key", [&](HWND view, HTREEITEM) { press(view, VK_RIGHT); }},
    };
    for (const Case &one : cases) {
        HWND view = tree();
        Sample s = fill(view);
        // The two key cases act on the selected item, so Disks must be selected and the tree
        // focused before they run.
        select(view, s.disks);
        SetFocus(view);
        answer(TVN_ITEMEXPANDINGA, [](NMHDR *) { return TRUE; });
        // Drops what filling, selecting and focusing have logged, along with anything from the
        // previous round's tree.
        forget_told();
        one.act(view, s.disks);
        EXPECT_FALSE(expanded(view, s.disks)) << one.how;
        EXPECT_EQ(told({TVN_ITEMEXPANDINGA, TVN_ITEMEXPANDEDA}),
                  (std::vector<Told>{{TVN_ITEMEXPANDINGA, TVE_EXPAND, nullptr, s.disks}}))
            << one.how;

        // The same gesture now succeeds, which shows that the refusal kept the item closed and not
        // a click or key that missed.
        answer(TVN_ITEMEXPANDINGA, [](NMHDR *) { return FALSE; });
        one.act(view, s.disks);
        EXPECT_TRUE(expanded(view, s.disks)) << one.how;
        DestroyWindow(view);
    }
}

TEST_F(TreeViewTest, LeftAndMinusCollapseAndTheSelectionLeavesHiddenItems)
{
    HWND view = tree();
    Sample s = fill(view);
    select(view, s.volumes); // shows it: its parents are expanded for it
    EXPECT_TRUE(expanded(view, s.disks));
    EXPECT_TRUE(expanded(view, s.d));
    SetFocus(view);
    press(view, VK_LEFT); // Volumes has no children: Left goes to the parent
    EXPECT_EQ(next(view, TVGN_CARET), s.d);
    // D: is expanded this time, so Left closes it and keeps the selection there instead of moving
    // to the parent.
    press(view, VK_LEFT);
    EXPECT_FALSE(expanded(view, s.d));
    select(view, s.c);
    forget_told();
    // The caret sits on C:, which this hides, so it moves to Disks. The order matters: the parent
    // is asked about the collapse, then the selection moves, and the collapse is reported last.
    expand(view, s.disks, TVE_COLLAPSE);
    EXPECT_EQ(next(view, TVGN_CARET), s.disks);
    EXPECT_EQ(told({TVN_ITEMEXPANDINGA, TVN_SELCHANGINGA, TVN_SELCHANGEDA, TVN_ITEMEXPANDEDA}),
              (std::vector<Told>{{TVN_ITEMEXPANDINGA, TVE_COLLAPSE, nullptr, s.disks},
                                 {TVN_SELCHANGINGA, TVC_UNKNOWN, s.c, s.disks},
                                 {TVN_SELCHANGEDA, TVC_UNKNOWN, s.c, s.disks},
                                 {TVN_ITEMEXPANDEDA, TVE_COLLAPSE, nullptr, s.disks}}));
    // The caret has moved to Disks, so the plus and minus keys now act on it without a new
    // selection.
    press(view, VK_ADD);
    EXPECT_TRUE(expanded(view, s.disks));
    press(view, VK_SUBTRACT);
    EXPECT_FALSE(expanded(view, s.disks));
}

TEST_F(TreeViewTest, SelectionChangeCanBeRefusedAndTellsWhoMadeIt)
{
    HWND view = tree();
    Sample s = fill(view);
    EXPECT_TRUE(select(view, s.disks));
    answer(TVN_SELCHANGINGA, [](NMHDR *) { return TRUE; });
    forget_told();
    // Refused, so the call returns false, the caret stays, and no TVN_SELCHANGEDA follows the
    // question.
    EXPECT_FALSE(select(view, s.network));
    EXPECT_EQ(next(view, TVGN_CARET), s.disks);
    EXPECT_EQ(told(), (std::vector<Told>{{TVN_SELCHANGINGA, TVC_UNKNOWN, s.disks, s.network}}));

    answer(TVN_SELCHANGINGA, [](NMHDR *) { return FALSE; });
    forget_told();
    SetFocus(view);
    press(view, VK_DOWN); // Disks is collapsed: the next shown item is Network
    click_at(view, on_label(view, s.disks));
    // The filter leaves out the focus and key notifications. Each change carries its cause,
    // keyboard or mouse, and NM_CLICK comes ahead of the change that the click makes.
    EXPECT_EQ(told({TVN_SELCHANGINGA, TVN_SELCHANGEDA, NM_CLICK}),
              (std::vector<Told>{{TVN_SELCHANGINGA, TVC_BYKEYBOARD, s.disks, s.network},
                                 {TVN_SELCHANGEDA, TVC_BYKEYBOARD, s.disks, s.network},
                                 {NM_CLICK},
                                 {TVN_SELCHANGINGA, TVC_BYMOUSE, s.network, s.disks},
                                 {TVN_SELCHANGEDA, TVC_BYMOUSE, s.network, s.disks}}));
}

TEST_F(TreeViewTest, ParentThatHandlesTheClickKeepsTheSelection)
{
    HWND view = tree();
    Sample s = fill(view);
    select(view, s.disks);
    HTREEITEM seen_in_click = nullptr;
    answer(NM_CLICK, [&](NMHDR *) {
        // Reads the caret while the click is being reported, when the old selection must still
        // stand; the nonzero reply then stops the tree from moving it.
        seen_in_click = next(view, TVGN_CARET);
        return TRUE;
    });
    click_at(view, on_label(view, s.network));
    EXPECT_EQ(seen_in_click, s.disks);
    EXPECT_EQ(next(view, TVGN_CARET), s.disks);
}

TEST_F(TreeViewTest, KeysWalkTheShownItemsAndEachIsToldFirst)
{
    HWND view = tree();
    Sample s = fill(view);
    expand(view, s.disks, TVE_EXPAND);
    SetFocus(view);
    // The first Down has no selection to start from and takes Disks. Up from Network reaches D:,
    // since Volumes is hidden. The first Right expands D: and stays there, the second steps in to
    // Volumes, and Back returns to the parent.
    struct Step {
        WPARAM key;
        HTREEITEM expected;
    } steps[] = {{VK_DOWN, s.disks}, {VK_DOWN, s.c},     {VK_END, s.network}, {VK_UP, s.d},
                 {VK_RIGHT, s.d},    {VK_RIGHT, s.volumes}, {VK_BACK, s.d},   {VK_HOME, s.disks}};
    for (const Step &step : steps) {
        // Cleared for each key, so the front of the log is the first thing this key caused:
        // TVN_KEYDOWN, ahead of any selection or expansion notice.
        forget_told();
        press(view, step.key);
        EXPECT_EQ(next(view, TVGN_CARET), step.expected) << "key " << step.key;
        ASSERT_FALSE(told().empty());
        EXPECT_EQ(told().front(), (Told{TVN_KEYDOWN, static_cast<UINT>(step.key)}));
    }
    EXPECT_TRUE(expanded(view, s.d)); // the first Right expanded it
    // Typed letters find items by their first character regardless of case. Volumes can be reached
    // because D: was left expanded by the steps above.
    type(view, "n");
    EXPECT_EQ(next(view, TVGN_CARET), s.network);
    type(view, "V");
    EXPECT_EQ(next(view, TVGN_CARET), s.volumes);
}

TEST_F(TreeViewTest, CallbackFieldsAreAskedForAndKeptWhenTheParentSaysSo)
{
    HWND view = tree();
    TVINSERTSTRUCTA insert{};
    insert.hParent = TVI_ROOT;
    insert.hInsertAfter = TVI_LAST;
    insert.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_CHILDREN | TVIF_PARAM;
    // Text, image and child count hold markers that make the tree ask the parent each time it
    // needs them; the param is a real value and is passed along with each question.
    insert.item.pszText = LPSTR_TEXTCALLBACKA;
    insert.item.iImage = I_IMAGECALLBACK;
    insert.item.cChildren = I_CHILDRENCALLBACK;
    insert.item.lParam = 17;
    auto item = reinterpret_cast<HTREEITEM>(SendMessageA(view, TVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&insert)));
    int asked = 0;
    bool keep = false;
    answer(TVN_GETDISPINFOA, [&](NMHDR *header) {
        auto *info = reinterpret_cast<NMTVDISPINFOA *>(header);
        ++asked;
        EXPECT_EQ(info->item.hItem, item);
        EXPECT_EQ(info->item.lParam, 17);
        // The mask says what is wanted this time, and just those fields are filled in. The text
        // goes into the buffer the tree supplies, within the size it states.
        if (info->item.mask & TVIF_TEXT)
            std::strncpy(info->item.pszText, "asked", static_cast<std::size_t>(info->item.cchTextMax));
        if (info->item.mask & TVIF_IMAGE)
            info->item.iImage = 5;
        if (info->item.mask & TVIF_CHILDREN)
            info->item.cChildren = 0;
        // Adding this flag to the mask tells the tree to store the answer in the item and stop
        // asking for that field.
        if (keep)
            info->item.mask |= TVIF_DI_SETITEM;
        return 0;
    });
    EXPECT_EQ(text(view, item), "asked");
    EXPECT_EQ(asked, 1);
    TVITEMA image{};
    image.mask = TVIF_IMAGE;
    image.hItem = item;
    SendMessageA(view, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&image));
    EXPECT_EQ(image.iImage, 5);
    // The parent says the item has no children: it cannot be expanded, and nothing is asked.
    EXPECT_FALSE(expand(view, item, TVE_EXPAND));
    EXPECT_TRUE(told({TVN_ITEMEXPANDINGA}).empty());

    keep = true;
    asked = 0;
    text(view, item);
    text(view, item);
    // The first read asks and stores the text, and the second is served from the item: one
    // question for two reads. With keep still false there would have been two.
    EXPECT_EQ(asked, 1);
}

TEST_F(TreeViewTest, DeletingTellsOfEveryItemChildrenFirstAndMovesTheSelection)
{
    HWND view = tree();
    Sample s = fill(view);
    // Selecting D: also opens Disks, and the notices from both are cleared before the deletion is
    // measured.
    select(view, s.d);
    forget_told();
    EXPECT_TRUE(SendMessageA(view, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(s.d)));
    // The selection leaves D: for its sibling C: before anything is removed, so the caret does not
    // point at a deleted item. Volumes is then reported before D:, its parent.
    EXPECT_EQ(told(), (std::vector<Told>{{TVN_SELCHANGINGA, TVC_UNKNOWN, s.d, s.c},
                                         {TVN_SELCHANGEDA, TVC_UNKNOWN, s.d, s.c},
                                         {TVN_DELETEITEMA, 0, s.volumes, nullptr},
                                         {TVN_DELETEITEMA, 0, s.d, nullptr}}));
    // Five items less D: and Volumes.
    EXPECT_EQ(SendMessageA(view, TVM_GETCOUNT, 0, 0), 3);

    std::vector<LPARAM> freed;
    answer(TVN_DELETEITEMA, [&](NMHDR *header) {
        // The param still comes with the notice, which is where a parent would release whatever it
        // had attached to the item.
        freed.push_back(reinterpret_cast<NMTREEVIEWA *>(header)->itemOld.lParam);
        return 0;
    });
    DestroyWindow(view);
    // Destroying the window reports the remaining items too: C: (2) before its parent Disks (1),
    // then Network (5).
    EXPECT_EQ(freed, (std::vector<LPARAM>{2, 1, 5}));
}

TEST_F(TreeViewTest, StaleAndForeignHandlesAreRefused)
{
    HWND view = tree();
    // Both trees share one parent and one id, so the id check in the hook holds for notifications
    // from either.
    HWND other = tree();
    Sample s = fill(view);
    HTREEITEM foreign = insert(other, TVI_ROOT, "elsewhere");
    HTREEITEM deleted = insert(view, TVI_ROOT, "gone");
    SendMessageA(view, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(deleted));
    auto made_up = reinterpret_cast<HTREEITEM>(static_cast<ULONG_PTR>(0xDEADBEEF));
    // Three kinds of bad handle: a live item of another tree, an item deleted from this one, and a
    // value that was not returned by any insert. Each request must fail for all of them and leave
    // the tree as it was.
    for (HTREEITEM bad : {foreign, deleted, made_up}) {
        auto as_lparam = reinterpret_cast<LPARAM>(bad);
        TVITEMA item{};
        item.mask = TVIF_TEXT | TVIF_PARAM;
        item.hItem = bad;
        EXPECT_FALSE(SendMessageA(view, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&item)));
        EXPECT_FALSE(SendMessageA(view, TVM_SETITEMA, 0, reinterpret_cast<LPARAM>(&item)));
        EXPECT_FALSE(SendMessageA(view, TVM_DELETEITEM, 0, as_lparam));
        EXPECT_FALSE(SendMessageA(view, TVM_EXPAND, TVE_EXPAND, as_lparam));
        EXPECT_FALSE(SendMessageA(view, TVM_ENSUREVISIBLE, 0, as_lparam));
        EXPECT_FALSE(SendMessageA(view, TVM_SORTCHILDREN, 0, as_lparam));
        EXPECT_EQ(SendMessageA(view, TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(bad), 0xFFFF), 0);
        for (UINT relation : {TVGN_CARET, TVGN_DROPHILITE, TVGN_FIRSTVISIBLE})
            EXPECT_FALSE(SendMessageA(view, TVM_SELECTITEM, relation, as_lparam));
        for (UINT relation : {TVGN_NEXT, TVGN_PREVIOUS, TVGN_PARENT, TVGN_CHILD, TVGN_NEXTVISIBLE, TVGN_PREVIOUSVISIBLE})
            EXPECT_EQ(next(view, relation, bad), nullptr);
        EXPECT_EQ(insert(view, bad, "orphan"), nullptr);
        RECT rect{};
        // The bad handle travels inside the rectangle, as a good one would.
        std::memcpy(&rect, &bad, sizeof bad);
        EXPECT_FALSE(SendMessageA(view, TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&rect)));
    }
    // Still the five sample items: "gone" had been deleted before the loop, no orphan was added,
    // and no refused deletion removed anything.
    EXPECT_EQ(SendMessageA(view, TVM_GETCOUNT, 0, 0), 5);
    EXPECT_EQ(text(other, foreign), "elsewhere");
    EXPECT_EQ(next(view, TVGN_ROOT), s.disks);
    // Bad handles are turned away before the parent is asked, so it does not hear of an item that
    // is not in the tree.
    EXPECT_TRUE(told({TVN_SELCHANGINGA, TVN_ITEMEXPANDINGA}).empty());
}

TEST_F(TreeViewTest, ItemDeletedWhileItsExpansionIsAskedIsNotExpanded)
{
    HWND view = tree();
    Sample s = fill(view);
    answer(TVN_ITEMEXPANDINGA, [&](NMHDR *header) {
        // The reply removes the very item being asked about and then permits the expansion. The
        // tree has to look at the handle again after the reply, since the item it started with is
        // gone.
        SendMessageA(view, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(reinterpret_cast<NMTREEVIEWA *>(header)->itemNew.hItem));
        return FALSE;
    });
    EXPECT_FALSE(expand(view, s.disks, TVE_EXPAND));
    EXPECT_TRUE(told({TVN_ITEMEXPANDEDA}).empty());
    // Disks took its whole branch with it, so Network is now the first root.
    EXPECT_EQ(next(view, TVGN_ROOT), s.network);
}

TEST_F(TreeViewTest, HitTestNamesThePartUnderThePoint)
{
    HWND view = tree();
    Sample s = fill(view);
    expand(view, s.disks, TVE_EXPAND);
    RECT label = item_rect(view, s.c);
    int indent = static_cast<int>(SendMessageA(view, TVM_GETINDENT, 0, 0));
    int middle = (label.top + label.bottom) / 2;
    EXPECT_EQ(label.top, 16); // C: is the second row
    EXPECT_EQ(label.left, 2 * indent); // a child of a root, with a column for the roots' buttons
    // Rows are 16 pixels high, so y = 8 is the middle of Disks. Four rows are shown and end at y =
    // 64, which puts y = 83 below the items but inside the control. The control is 200 wide, so x
    // = 200 is the first column past its right edge, and a point outside on two sides gets both
    // flags.
    struct Case {
        POINT point;
        UINT flags;
        HTREEITEM item;
    } cases[] = {
        {{2, middle}, TVHT_ONITEMINDENT, s.c},
        {{indent + 2, middle}, TVHT_ONITEMINDENT, s.c}, // the button column, but C: has no children
        {{indent / 2, 8}, TVHT_ONITEMBUTTON, s.disks},
        {{label.left + 1, middle}, TVHT_ONITEMLABEL, s.c},
        {{label.right + 1, middle}, TVHT_ONITEMRIGHT, s.c},
        {{5, 5 * 16 + 3}, TVHT_NOWHERE, nullptr},
        {{5, -1}, TVHT_ABOVE, nullptr},
        {{-3, rows * 16}, TVHT_TOLEFT | TVHT_BELOW, nullptr},
        {{200, 3}, TVHT_TORIGHT, nullptr},
    };
    for (const Case &one : cases) {
        // The flags and the item start empty, so what is compared afterwards was written by the
        // tree. The return value must repeat the item.
        TVHITTESTINFO info{one.point, 0, nullptr};
        auto found = reinterpret_cast<HTREEITEM>(SendMessageA(view, TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&info)));
        EXPECT_EQ(info.flags, one.flags) << one.point.x << "," << one.point.y;
        EXPECT_EQ(info.hItem, one.item) << one.point.x << "," << one.point.y;
        EXPECT_EQ(found, one.item);
    }
    // With label_only false the rectangle spans the full width of the row, from 0 to 200, instead
    // of the text alone.
    RECT whole = item_rect(view, s.c, false);
    EXPECT_EQ(whole.left, 0);
    EXPECT_EQ(whole.right, 200);
    // An item inside a collapsed parent has no rectangle.
    RECT hidden{};
    std::memcpy(&hidden, &s.volumes, sizeof s.volumes);
    EXPECT_FALSE(SendMessageA(view, TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&hidden)));
}

TEST_F(TreeViewTest, ImageListMakesRoomForTheImageBeforeEachLabel)
{
    HWND view = tree();
    Sample s = fill(view);
    int indent = static_cast<int>(SendMessageA(view, TVM_GETINDENT, 0, 0));
    EXPECT_EQ(item_rect(view, s.disks).left, indent);
    HIMAGELIST images = ImageList_Create(20, 20, ILC_COLOR32, 2, 2);
    ASSERT_NE(images, nullptr);
    EXPECT_EQ(SendMessageA(view, TVM_SETIMAGELIST, TVSIL_NORMAL, reinterpret_cast<LPARAM>(images)), 0);
    EXPECT_EQ(SendMessageA(view, TVM_GETIMAGELIST, TVSIL_NORMAL, 0), reinterpret_cast<LRESULT>(images));
    RECT label = item_rect(view, s.disks);
    // The label moves right by the 20 pixel image and a gap of 3.
    EXPECT_EQ(label.left, indent + 20 + 3);
    // Five pixels past the indent lies within the image, which begins where the label began
    // before.
    TVHITTESTINFO info{{indent + 5, 8}, 0, nullptr};
    SendMessageA(view, TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&info));
    EXPECT_EQ(info.flags, static_cast<UINT>(TVHT_ONITEMICON));
    EXPECT_EQ(info.hItem, s.disks);
    // Setting a list returns the previous one: null the first time, and here the list being taken
    // away. The label then goes back to one indent.
    EXPECT_EQ(SendMessageA(view, TVM_SETIMAGELIST, TVSIL_NORMAL, 0), reinterpret_cast<LRESULT>(images));
    EXPECT_EQ(item_rect(view, s.disks).left, indent);
    // The tree has let go of the list by now, so the test destroys what it created without leaving
    // the tree a dead handle.
    ImageList_Destroy(images);
}

TEST_F(TreeViewTest, EnsureVisibleExpandsTheParentsAndScrollsTheItemIn)
{
    HWND view = tree();
    HTREEITEM folder = insert(view, TVI_ROOT, "folder");
    std::vector<HTREEITEM> files;
    for (int i = 0; i < 30; ++i)
        files.push_back(insert(view, folder, ("file " + std::to_string(i)).c_str()));
    // False means that a parent had to be expanded to show the item, not that the call failed.
    EXPECT_FALSE(SendMessageA(view, TVM_ENSUREVISIBLE, 0, reinterpret_cast<LPARAM>(files[20]))); // it expanded
    EXPECT_TRUE(expanded(view, folder));
    // The view scrolls just far enough to put the item on the last row: 20 - 10 + 1 = 11, so files
    // 11 to 20 are shown and file 20 starts at y = 9 * 16 = 144.
    EXPECT_EQ(next(view, TVGN_FIRSTVISIBLE), files[20 - rows + 1]);
    EXPECT_EQ(item_rect(view, files[20]).top, (rows - 1) * 16);
    EXPECT_TRUE(SendMessageA(view, TVM_ENSUREVISIBLE, 0, reinterpret_cast<LPARAM>(folder))); // it only scrolled
    EXPECT_EQ(next(view, TVGN_FIRSTVISIBLE), folder);
    // This is how many rows fit, 160 / 16 = 10, and not how many items there are.
    EXPECT_EQ(SendMessageA(view, TVM_GETVISIBLECOUNT, 0, 0), rows);
    // Collapsing leaves too few rows to scroll: the first row goes back to the top.
    SendMessageA(view, TVM_SELECTITEM, TVGN_FIRSTVISIBLE, reinterpret_cast<LPARAM>(files[25]));
    // One row remains, so a scroll position kept from the long list would leave the view blank.
    expand(view, folder, TVE_COLLAPSE);
    EXPECT_EQ(next(view, TVGN_FIRSTVISIBLE), folder);
}

TEST_F(TreeViewTest, FocusAndMouseButtonsAreToldAsCommonNotifications)
{
    HWND view = tree();
    Sample s = fill(view);
    // A second control gives the focus somewhere to go, so that the tree can report losing it.
    HWND elsewhere = control("Button", BS_PUSHBUTTON, 3);
    forget_told();
    SetFocus(view);
    POINT at = on_label(view, s.network);
    input(view, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(at.x, at.y));
    input(view, WM_RBUTTONUP, 0, MAKELPARAM(at.x, at.y));
    answer(NM_DBLCLK, [](NMHDR *) { return TRUE; }); // handled: Disks stays collapsed
    at = on_label(view, s.disks);
    // A double click on the label would normally expand Disks; the nonzero reply to NM_DBLCLK is
    // what holds it closed.
    input(view, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(at.x, at.y));
    SetFocus(elsewhere);
    // The whole log is compared, so this also shows that neither mouse button raised a question
    // about selection or expansion.
    EXPECT_EQ(told(), (std::vector<Told>{{NM_SETFOCUS}, {NM_RCLICK}, {NM_DBLCLK}, {NM_KILLFOCUS}}));
    EXPECT_FALSE(expanded(view, s.disks));
    EXPECT_EQ(next(view, TVGN_CARET), nullptr); // a right click selects nothing
}

} // namespace
} // namespace user32_test
