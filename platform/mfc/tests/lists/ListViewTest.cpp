// List views: a frame whose pane is a list control, its notifications answered by the view
// itself before the frame, and the list kit as such a view.
#include "ListFixture.h"

#include "win32/user32/Backing.h"

#include <afxlistkit.h>

#include <QTest>
#include <QTreeView>

#include <string>
#include <vector>

namespace {

using list_test::ListTest;

std::vector<std::string> heard;

// A plain list view that answers its own clicks; the frame hears what the view leaves alone.
class CDrivesView : public CListView {
    DECLARE_DYNCREATE(CDrivesView)
public:
    BOOL PreCreateWindow(CREATESTRUCT &cs) override
    {
        cs.style |= LVS_REPORT | LVS_SHOWSELALWAYS;
        return CListView::PreCreateWindow(cs);
    }

protected:
    afx_msg void OnClick(NMHDR *pNMHDR, LRESULT *)
    {
        heard.push_back("view click " + std::to_string(reinterpret_cast<NMITEMACTIVATE *>(pNMHDR)->iItem));
    }
    DECLARE_MESSAGE_MAP()
};

IMPLEMENT_DYNCREATE(CDrivesView, CListView)
BEGIN_MESSAGE_MAP(CDrivesView, CListView)
ON_NOTIFY_REFLECT(NM_CLICK, OnClick)
END_MESSAGE_MAP()

class CListFrame : public CFrameWnd {
protected:
    afx_msg void OnPaneClick(NMHDR *, LRESULT *) { heard.push_back("frame click"); }
    afx_msg void OnPaneChanged(NMHDR *pNMHDR, LRESULT *)
    {
        auto *change = reinterpret_cast<NMLISTVIEW *>(pNMHDR);
        if (change->uNewState & LVIS_SELECTED)
            heard.push_back("frame selected " + std::to_string(change->iItem));
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CListFrame, CFrameWnd)
ON_NOTIFY(NM_CLICK, AFX_IDW_PANE_FIRST, OnPaneClick)
ON_NOTIFY(LVN_ITEMCHANGED, AFX_IDW_PANE_FIRST, OnPaneChanged)
END_MESSAGE_MAP()

// A frame made with a view of the class given; the frame deletes itself, and its view with it.
class ListViewTest : public ListTest {
protected:
    template <typename View> View &make_frame(CRuntimeClass *viewClass)
    {
        heard.clear();
        CCreateContext context;
        context.m_pNewViewClass = viewClass;
        frame = new CListFrame;
        EXPECT_TRUE(frame->Create(nullptr, "Drives", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 480, 300), nullptr,
                                  nullptr, 0, &context));
        frame->RecalcLayout();
        auto *view = dynamic_cast<View *>(CWnd::FromHandlePermanent(::GetDlgItem(frame->m_hWnd, AFX_IDW_PANE_FIRST)));
        EXPECT_NE(view, nullptr);
        pump();
        return *view;
    }
    void TearDown() override
    {
        if (frame)
            frame->DestroyWindow();
        ListTest::TearDown();
    }

    // A click on a row through the model's input entry, as the backing hands it a person's mouse.
    void click_row(CListCtrl &list, int item)
    {
        CRect row;
        list.GetItemRect(item, &row, LVIR_LABEL);
        LPARAM at = MAKELPARAM(row.left + 5, row.CenterPoint().y);
        ASSERT_TRUE(win32::ui::deliver_input(list.GetSafeHwnd(), WM_LBUTTONDOWN, MK_LBUTTON, at));
        ASSERT_TRUE(win32::ui::deliver_input(list.GetSafeHwnd(), WM_LBUTTONUP, 0, at));
        pump();
    }

    CListFrame *frame = nullptr;
};

TEST_F(ListViewTest, TheViewsListControlIsTheViewsOwnWindow)
{
    auto &view = make_frame<CDrivesView>(RUNTIME_CLASS(CDrivesView));
    CListCtrl &list = view.GetListCtrl();
    EXPECT_EQ(list.GetSafeHwnd(), view.GetSafeHwnd());
    char name[32] = {};
    ::GetClassNameA(view.GetSafeHwnd(), name, sizeof name);
    EXPECT_STREQ(name, WC_LISTVIEWA);
    // The view stays the window's object; the list control only borrows the handle.
    EXPECT_EQ(CWnd::FromHandlePermanent(list.GetSafeHwnd()), &view);
    EXPECT_EQ(view.GetStyle() & LVS_TYPEMASK, static_cast<DWORD>(LVS_REPORT));
    ASSERT_EQ(list.InsertColumn(0, "Drive", LVCFMT_LEFT, 120), 0);
    list.InsertItem(0, "F:");
    list.InsertItem(1, "G:");
    EXPECT_EQ(list.GetItemCount(), 2);
    EXPECT_STREQ(list.GetItemText(1, 0), "G:");
    CRect pane;
    view.GetWindowRect(&pane);
    EXPECT_GT(pane.Width(), 400);
}

TEST_F(ListViewTest, TheViewAnswersItsOwnNotificationsBeforeTheFrame)
{
    auto &view = make_frame<CDrivesView>(RUNTIME_CLASS(CDrivesView));
    CListCtrl &list = view.GetListCtrl();
    list.InsertColumn(0, "Drive", LVCFMT_LEFT, 120);
    list.InsertItem(0, "F:");
    list.InsertItem(1, "G:");
    pump();
    click_row(list, 1);
    // The click is the view's alone; the selection change, which it has no entry for, the frame's.
    EXPECT_EQ(heard, (std::vector<std::string>{"frame selected 1", "view click 1"}));
}

// The kit's view with three columns and four rows.
class CVolumesView : public CListViewEx {
    DECLARE_DYNCREATE(CVolumesView)
public:
    void OnInitialUpdate() override
    {
        AddColumn("Volume", LVCFMT_LEFT, 120);
        AddColumn("Size", LVCFMT_RIGHT, 80);
        AddColumn("Drive", LVCFMT_LEFT, 60);
        const char *rows[][3] = {{"work.kv", "300", "F:"}, {"Archive.kv", "20", "G:"}, {"music.kv", "1000", "H:"},
                                 {"backup.kv", "5", "K:"}};
        for (int at = 0; at < 4; ++at) {
            int item = AddRow(at, rows[at][0], 100 + at, at % 2);
            GetListCtrl().SetItemText(item, 1, rows[at][1]);
            GetListCtrl().SetItemText(item, 2, rows[at][2]);
        }
    }
};

IMPLEMENT_DYNCREATE(CVolumesView, CListViewEx)

std::vector<CString> first_column(CListCtrl &list)
{
    std::vector<CString> shown;
    for (int item = 0; item < list.GetItemCount(); ++item)
        shown.push_back(list.GetItemText(item, 0));
    return shown;
}

TEST_F(ListViewTest, TheKitsViewSortsByTheHeadingClickedAndDrawsItsRows)
{
    auto &view = make_frame<CVolumesView>(RUNTIME_CLASS(CVolumesView));
    view.SendMessage(WM_INITIALUPDATE);
    pump();
    CListCtrl &list = view.GetListCtrl();
    EXPECT_EQ(view.GetStyle() & (LVS_TYPEMASK | LVS_OWNERDRAWFIXED), static_cast<DWORD>(LVS_REPORT | LVS_OWNERDRAWFIXED));
    EXPECT_NE(list.GetExtendedStyle() & LVS_EX_LABELTIP, 0u);

    CRect heading;
    list.GetHeaderCtrl()->GetItemRect(1, &heading);
    for (int click = 0; click < 2; ++click) {
        QTest::mouseClick(&peer(list.GetHeaderCtrl()->GetSafeHwnd()), Qt::LeftButton, Qt::NoModifier,
                          QPoint(heading.CenterPoint().x, heading.CenterPoint().y));
        pump();
    }
    // By size, the second click from the largest down; each row's data went with it.
    EXPECT_EQ(first_column(list), (std::vector<CString>{"music.kv", "work.kv", "Archive.kv", "backup.kv"}));
    EXPECT_EQ(view.GetSortColumn(), 1);
    EXPECT_FALSE(view.IsSortAscending());
    EXPECT_EQ(view.GetRowData(0), 102u);

    // The rows are the kit's drawing: the sort column's cells tinted.
    // The picture holds the view's sunken edge around its client area.
    QImage shown = peer(list.GetSafeHwnd()).grab().toImage();
    CRect client, row;
    list.GetClientRect(&client);
    int edge = (shown.width() - client.Width()) / 2;
    list.GetItemRect(0, &row, LVIR_BOUNDS);
    QColor at = shown.pixelColor(edge + heading.left + 10, edge + row.top + 2);
    EXPECT_EQ(RGB(at.red(), at.green(), at.blue()), view.GetSortTint());

    // Rows the list deletes are let go of, and the kit's rows added after are its own.
    list.DeleteItem(0);
    EXPECT_EQ(view.GetRowData(0), 100u);
    EXPECT_EQ(list.GetItemCount(), 3);
}

} // namespace
