// Mouse and keyboard events on a peer reach the window's procedure as Windows messages.
#include "BackedWindowFixture.h"

#include <QTest>

namespace ui_qt_test {
namespace {

// Sends Qt mouse, wheel, key and close events to a window's peer and compares the Windows messages
// its procedure hears. Each test makes its windows, pumps until they are settled, acts on the peer
// and pumps again, because the messages pass through the model's queue before the procedure gets
// them. The fixture's record of heard messages, filtered by kind, supplies the evidence; a test
// can also set a reaction to step in as the window's own code. Key cases come from a table, one
// test for each row.
class PeerInput : public BackedWindowTest {
protected:
    // Keeps the order in which the messages were heard and drops their parameters, for tests that
    // compare only the sequence.
    std::vector<UINT> messages_of(HWND window, std::initializer_list<UINT> kinds)
    {
        std::vector<UINT> kept;
        for (const Heard &one : heard_of(window, kinds))
            kept.push_back(one.message);
        return kept;
    }
};

// Mouse moves are not in the list, so those that Qt or the test driver adds don't disturb the
// counts.
constexpr std::initializer_list<UINT> buttons = {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK,
                                                 WM_RBUTTONDOWN, WM_RBUTTONUP};
constexpr std::initializer_list<UINT> keys = {WM_KEYDOWN, WM_KEYUP, WM_CHAR, WM_SYSKEYDOWN, WM_SYSKEYUP, WM_SYSCHAR};

TEST_F(PeerInput, ClicksArriveInClientCoordinatesOfTopLevelAndBorderedChild)
{
    HWND parent = top(WS_POPUP | WS_VISIBLE, {0, 0, 200, 150});
    HWND bordered = child(parent, WS_CHILD | WS_VISIBLE | WS_BORDER, {40, 50, 140, 120});
    pump();
    struct Case {
        HWND window;
        QPoint at_widget;
    };
    // Maps the child's client origin into its parent. The child's outer edge is at x = 40, so a
    // one-pixel border would give border.x = 41 and an inset of 1.
    POINT border{0, 0};
    MapWindowPoints(bordered, parent, &border, 1);
    int inset = border.x - 40;
    ASSERT_GT(inset, 0);
    // A widget position counts from the outer corner, border included, while the message counts
    // from the client area. The child is clicked at inset + 5, inset + 6 and has to report 5, 6;
    // the parent has no border, so 7, 9 stays 7, 9.
    for (const Case &click : {Case{parent, {7, 9}}, Case{bordered, {inset + 5, inset + 6}}}) {
        // Without this the second click would be counted together with messages of the first.
        heard().clear();
        QTest::mouseClick(&peer(click.window), Qt::LeftButton, Qt::ShiftModifier, click.at_widget);
        pump();
        auto seen = heard_of(click.window, buttons);
        ASSERT_EQ(seen.size(), 2u);
        EXPECT_EQ(seen[0].message, static_cast<UINT>(WM_LBUTTONDOWN));
        // The wparam tells which buttons and modifiers are held after the event, so the press
        // includes MK_LBUTTON and the release has MK_SHIFT alone.
        EXPECT_EQ(seen[0].wparam, static_cast<WPARAM>(MK_LBUTTON | MK_SHIFT));
        EXPECT_EQ(seen[1].message, static_cast<UINT>(WM_LBUTTONUP));
        EXPECT_EQ(seen[1].wparam, static_cast<WPARAM>(MK_SHIFT));
        int expect_x = click.window == parent ? 7 : 5;
        int expect_y = click.window == parent ? 9 : 6;
        for (const Heard &one : seen) {
            EXPECT_EQ(GET_X_LPARAM(one.lparam), expect_x);
            EXPECT_EQ(GET_Y_LPARAM(one.lparam), expect_y);
        }
    }
}

TEST_F(PeerInput, RightButtonAndDoubleClickFollowTheClassStyle)
{
    // Both windows get the same input; only the window class differs. Windows sends
    // WM_LBUTTONDBLCLK just to classes that ask for it, and others get a second WM_LBUTTONDOWN.
    HWND plain = top(WS_POPUP | WS_VISIBLE, {0, 0, 100, 100});
    HWND wanting = make(double_click_class_name, WS_POPUP | WS_VISIBLE, {200, 0, 300, 100});
    pump();
    QTest::mouseClick(&peer(plain), Qt::RightButton, {}, {3, 4});
    // As a window system gives a double click: press, release, double click, release.
    for (HWND window : {plain, wanting}) {
        QTest::mouseClick(&peer(window), Qt::LeftButton, {}, {3, 4});
        QTest::mouseDClick(&peer(window), Qt::LeftButton, {}, {3, 4});
        QTest::mouseRelease(&peer(window), Qt::LeftButton, {}, {3, 4});
    }
    pump();
    auto plain_seen = messages_of(plain, buttons);
    // Guards the two indexed reads below. The right click was made first, so its pair leads the
    // record.
    ASSERT_GE(plain_seen.size(), 2u);
    EXPECT_EQ(plain_seen[0], static_cast<UINT>(WM_RBUTTONDOWN));
    EXPECT_EQ(plain_seen[1], static_cast<UINT>(WM_RBUTTONUP));
    EXPECT_EQ(std::count(plain_seen.begin(), plain_seen.end(), WM_LBUTTONDBLCLK), 0);
    auto wanting_seen = messages_of(wanting, buttons);
    // The wanting window hears one press and one double click; the plain one hears two presses, as
    // its double click turns into the second.
    EXPECT_EQ(std::count(wanting_seen.begin(), wanting_seen.end(), WM_LBUTTONDBLCLK), 1);
    EXPECT_EQ(std::count(wanting_seen.begin(), wanting_seen.end(), WM_LBUTTONDOWN), 1);
    EXPECT_EQ(std::count(plain_seen.begin(), plain_seen.end(), WM_LBUTTONDOWN), 2) << "a second press instead";
}

TEST_F(PeerInput, WheelComesWithScreenPointAndTurn)
{
    HWND window = top(WS_POPUP | WS_VISIBLE, {30, 40, 130, 140});
    pump();
    QWidget &widget = peer(window);
    // Qt's angle delta and the Windows wheel turn both count 120 for a notch, so one notch towards
    // the user is -120 in each.
    QWheelEvent wheel(QPointF(5, 6), widget.mapToGlobal(QPointF(5, 6)), QPoint(), QPoint(0, -WHEEL_DELTA),
                      Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(&widget, &wheel);
    pump();
    auto seen = heard_of(window, {WM_MOUSEWHEEL});
    ASSERT_EQ(seen.size(), 1u);
    // HIWORD is unsigned and would read -120 as 65416; the cast brings the sign back.
    EXPECT_EQ(static_cast<SHORT>(HIWORD(seen[0].wparam)), -WHEEL_DELTA);
    EXPECT_EQ(LOWORD(seen[0].wparam), MK_CONTROL);
    // Unlike button messages, the wheel message carries screen coordinates: the window's corner
    // 30, 40 plus the local point 5, 6 gives 35, 46.
    EXPECT_EQ(GET_X_LPARAM(seen[0].lparam), 35);
    EXPECT_EQ(GET_Y_LPARAM(seen[0].lparam), 46);
}

// One key press and what it should produce. messages and wparams run in parallel: entry i of one
// belongs to entry i of the other, so they must have the same length.
struct KeyCase {
    const char *name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    std::vector<UINT> messages;
    std::vector<WPARAM> wparams;
    char typed = 0; // when set, the key as typed, so that Qt's text has the shift in it
};

class PeerKeys : public PeerInput, public ::testing::WithParamInterface<KeyCase> {};

// The loop translates: WM_CHAR comes from TranslateMessage for letters, from the backing for the rest.
TEST_P(PeerKeys, KeyReachesTheProcedureAsWindowsKeyMessages)
{
    const KeyCase &test = GetParam();
    HWND window = top();
    pump();
    if (test.typed)
        QTest::keyClick(&peer(window), test.typed, test.modifiers);
    else
        QTest::keyClick(&peer(window), test.key, test.modifiers);
    pump();
    auto seen = heard_of(window, keys);
    // Split into two lists like those of the case, so a failure shows whether the sequence or the
    // values are wrong.
    std::vector<UINT> messages;
    std::vector<WPARAM> wparams;
    for (const Heard &one : seen) {
        messages.push_back(one.message);
        wparams.push_back(one.wparam);
    }
    EXPECT_EQ(messages, test.messages);
    EXPECT_EQ(wparams, test.wparams);
}

// WM_KEYDOWN and WM_KEYUP carry the virtual key, WM_CHAR the character: 'A', 'a', 'A' for a plain
// letter. A modifier's own press and release enclose the key's. Control turns 'C' (0x43) into 0x43
// - 0x40 = 3, Shift+1 keeps the key '1' but types '!', and Alt makes the whole sequence WM_SYS
// messages. Arrows and function keys have no character. The last argument names each test after
// its row, so names must be unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Keys, PeerKeys,
    ::testing::Values(
        KeyCase{"letter", Qt::Key_A, {}, {WM_KEYDOWN, WM_CHAR, WM_KEYUP}, {'A', 'a', 'A'}, 'a'},
        KeyCase{"shifted_letter",
                Qt::Key_A,
                Qt::ShiftModifier,
                {WM_KEYDOWN, WM_KEYDOWN, WM_CHAR, WM_KEYUP, WM_KEYUP},
                {VK_SHIFT, 'A', 'A', 'A', VK_SHIFT},
                'A'},
        KeyCase{"period", Qt::Key_Period, {}, {WM_KEYDOWN, WM_CHAR, WM_KEYUP}, {VK_OEM_PERIOD, '.', VK_OEM_PERIOD}, '.'},
        KeyCase{"return", Qt::Key_Return, {}, {WM_KEYDOWN, WM_CHAR, WM_KEYUP}, {VK_RETURN, '\r', VK_RETURN}},
        KeyCase{"shifted_digit",
                Qt::Key_Exclam,
                Qt::ShiftModifier,
                {WM_KEYDOWN, WM_KEYDOWN, WM_CHAR, WM_KEYUP, WM_KEYUP},
                {VK_SHIFT, '1', '!', '1', VK_SHIFT},
                '!'},
        KeyCase{"control_letter",
                Qt::Key_C,
                Qt::ControlModifier,
                {WM_KEYDOWN, WM_KEYDOWN, WM_CHAR, WM_KEYUP, WM_KEYUP},
                {VK_CONTROL, 'C', 3, 'C', VK_CONTROL}},
        KeyCase{"arrow", Qt::Key_Left, {}, {WM_KEYDOWN, WM_KEYUP}, {VK_LEFT, VK_LEFT}},
        KeyCase{"function_key", Qt::Key_F5, {}, {WM_KEYDOWN, WM_KEYUP}, {VK_F1 + 4, VK_F1 + 4}},
        KeyCase{"alt_letter",
                Qt::Key_F,
                Qt::AltModifier,
                {WM_SYSKEYDOWN, WM_SYSKEYDOWN, WM_SYSCHAR, WM_SYSKEYUP, WM_SYSKEYUP},
                {VK_MENU, 'F', 'f', 'F', VK_MENU}}),
    [](const ::testing::TestParamInfo<KeyCase> &info) { return std::string(info.param.name); });

TEST_F(PeerInput, KeyParamMarksExtendedKeysAndReleases)
{
    HWND window = top();
    pump();
    QTest::keyClick(&peer(window), Qt::Key_Delete);
    QTest::keyClick(&peer(window), Qt::Key_Escape);
    pump();
    auto seen = heard_of(window, {WM_KEYDOWN, WM_KEYUP});
    ASSERT_EQ(seen.size(), 4u);
    // Bit 24 marks an extended key. On a release, bit 30 says the key was down before and bit 31
    // that it is going up; the low word is the repeat count, 1. Releasing Delete thus gives
    // 0xC1000001, and Escape, which is not extended, 0xC0000001.
    constexpr LPARAM extended = LPARAM{1} << 24;
    constexpr LPARAM released = (LPARAM{1} << 30) | (LPARAM{1} << 31);
    EXPECT_EQ(seen[0].lparam, 1 | extended);
    EXPECT_EQ(seen[1].lparam, 1 | extended | released);
    EXPECT_EQ(seen[2].lparam, 1);
    EXPECT_EQ(seen[3].lparam, 1 | released);
}

// The subclass hears the click before the window's own procedure, as on Windows.
WNDPROC subclassed_procedure = nullptr;
// Points at a local of the test below, so a button press may reach the subclass procedure only
// while that test runs.
std::vector<std::string> *hearing_order = nullptr;

LRESULT CALLBACK subclass(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    if (message == WM_LBUTTONDOWN)
        hearing_order->push_back("subclass");
    return CallWindowProcA(subclassed_procedure, window, message, wparam, lparam);
}

TEST_F(PeerInput, SubclassedProcedureHearsInputFirst)
{
    std::vector<std::string> order;
    hearing_order = &order;
    // Returning nullopt only notes the press and leaves the message to its usual handling.
    reaction() = [&order](HWND, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (message == WM_LBUTTONDOWN)
            order.push_back("window");
        return std::nullopt;
    };
    HWND window = top();
    // The call returns the procedure it replaces, which the subclass needs for passing messages
    // on. It has to be stored before the pump delivers anything.
    subclassed_procedure = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(subclass)));
    pump();
    QTest::mouseClick(&peer(window), Qt::LeftButton, {}, {5, 5});
    pump();
    EXPECT_EQ(order, (std::vector<std::string>{"subclass", "window"}));
}

TEST_F(PeerInput, CloseButtonAsksForWmCloseAndTheDefaultDestroys)
{
    HWND window = top(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    pump();
    // Qt must not close the widget by itself, since the program decides. The request becomes
    // messages that the pump below delivers, and default handling of WM_CLOSE then destroys the
    // window and its peer.
    EXPECT_FALSE(peer(window).close()) << "Qt's own close is refused";
    pump();
    EXPECT_EQ(heard_of(window, {WM_CLOSE}).size(), 1u);
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(ui::qt::qt_backing().peer_of(window), nullptr);
}

// The close button is the window's SC_CLOSE, as on Windows: a program that keeps it to itself
// (hiding to the tray) stays, and never hears WM_CLOSE.
TEST_F(PeerInput, CloseButtonAsksForSystemCloseWhichAWindowMayKeep)
{
    HWND window = top(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    reaction() = [&](HWND hwnd, UINT message, WPARAM wParam, LPARAM) -> std::optional<LRESULT> {
        // The low four bits of the WM_SYSCOMMAND wparam are used by the system, so they are masked
        // off before comparing.
        if (hwnd == window && message == WM_SYSCOMMAND && (wParam & 0xFFF0) == SC_CLOSE) {
            ShowWindow(hwnd, SW_HIDE);
            // An answer of 0 means handled: the default procedure doesn't get the message and so
            // never turns it into WM_CLOSE.
            return 0;
        }
        return std::nullopt;
    };
    pump();
    EXPECT_FALSE(peer(window).close());
    pump();
    EXPECT_EQ(heard_of(window, {WM_SYSCOMMAND}).size(), 1u);
    EXPECT_TRUE(heard_of(window, {WM_CLOSE}).empty());
    EXPECT_TRUE(IsWindow(window));
    EXPECT_FALSE(IsWindowVisible(window));
}

} // namespace
} // namespace ui_qt_test
