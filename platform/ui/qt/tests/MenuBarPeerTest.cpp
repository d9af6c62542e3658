// A window's menu bar as its peer shows it: a strip across the top of the peer above the client
// area, mirrored from the model's bar, and a person's click or Alt opening the model's popups so
// that the window hears what Windows sends it.
#include "BackedWindowFixture.h"
#include "PopupDriving.h"

#include "ui/qt/MenuPeers.h"

#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QTimer>

#include <functional>

namespace ui_qt_test {
namespace {

constexpr UINT id_open = 300;
constexpr UINT id_wrap = 301;
constexpr UINT id_help = 310;

class MenuBarPeer : public BackedWindowTest {
protected:
    HMENU make_bar()
    {
        HMENU file = CreatePopupMenu();
        AppendMenuA(file, MF_STRING, id_open, "&Open");
        AppendMenuA(file, MF_STRING | MF_CHECKED, id_wrap, "&Wrap");
        HMENU bar = CreateMenu();
        AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(file), "&File");
        AppendMenuA(bar, MF_STRING | MF_GRAYED, id_help, "&Help");
        return bar;
    }

    static std::vector<UINT> menu_messages(HWND window)
    {
        std::vector<UINT> kinds;
        for (const Heard &one : heard_of(window, {WM_INITMENU, WM_INITMENUPOPUP, WM_COMMAND}))
            if (kinds.empty() || kinds.back() != one.message)
                kinds.push_back(one.message);
        return kinds;
    }

    static WPARAM command_of(HWND window)
    {
        auto commands = heard_of(window, {WM_COMMAND});
        return commands.empty() ? 0 : commands.back().wparam;
    }
};

TEST_F(MenuBarPeer, BarIsAStripAboveTheClientAreaMirroringTheModel)
{
    HWND window = top(WS_OVERLAPPEDWINDOW | WS_VISIBLE, {100, 100, 400, 300});
    HWND inside = child(window, WS_CHILD | WS_VISIBLE, {0, 0, 50, 20});
    RECT before{};
    GetClientRect(window, &before);
    ASSERT_TRUE(SetMenu(window, make_bar()));
    pump();
    QWidget &shown = peer(window);
    QMenuBar *bar = ui::qt::menu_bar_of(window);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->parentWidget(), &shown);
    EXPECT_EQ(bar->geometry(), QRect(0, 0, shown.width(), GetSystemMetrics(SM_CYMENU)));
    RECT client{};
    GetClientRect(window, &client);
    EXPECT_EQ(shown.height(), client.bottom + GetSystemMetrics(SM_CYMENU));
    EXPECT_EQ(peer(inside).pos(), QPoint(0, GetSystemMetrics(SM_CYMENU))) << "the client area begins below the bar";
    POINT origin{0, 0};
    ClientToScreen(window, &origin);
    EXPECT_EQ(shown.mapToGlobal(peer(inside).pos()), QPoint(origin.x, origin.y));

    ASSERT_EQ(bar->actions().size(), 2);
    EXPECT_EQ(bar->actions()[0]->text(), QString("&File"));
    EXPECT_FALSE(bar->actions()[1]->isEnabled());
    SetMenu(window, nullptr);
    pump();
    EXPECT_EQ(ui::qt::menu_bar_of(window), nullptr);
    GetClientRect(window, &client);
    EXPECT_EQ(shown.height(), client.bottom);
    EXPECT_EQ(client.bottom, before.bottom);
}

// The model's loop opens the popup: the window hears WM_INITMENU and WM_INITMENUPOPUP, then the
// chosen item's WM_COMMAND.
TEST_F(MenuBarPeer, ClickOnTheBarOpensTheModelsPopupAndAPickReachesWmCommand)
{
    HWND window = top(WS_OVERLAPPEDWINDOW | WS_VISIBLE, {100, 100, 400, 300});
    SetMenu(window, make_bar());
    pump();
    QMenuBar *bar = ui::qt::menu_bar_of(window);
    ASSERT_NE(bar, nullptr);
    bool checked_shown = false;
    when_popup_shows([&checked_shown](QMenu &menu) {
        checked_shown = action_named(menu, "&Wrap")->isChecked();
        QTest::mouseClick(&menu, Qt::LeftButton, {}, menu.actionGeometry(action_named(menu, "&Open")).center());
    });
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(bar->actions()[0]).center());
    pump();
    pump();
    EXPECT_TRUE(checked_shown);
    EXPECT_EQ(menu_messages(window), (std::vector<UINT>{WM_INITMENU, WM_INITMENUPOPUP, WM_COMMAND}));
    EXPECT_EQ(command_of(window), MAKEWPARAM(id_open, 0));
}

// Alt alone lights the bar's first item; Down opens its popup, Enter takes the hot item. A
// letter with Alt goes to the model, not to a Qt shortcut of the bar's.
TEST_F(MenuBarPeer, AltAndF10GoThroughTheModelsMenuLoop)
{
    HWND window = top(WS_OVERLAPPEDWINDOW | WS_VISIBLE, {100, 100, 400, 300});
    SetMenu(window, make_bar());
    HWND inside = child(window);
    SetFocus(inside);
    pump();
    QWidget &focused = peer(inside);
    when_popup_shows([](QMenu &menu) {
        QTest::keyClick(&menu, Qt::Key_Down);
        QTest::keyClick(&menu, Qt::Key_Return);
    });
    QTimer::singleShot(0, [&focused] { QTest::keyClick(&focused, Qt::Key_Down); });
    QTest::keyClick(&focused, Qt::Key_Alt);
    pump();
    pump();
    EXPECT_EQ(menu_messages(window), (std::vector<UINT>{WM_INITMENU, WM_INITMENUPOPUP, WM_COMMAND}));

    // Escape closes the popup, and a second one leaves the bar.
    heard().clear();
    when_popup_shows([&focused](QMenu &) {
        QTest::keyClick(&focused, Qt::Key_Escape);
        QTest::keyClick(&focused, Qt::Key_Escape);
    });
    QTest::keyClick(&focused, Qt::Key_F, Qt::AltModifier);
    pump();
    EXPECT_FALSE(heard_of(inside, {WM_SYSKEYDOWN}).empty()) << "Alt+F reached the window's procedure";
    EXPECT_EQ(menu_messages(window), (std::vector<UINT>{WM_INITMENU, WM_INITMENUPOPUP}));

    heard().clear();
    QTimer::singleShot(0, [&focused] { QTest::keyClick(&focused, Qt::Key_Escape); });
    QTest::keyClick(&focused, Qt::Key_F10);
    pump();
    EXPECT_EQ(menu_messages(window), (std::vector<UINT>{WM_INITMENU}));
}

} // namespace
} // namespace ui_qt_test
