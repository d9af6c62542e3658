// The menu peers on Qt's offscreen platform: what QMenu and QMenuBar show of the model's menus,
// and a person's click and Escape on them going back to the model's menu loop.
#include "ui/qt/MenuPeers.h"

#include "PopupDriving.h"

#include "win32/user32/Backing.h"

#include <windows.h>

#include <QAbstractEventDispatcher>
#include <QActionGroup>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <thread>

namespace {

using ui_qt_test::action_named;
using ui_qt_test::when_popup_shows;

// Drives the model's menus through real QMenu and QMenuBar peers in one process. The backing
// ignores windows and supplies an event wait that runs Qt, so a menu loop started by
// TrackPopupMenu or by the bar also delivers Qt events. That loop blocks the test, so each test
// registers a callback for the popup before the loop starts; the callback looks at the peer, then
// clicks or presses Escape to end the loop. The owner window's procedure passes messages to a hook
// that a test can set, and the results are checked once the loop has returned.
constexpr UINT id_open = 100;
constexpr UINT id_save = 101;
constexpr UINT id_status = 102;
constexpr UINT id_large = 110;
constexpr UINT id_small = 111;
constexpr UINT id_inner = 120;

// Waits the way the Qt backing does: Qt's dispatcher runs while the model's queue is empty.
class QtEventWait final : public win32::ui::EventWait {
public:
    void wait_for_events(DWORD milliseconds) override
    {
        // The timer does nothing itself; its expiry is an event, which ends WaitForMoreEvents at
        // the limit. With INFINITE only a real event or wake_up ends the wait.
        if (milliseconds != INFINITE)
            QTimer::singleShot(static_cast<int>(milliseconds), [] {});
        QAbstractEventDispatcher::instance()->processEvents(QEventLoop::WaitForMoreEvents);
    }
    // May be called from a worker, so it uses the stored dispatcher: instance() there would give
    // the worker's own dispatcher or null. QAbstractEventDispatcher::wakeUp is thread-safe.
    void wake_up() override { dispatcher_->wakeUp(); }
    void run_pending() override { QCoreApplication::processEvents(); }

private:
    // Taken when the object is built, so the object has to be made on the thread that will wait,
    // after the QApplication exists.
    QAbstractEventDispatcher *dispatcher_ = QAbstractEventDispatcher::instance();
};

// Windows with no peers of their own: the menus are what these tests look at.
class PeerlessBacking final : public win32::ui::Backing {
public:
    void window_created(const win32::ui::BackedWindow &) override {}
    void window_destroyed(HWND) override {}
    void window_moved(HWND, const RECT &) override {}
    void window_reparented(HWND, HWND) override {}
    void window_shown(HWND, bool) override {}
    void window_enabled(HWND, bool) override {}
    void window_retitled(HWND, const std::string &) override {}
    void window_z_ordered(HWND, HWND) override {}
    void window_focused(HWND) override {}
    void control_changed(HWND) override {}
    void repaint_requested(HWND, const RECT &) override {}
    // A made-up non-null handle with no device context behind it, so end_paint has nothing to
    // release.
    HDC begin_paint(HWND, const RECT &) override { return reinterpret_cast<HDC>(1); }
    void end_paint(HWND, HDC) override {}
    std::unique_ptr<win32::ui::EventWait> event_wait_for_this_thread() override
    {
        return std::make_unique<QtEventWait>();
    }
};

// Hook for the running test, empty between tests. Its lambdas may capture the test's locals by
// reference, so it must not outlive the test body.
std::function<LRESULT(HWND, UINT, WPARAM, LPARAM)> owner_reaction;

LRESULT CALLBACK owner_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    // Only a nonzero answer stops here. A hook that returns 0 has merely watched the message or
    // acted on it, and DefWindowProcA still handles it.
    if (owner_reaction)
        if (LRESULT answer = owner_reaction(window, message, wparam, lparam))
            return answer;
    return DefWindowProcA(window, message, wparam, lparam);
}

// The application lives from the first test to the last and goes before the process's exit
// handlers run, which Qt's own globals do not survive.
class QtApplication final : public ::testing::Environment {
public:
    void SetUp() override { application_ = std::make_unique<QApplication>(argc_, argv_); }
    void TearDown() override
    {
        // Objects given to deleteLater are freed while the application still exists, since no
        // event loop will run again to do it.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        application_.reset();
    }

private:
    // QApplication keeps a reference to argc and uses argv for its whole life, so both are members
    // and stand before application_: members are destroyed in reverse order, the application
    // first.
    int argc_ = 1;
    char name_[20] = "ui_qt_menu_tests";
    char *argv_[2] = {name_, nullptr};
    std::unique_ptr<QApplication> application_;
};

// The variable exists for its initialiser, which registers the environment before main runs the
// tests. GoogleTest takes ownership of the object and deletes it.
[[maybe_unused]] ::testing::Environment *const qt_application =
    ::testing::AddGlobalTestEnvironment(new QtApplication);

class MenuPeers : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Static because set_backing is handed its address and windows of later tests still use it
        // after this function returns.
        static PeerlessBacking backing;
        win32::ui::set_backing(&backing);
        ui::qt::install_menu_backing();
        WNDCLASSA owner_class{};
        owner_class.lpfnWndProc = owner_procedure;
        owner_class.lpszClassName = "KorvanaMenuOwner";
        RegisterClassA(&owner_class);
    }

    // Builds a fresh popup for each test with one item of every kind the tests look at: plain,
    // separator, checked, radio pair and submenu. Tests change these menus, so they can't be
    // shared.
    void SetUp() override
    {
        owner = CreateWindowExA(0, "KorvanaMenuOwner", "owner", WS_OVERLAPPEDWINDOW, 10, 10, 300, 200, nullptr,
                                nullptr, nullptr, nullptr);
        ASSERT_NE(owner, nullptr);
        inner = CreatePopupMenu();
        AppendMenuA(inner, MF_STRING, id_inner, "&Inner");
        popup = CreatePopupMenu();
        AppendMenuA(popup, MF_STRING, id_open, "&Open\tCtrl+O");
        AppendMenuA(popup, MF_SEPARATOR, 0, nullptr);
        AppendMenuA(popup, MF_STRING, id_save, "&Save");
        AppendMenuA(popup, MF_STRING | MF_CHECKED, id_status, "Status &bar");
        AppendMenuA(popup, MF_STRING, id_large, "&Large");
        AppendMenuA(popup, MF_STRING, id_small, "S&mall");
        AppendMenuA(popup, MF_POPUP, reinterpret_cast<UINT_PTR>(inner), "&More");
        // The group runs from 110 to 111 and the mark goes to 111, so "S&mall" is the checked
        // radio item and "&Large" is not.
        CheckMenuRadioItem(popup, id_large, id_small, id_small, MF_BYCOMMAND);
        // FALSE makes the second argument a command id; with TRUE, 100 would be taken as a
        // position.
        SetMenuDefaultItem(popup, id_open, FALSE);
    }

    void TearDown() override
    {
        // Cleared first, because DestroyWindow sends messages to the procedure and the hook may
        // refer to locals of a test body that has already ended.
        owner_reaction = nullptr;
        DestroyWindow(owner);
        // False when a test has given the popup to a window and set the member to null. Otherwise
        // DestroyMenu takes the submenu along with the popup, so inner needs no call of its own.
        if (IsMenu(popup))
            DestroyMenu(popup);
        // Empties the thread's queue, so that no message left by this test ends or disturbs the
        // loop of the next.
        MSG left;
        while (PeekMessageA(&left, nullptr, 0, 0, PM_REMOVE))
            ;
    }

    static void click(QMenu &menu, QAction &action) { ui_qt_test::click_item(menu, action); }

    // sendEvent delivers the key directly, so the menu has handled it when this returns.
    static void press_escape(QMenu &menu)
    {
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QCoreApplication::sendEvent(&menu, &escape);
    }

    HWND owner = nullptr;
    HMENU popup = nullptr;
    HMENU inner = nullptr;
};

TEST_F(MenuPeers, PopupMirrorsTheItemsAndAClickReturnsItsCommand)
{
    // Filled in while the menu is open and compared after TrackPopupMenu has returned, when the
    // QMenu may no longer be there to ask.
    struct Shown {
        QStringList texts;
        int separators = 0;
        bool save_enabled = false;
        bool status_checked = false;
        bool small_is_radio = false;
        bool small_checked = false;
        QString default_text;
        bool inner_is_submenu = false;
        bool open_after_grayed_click = false;
    } shown;
    // Registered ahead of TrackPopupMenu, which doesn't return until the menu closes. The last
    // click in the callback is what closes it.
    when_popup_shows([&](QMenu &menu) {
        for (QAction *action : menu.actions()) {
            if (action->isSeparator())
                ++shown.separators;
            else
                shown.texts << action->text();
        }
        shown.save_enabled = action_named(menu, "&Save")->isEnabled();
        shown.status_checked = action_named(menu, "Status &bar")->isChecked();
        QAction *small = action_named(menu, "S&mall");
        shown.small_is_radio = small->actionGroup() && small->actionGroup()->isExclusive();
        shown.small_checked = small->isChecked();
        shown.default_text = menu.defaultAction() ? menu.defaultAction()->text() : QString();
        shown.inner_is_submenu = action_named(menu, "&More")->menu() != nullptr;
        // The grayed item takes the click without closing the menu.
        click(menu, *action_named(menu, "&Save"));
        shown.open_after_grayed_click = menu.isVisible();
        click(menu, *action_named(menu, "&Open\tCtrl+O"));
    });
    // Grays the item in WM_INITMENUPOPUP, the owner's last chance to update a menu before it
    // shows. The handle is compared because a submenu announces itself with the same message.
    owner_reaction = [&](HWND, UINT message, WPARAM wparam, LPARAM) -> LRESULT {
        if (message == WM_INITMENUPOPUP && reinterpret_cast<HMENU>(wparam) == popup)
            EnableMenuItem(popup, id_save, MF_BYCOMMAND | MF_GRAYED);
        return 0;
    };
    // With TPM_RETURNCMD the chosen id comes back as the result, here 100 for "&Open", instead of
    // being sent to the owner as a command.
    EXPECT_EQ(TrackPopupMenu(popup, TPM_RETURNCMD | TPM_RIGHTALIGN, 200, 100, 0, owner, nullptr),
              static_cast<BOOL>(id_open));
    EXPECT_EQ(shown.texts, (QStringList{"&Open\tCtrl+O", "&Save", "Status &bar", "&Large", "S&mall", "&More"}));
    EXPECT_EQ(shown.separators, 1);
    EXPECT_FALSE(shown.save_enabled) << "grayed by the owner before the menu showed";
    EXPECT_TRUE(shown.status_checked);
    EXPECT_TRUE(shown.small_is_radio);
    EXPECT_TRUE(shown.small_checked);
    EXPECT_EQ(shown.default_text, "&Open\tCtrl+O");
    EXPECT_TRUE(shown.inner_is_submenu);
    EXPECT_TRUE(shown.open_after_grayed_click);
}

TEST_F(MenuPeers, ItemBitmapsAndCheckBitmapsShowAsIcons)
{
    HBITMAP picture = CreateBitmap(16, 16, 1, 32, nullptr);
    HBITMAP checked = CreateBitmap(13, 13, 1, 32, nullptr);
    MENUITEMINFOA info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_BITMAP;
    info.hbmpItem = picture;
    ASSERT_TRUE(SetMenuItemInfoA(popup, id_open, FALSE, &info));
    // The null is the bitmap for the unchecked state, the other the one for the checked state.
    // SetUp checked this item, so the second applies.
    ASSERT_TRUE(SetMenuItemBitmaps(popup, id_status, MF_BYCOMMAND, nullptr, checked));
    bool open_has_icon = false;
    bool status_has_icon = false;
    // Starts as the opposite of what is expected, so the test can't pass unless the callback ran.
    bool save_has_icon = true;
    when_popup_shows([&](QMenu &menu) {
        open_has_icon = !action_named(menu, "&Open\tCtrl+O")->icon().isNull();
        status_has_icon = !action_named(menu, "Status &bar")->icon().isNull();
        save_has_icon = !action_named(menu, "&Save")->icon().isNull();
        press_escape(menu);
    });
    // Escape chooses nothing, which TPM_RETURNCMD reports as 0.
    EXPECT_EQ(TrackPopupMenu(popup, TPM_RETURNCMD, 50, 50, 0, owner, nullptr), 0);
    EXPECT_TRUE(open_has_icon);
    EXPECT_TRUE(status_has_icon) << "checked, with a bitmap for its check";
    EXPECT_FALSE(save_has_icon);
    DeleteObject(picture);
    DeleteObject(checked);
}

// A worker grays an item while the popup is open; the peer shows it once Qt's thread hears.
TEST_F(MenuPeers, ChangesFromAWorkerReachThePeerOnQtsThread)
{
    bool save_enabled_after = true;
    when_popup_shows([&](QMenu &) {
        // Joined inside the callback, so Qt's thread is blocked while the worker changes the item.
        // EnableMenuItem must therefore finish without waiting for Qt's thread, or both would
        // hang.
        std::thread([menu = popup] { EnableMenuItem(menu, id_save, MF_BYCOMMAND | MF_GRAYED); }).join();
        // The state is read from a second callback and not straight after the join, which gives
        // the change time to reach the peer through the event loop.
        when_popup_shows([&](QMenu &shown) {
            save_enabled_after = action_named(shown, "&Save")->isEnabled();
            press_escape(shown);
        });
    });
    EXPECT_EQ(TrackPopupMenu(popup, TPM_RETURNCMD, 50, 50, 0, owner, nullptr), 0);
    EXPECT_FALSE(save_enabled_after);
}

TEST_F(MenuPeers, EscapeOnThePopupEndsTheLoopWithNothing)
{
    when_popup_shows([](QMenu &menu) { press_escape(menu); });
    EXPECT_EQ(TrackPopupMenu(popup, TPM_RETURNCMD, 50, 50, 0, owner, nullptr), 0);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
}

TEST_F(MenuPeers, MenuBarMirrorsTheBarAndAClickThroughItPostsTheCommand)
{
    HMENU bar = CreateMenu();
    AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(popup), "&File");
    AppendMenuA(bar, MF_STRING | MF_GRAYED, 130, "&Help");
    ASSERT_TRUE(SetMenu(owner, bar));
    // With the member null, TearDown leaves the popup to DestroyWindow, which destroys the
    // window's bar and the submenus in it.
    popup = nullptr; // the window's now
    QMenuBar *shown = ui::qt::menu_bar_of(owner);
    ASSERT_NE(shown, nullptr);
    ASSERT_EQ(shown->actions().size(), 2);
    EXPECT_EQ(shown->actions()[0]->text(), "&File");
    EXPECT_FALSE(shown->actions()[1]->isEnabled());

    // Position 1 is the second item. The new flags have no MF_GRAYED, and the peer is expected to
    // follow after DrawMenuBar, which must be called after a change to a bar.
    ModifyMenuA(bar, 1, MF_BYPOSITION | MF_STRING, 130, "&Help!");
    DrawMenuBar(owner);
    // The bar is asked for again instead of using the earlier pointer, so the test holds whether
    // the peer was updated or replaced.
    EXPECT_EQ(ui::qt::menu_bar_of(owner)->actions()[1]->text(), "&Help!");

    // The callback for the popup is registered after this trigger, so the test relies on the menu
    // opening from the message loop below and not inside trigger().
    ui::qt::menu_bar_of(owner)->actions()[0]->trigger();
    when_popup_shows([](QMenu &menu) { click(menu, *action_named(menu, "Status &bar")); });
    MSG message{};
    // Stops on WM_COMMAND without dispatching it, so the message can be examined. A choice made
    // through the bar arrives in the queue, unlike the returned id of TPM_RETURNCMD.
    while (GetMessageA(&message, nullptr, 0, 0) && message.message != WM_COMMAND)
        DispatchMessageA(&message);
    EXPECT_EQ(message.message, static_cast<UINT>(WM_COMMAND));
    // The high word is 0 for a command from a menu, and the low word is the item's id, 102.
    EXPECT_EQ(message.wParam, MAKEWPARAM(id_status, 0));
    // Destroyed here to see the bar's peer go with its window. TearDown's own DestroyWindow then
    // finds a dead handle and its failure is ignored.
    DestroyWindow(owner);
    EXPECT_EQ(ui::qt::menu_bar_of(owner), nullptr);
}

} // namespace
