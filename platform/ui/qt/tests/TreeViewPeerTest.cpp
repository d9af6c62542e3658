// The tree view's peer under Qt: clicks and keys on it reach the control's procedure first and
// the control alone decides, and the rows are drawn where the control lays them out.
#include "BackedWindowFixture.h"

#include <commctrl.h>

#include <QImage>
#include <QTest>

#include <cstring>

namespace ui_qt_test {
namespace {

// Drives a tree control through its Qt peer and checks that the control, not the widget, decides
// what is selected, expanded and drawn. SetUp puts the tree on a visible popup, sets a recording
// procedure in front of the control's own, fills in three items and then collects the notification
// codes the parent is sent. A test sends input through QTest or a TVM_ message, pumps, and reads
// the outcome from the control's answers, the recorded messages or a grab of the peer. Label
// rectangles asked of the control give the places to click and the pixels to sample.
constexpr int tree_id = 70;

// Set while a test swallows the tree's mouse buttons in front of its procedure.
bool swallow_buttons = false;
// The control's own procedure, saved when SetUp replaces it. It is a global because a window
// procedure gets no pointer to the fixture.
WNDPROC tree_procedure = nullptr;

// Records a message before deciding its fate, so heard_of also finds the clicks that are
// swallowed. The rest goes on through CallWindowProcA, since what SetWindowLongPtrA hands back may
// be a handle and not a plain function address.
LRESULT CALLBACK swallowing(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    BackedWindowTest::heard().push_back({window, message, wParam, lParam});
    if (swallow_buttons && (message == WM_LBUTTONDOWN || message == WM_LBUTTONUP))
        return 0;
    return CallWindowProcA(tree_procedure, window, message, wParam, lParam);
}

class TreeViewPeer : public BackedWindowTest {
protected:
    void SetUp() override
    {
        BackedWindowTest::SetUp();
        parent_ = top(WS_POPUP | WS_VISIBLE, {50, 50, 350, 300});
        tree_ = CreateWindowExA(0, WC_TREEVIEWA, "", WS_CHILD | WS_VISIBLE | TVS_HASBUTTONS | TVS_LINESATROOT, 10, 10,
                                200, 160, parent_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(tree_id)), nullptr,
                                nullptr);
        // Replaced before the first insert, so the recording covers the items' messages too. The
        // flag below outlives a test and is reset for the next one.
        tree_procedure = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrA(tree_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(swallowing)));
        swallow_buttons = false;
        disks_ = insert(TVI_ROOT, "Disks");
        insert(disks_, "C:");
        network_ = insert(TVI_ROOT, "Network");
        refuse_expansion_ = false;
        // Set only after the inserts, so told_ starts without anything they notified.
        reaction() = [this](HWND window, UINT message, WPARAM, LPARAM lParam) -> std::optional<LRESULT> {
            if (window != parent_ || message != WM_NOTIFY)
                return std::nullopt;
            UINT code = reinterpret_cast<NMHDR *>(lParam)->code;
            told_.push_back(code);
            // TRUE in answer to TVN_ITEMEXPANDINGA forbids the expansion or collapse; FALSE lets
            // it go on.
            return code == TVN_ITEMEXPANDINGA && refuse_expansion_ ? TRUE : FALSE;
        };
        pump();
    }

    HTREEITEM insert(HTREEITEM parent, const char *text)
    {
        TVINSERTSTRUCTA insert{};
        insert.hParent = parent;
        insert.hInsertAfter = TVI_LAST;
        insert.item.mask = TVIF_TEXT;
        insert.item.pszText = const_cast<LPSTR>(text);
        return reinterpret_cast<HTREEITEM>(SendMessageA(tree_, TVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&insert)));
    }

    // The rectangle of the item's text alone, in the tree's client coordinates; the message fails
    // for an item under a collapsed parent.
    QRect label_of(HTREEITEM item)
    {
        RECT rect{};
        // TVM_GETITEMRECT reads the item's handle from the start of the very RECT it then fills;
        // in a 64-bit build the handle covers left and top.
        std::memcpy(&rect, &item, sizeof item);
        EXPECT_TRUE(SendMessageA(tree_, TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&rect)));
        // A RECT's right and bottom lie just outside it, while QRect::right() is the last column
        // inside: left 10 and right 50 give width 40 and a QRect::right() of 49.
        return QRect(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
    }

    HTREEITEM caret() const
    {
        return reinterpret_cast<HTREEITEM>(SendMessageA(tree_, TVM_GETNEXTITEM, TVGN_CARET, 0));
    }

    bool expanded(HTREEITEM item) const
    {
        return SendMessageA(tree_, TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(item), TVIS_EXPANDED) != 0;
    }

    HWND parent_ = nullptr;
    HWND tree_ = nullptr;
    HTREEITEM disks_ = nullptr;
    HTREEITEM network_ = nullptr;
    bool refuse_expansion_ = false;
    std::vector<UINT> told_;
};

TEST_F(TreeViewPeer, ClickReachesTheControlsProcedureWhichAloneSelects)
{
    QPoint on_network = label_of(network_).center();
    // With both button messages swallowed, a selection could only come from the peer acting by
    // itself.
    swallow_buttons = true;
    QTest::mouseClick(&peer(tree_), Qt::LeftButton, {}, on_network);
    pump();
    EXPECT_EQ(heard_of(tree_, {WM_LBUTTONDOWN, WM_LBUTTONUP}).size(), 2u);
    EXPECT_EQ(caret(), nullptr); // swallowed before the control: nothing chose

    swallow_buttons = false;
    // Drops the earlier codes, so the order compared below is that of the second click.
    told_.clear();
    QTest::mouseClick(&peer(tree_), Qt::LeftButton, {}, on_network);
    pump();
    EXPECT_EQ(caret(), network_);
    auto clicked = std::find(told_.begin(), told_.end(), NM_CLICK);
    auto changed = std::find(told_.begin(), told_.end(), TVN_SELCHANGEDA);
    ASSERT_NE(clicked, told_.end());
    ASSERT_NE(changed, told_.end());
    EXPECT_LT(clicked, changed);
}

TEST_F(TreeViewPeer, ButtonClickAndKeysExpandOnlyAsTheParentAllows)
{
    QRect disks = label_of(disks_);
    int indent = static_cast<int>(SendMessageA(tree_, TVM_GETINDENT, 0, 0));
    // The button sits in the indent column just before the label, so half an indent left of the
    // text hits it: 9 pixels for an indent of 19.
    QPoint on_button(disks.left() - indent / 2, disks.center().y());
    refuse_expansion_ = true;
    QTest::mouseClick(&peer(tree_), Qt::LeftButton, {}, on_button);
    pump();
    EXPECT_FALSE(expanded(disks_));
    EXPECT_EQ(std::count(told_.begin(), told_.end(), TVN_ITEMEXPANDINGA), 1);

    refuse_expansion_ = false;
    QTest::mouseClick(&peer(tree_), Qt::LeftButton, {}, on_button);
    pump();
    EXPECT_TRUE(expanded(disks_));

    // Keys act on the caret item, so Disks must hold it before they are sent.
    SendMessageA(tree_, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(disks_));
    SetFocus(tree_);
    pump();
    QTest::keyClick(&peer(tree_), Qt::Key_Minus, Qt::KeypadModifier);
    pump();
    EXPECT_FALSE(expanded(disks_));
    // Right would open the collapsed Disks; the parent's refusal must hold for keys as it does for
    // the button.
    refuse_expansion_ = true;
    QTest::keyClick(&peer(tree_), Qt::Key_Right);
    pump();
    EXPECT_FALSE(expanded(disks_));
    // With Disks still closed the next visible row is Network; had it opened, Down would stop at
    // C: instead.
    QTest::keyClick(&peer(tree_), Qt::Key_Down);
    pump();
    EXPECT_EQ(caret(), network_);
}

TEST_F(TreeViewPeer, TheSelectedRowIsHighlightedWhereTheControlPutsIt)
{
    // The tree lacks TVS_SHOWSELALWAYS, so its selection shows only while it has the focus.
    SetFocus(tree_);
    SendMessageA(tree_, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(network_));
    pump();
    QImage shown = peer(tree_).grab().toImage().convertToFormat(QImage::Format_RGB32);
    QRgb highlight = peer(tree_).palette().color(QPalette::Highlight).rgb();
    QRect selected = label_of(network_);
    QRect other = label_of(disks_);
    // One pixel in from the label's corner is background and not a letter's stroke.
    EXPECT_EQ(shown.pixel(selected.left() + 1, selected.top() + 1), highlight);
    EXPECT_NE(shown.pixel(other.left() + 1, other.top() + 1), highlight);
}

TEST_F(TreeViewPeer, LinesJoinSiblingsOnlyWithTvsHasLines)
{
    // C: has a row, and so a rectangle to measure, only while Disks is open.
    SendMessageA(tree_, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(disks_));
    int indent = static_cast<int>(SendMessageA(tree_, TVM_GETINDENT, 0, 0));
    QRect c_drive = label_of(reinterpret_cast<HTREEITEM>(SendMessageA(tree_, TVM_GETNEXTITEM, TVGN_CHILD,
                                                                      reinterpret_cast<LPARAM>(disks_))));
    // Between Disks and Network, in the roots' column, beside the child row that lies between them.
    auto marks_in_root_column = [&] {
        pump();
        QImage shown = peer(tree_).grab().toImage().convertToFormat(QImage::Format_RGB32);
        QRgb base = peer(tree_).palette().color(QPalette::Base).rgb();
        int marked = 0;
        // Counts pixels unlike the background in a strip three wide around the column's middle, x
        // 8 to 10 for an indent of 19, over the height of the child's row.
        for (int y = c_drive.top(); y <= c_drive.bottom(); ++y)
            for (int x = indent / 2 - 1; x <= indent / 2 + 1; ++x)
                marked += shown.pixel(x, y) != base;
        return marked;
    };
    EXPECT_EQ(marks_in_root_column(), 0);
    SetWindowLongPtrA(tree_, GWL_STYLE, GetWindowLongPtrA(tree_, GWL_STYLE) | TVS_HASLINES);
    SendMessageA(tree_, TVM_SETINDENT, static_cast<WPARAM>(indent), 0); // a change the peer is told of
    EXPECT_GT(marks_in_root_column(), 2);
}

// An image list of one image, all of `colour`.
HIMAGELIST solid_images(int side, COLORREF colour)
{
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = side;
    // A negative height makes the rows run from the top down.
    info.bmiHeader.biHeight = -side;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    DWORD *bits = nullptr;
    HBITMAP picture = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, reinterpret_cast<void **>(&bits), nullptr, 0);
    // A COLORREF keeps red in its low byte and a 32-bit DIB keeps blue there, so the channels are
    // swapped: RGB(0, 0, 255) is 0xFF0000 and is stored as 0x0000FF.
    std::fill(bits, bits + side * side, static_cast<DWORD>(GetRValue(colour) << 16 | GetGValue(colour) << 8 | GetBValue(colour)));
    HIMAGELIST list = ImageList_Create(side, side, ILC_COLOR32, 1, 1);
    // The list copies the picture, so the bitmap can be deleted at once. The caller owns the list
    // and must destroy it.
    ImageList_Add(list, picture, nullptr);
    DeleteObject(picture);
    return list;
}

TEST_F(TreeViewPeer, ItemImagesAreDrawnFromTheImageListBeforeTheirLabels)
{
    HIMAGELIST images = solid_images(16, RGB(0, 0, 255));
    SendMessageA(tree_, TVM_SETIMAGELIST, TVSIL_NORMAL, reinterpret_cast<LPARAM>(images));
    pump();
    QRect label = label_of(network_);
    QImage shown = peer(tree_).grab().toImage().convertToFormat(QImage::Format_RGB32);
    // Eleven pixels left of the text falls well inside a 16-pixel image that ends just before the
    // label.
    EXPECT_EQ(shown.pixel(label.left() - 3 - 8, label.center().y()), qRgb(0, 0, 255));
    EXPECT_NE(shown.pixel(label.left() + 1, label.center().y()), qRgb(0, 0, 255));
    // Taken from the control before it is destroyed, so that no later paint uses a dead handle; a
    // tree view does not destroy this list itself.
    SendMessageA(tree_, TVM_SETIMAGELIST, TVSIL_NORMAL, 0);
    ImageList_Destroy(images);
}

} // namespace
} // namespace ui_qt_test
