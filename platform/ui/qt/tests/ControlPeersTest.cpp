// Standard controls' peers show what the control says and hand their input to it.
#include "BackedWindowFixture.h"

#include <QCheckBox>
#include <QFontMetrics>
#include <QImage>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

namespace ui_qt_test {
namespace {

// Creates standard controls, finds the Qt widget that stands for each one and checks both
// directions between them. What a program sets by message must appear in the widget, and what
// QTest does to the widget must reach the control. The second direction takes two stages: the
// widget passes its input on and stays as it is, and after pump() the control has acted and the
// widget shows the new state. So the tests look at a widget before and after pumping, and also ask
// the control itself.
constexpr int button_id = 41;

class ControlPeers : public BackedWindowTest {
protected:
    HWND button(HWND parent, DWORD style, LPCSTR text = "&Apply")
    {
        // All buttons made here share one id, so looking one up by id makes sense only with a
        // single button in the parent.
        HWND made = CreateWindowExA(0, "BUTTON", text, WS_CHILD | WS_VISIBLE | style, 10, 10, 100, 24, parent,
                                    reinterpret_cast<HMENU>(static_cast<INT_PTR>(button_id)), nullptr, nullptr);
        EXPECT_NE(made, nullptr);
        return made;
    }
};

TEST_F(ControlPeers, ButtonStylesGetTheirWidgets)
{
    HWND parent = top();
    EXPECT_NE(dynamic_cast<QPushButton *>(&peer(button(parent, BS_DEFPUSHBUTTON))), nullptr);
    EXPECT_NE(dynamic_cast<QCheckBox *>(&peer(button(parent, BS_AUTO3STATE))), nullptr);
    EXPECT_NE(dynamic_cast<QRadioButton *>(&peer(button(parent, BS_AUTORADIOBUTTON))), nullptr);
    EXPECT_NE(dynamic_cast<QGroupBox *>(&peer(button(parent, BS_GROUPBOX))), nullptr);
    // BS_PUSHLIKE gives a check box the looks of a push button, so the push button widget is
    // expected although the control still keeps a check state.
    EXPECT_NE(dynamic_cast<QPushButton *>(&peer(button(parent, BS_AUTOCHECKBOX | BS_PUSHLIKE))), nullptr);
    QWidget &owner_drawn = peer(button(parent, BS_OWNERDRAW));
    EXPECT_EQ(dynamic_cast<QAbstractButton *>(&owner_drawn), nullptr) << "the control paints it";
}

TEST_F(ControlPeers, PushButtonShowsItsTextAndDefault)
{
    HWND parent = top();
    QPushButton &shown = peer_as<QPushButton>(button(parent, BS_DEFPUSHBUTTON, "&OK"));
    // The '&' stays in the text, because Qt marks a mnemonic with the same character.
    EXPECT_EQ(shown.text(), QString("&OK"));
    EXPECT_TRUE(shown.isDefault());
    // The text reaches the peer within the call; no pump is needed before reading it.
    SetWindowTextA(GetDlgItem(parent, button_id), "Cancel");
    EXPECT_EQ(shown.text(), QString("Cancel"));
}

// The click goes to the control as mouse messages; the control checks itself, tells its parent
// and its peer shows the check. The peer never checks itself.
TEST_F(ControlPeers, ClickOnACheckBoxPeerChecksTheControlAndTheParentHears)
{
    HWND parent = top();
    HWND box = button(parent, BS_AUTOCHECKBOX, "Remember");
    QCheckBox &shown = peer_as<QCheckBox>(box);
    pump();
    QTest::mouseClick(&shown, Qt::LeftButton, {}, {5, 5});
    EXPECT_FALSE(shown.isChecked()) << "not before the control has the click";
    pump();
    EXPECT_EQ(SendMessageA(box, BM_GETCHECK, 0, 0), BST_CHECKED);
    EXPECT_TRUE(shown.isChecked());
    auto commands = heard_of(parent, {WM_COMMAND});
    // One click gives one command. Its low word is the button's id and its high word the
    // notification code.
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0].wparam, MAKEWPARAM(button_id, BN_CLICKED));
    // A check set by message shows at once, unlike a click, which has to wait for the pump.
    SendMessageA(box, BM_SETCHECK, BST_UNCHECKED, 0);
    EXPECT_FALSE(shown.isChecked());
}

TEST_F(ControlPeers, RadioPeersFollowTheControlsNotQtsExclusivity)
{
    HWND parent = top();
    // WS_GROUP starts a group here and the second button, made without it, joins that group, so
    // clicking one clears the other. Window class names ignore case, so "Button" and "BUTTON" are
    // the same class.
    HWND first = CreateWindowExA(0, "Button", "One", WS_CHILD | WS_VISIBLE | WS_GROUP | BS_AUTORADIOBUTTON, 0, 0, 80,
                                 20, parent, nullptr, nullptr, nullptr);
    HWND second = CreateWindowExA(0, "Button", "Two", WS_CHILD | WS_VISIBLE | BS_AUTORADIOBUTTON, 0, 30, 80, 20,
                                  parent, nullptr, nullptr, nullptr);
    pump();
    QTest::mouseClick(&peer(first), Qt::LeftButton, {}, {5, 5});
    pump();
    QTest::mouseClick(&peer(second), Qt::LeftButton, {}, {5, 5});
    pump();
    EXPECT_FALSE(peer_as<QRadioButton>(first).isChecked());
    EXPECT_TRUE(peer_as<QRadioButton>(second).isChecked());
    // BM_SETCHECK changes only the button it is sent to. If the peers used Qt's own exclusivity,
    // checking the first would clear the second and the two would no longer match their controls.
    SendMessageA(first, BM_SETCHECK, BST_CHECKED, 0);
    EXPECT_TRUE(peer_as<QRadioButton>(first).isChecked()) << "two checked when the program says so";
    EXPECT_TRUE(peer_as<QRadioButton>(second).isChecked());
}

TEST_F(ControlPeers, PressedPushButtonShowsDownWhileTheButtonIsHeld)
{
    HWND parent = top();
    HWND push = button(parent, BS_PUSHBUTTON);
    QPushButton &shown = peer_as<QPushButton>(push);
    pump();
    // Press and release are sent apart, with a pump after each, so the held state in between can
    // be seen. The parent gets its one command for the pair.
    QTest::mousePress(&shown, Qt::LeftButton, {}, {5, 5});
    pump();
    EXPECT_TRUE(shown.isDown());
    QTest::mouseRelease(&shown, Qt::LeftButton, {}, {5, 5});
    pump();
    EXPECT_FALSE(shown.isDown());
    EXPECT_EQ(heard_of(parent, {WM_COMMAND}).size(), 1u);
}

// The rectangle holds edges, not a size: the default {10, 10, 160, 90} makes a control 150 wide
// and 80 high.
HWND control(HWND parent, LPCSTR class_of, DWORD style, LPCSTR text, RECT at = {10, 10, 160, 90})
{
    HWND made = CreateWindowExA(0, class_of, text, WS_CHILD | WS_VISIBLE | style, at.left, at.top,
                                at.right - at.left, at.bottom - at.top, parent, nullptr, nullptr, nullptr);
    EXPECT_NE(made, nullptr);
    return made;
}

TEST_F(ControlPeers, EditPeerShowsItsFormsAndTheTextTypedIntoTheControl)
{
    HWND parent = top();
    HWND secret = control(parent, "Edit", ES_PASSWORD, "secret");
    QLineEdit &password = peer_as<QLineEdit>(secret);
    EXPECT_EQ(password.echoMode(), QLineEdit::Normal) << "the control's character, not Qt's bullet";
    // Six letters show as six mask characters. The control does the masking, so the widget holds
    // only the masked text and its echo mode stays normal.
    EXPECT_EQ(password.text(), QString("******"));
    SendMessageA(secret, EM_SETPASSWORDCHAR, '#', 0);
    EXPECT_EQ(password.text(), QString("######"));
    // A zero character turns the masking off, and the widget gets the real text.
    SendMessageA(secret, EM_SETPASSWORDCHAR, 0, 0);
    EXPECT_EQ(password.text(), QString("secret"));
    EXPECT_TRUE(peer_as<QLineEdit>(control(parent, "edit", ES_READONLY | ES_RIGHT, "")).isReadOnly());
    QPlainTextEdit &lines = peer_as<QPlainTextEdit>(control(parent, "EDIT", ES_MULTILINE, "one\r\ntwo"));
    // The control separates lines with "\r\n", while the widget's plain text uses "\n" alone.
    EXPECT_EQ(lines.toPlainText(), QString("one\ntwo"));

    HWND typed_into = control(parent, "Edit", 0, "");
    QLineEdit &shown = peer_as<QLineEdit>(typed_into);
    pump();
    // The keys go to the widget, but it stays empty until the control has handled them. If it also
    // inserted them itself, the letters could appear twice.
    QTest::keyClicks(&shown, "ab.");
    EXPECT_EQ(shown.text(), QString()) << "the peer waits for the control";
    pump();
    char text[16] = {};
    GetWindowTextA(typed_into, text, sizeof text);
    EXPECT_STREQ(text, "ab.");
    EXPECT_EQ(shown.text(), QString("ab."));
}

TEST_F(ControlPeers, StaticPeersShowTextWithoutPrefixAndEtchedLines)
{
    HWND parent = top();
    // A single '&' is a mark and is dropped, while a doubled one stands for one '&' in the text.
    EXPECT_EQ(peer_as<QLabel>(control(parent, "Static", SS_LEFT, "&Name && title:")).text(), QString("Name & title:"));
    EXPECT_EQ(peer_as<QLabel>(control(parent, "Static", SS_NOPREFIX, "a&b")).text(), QString("a&b"));
    EXPECT_EQ(peer_as<QFrame>(control(parent, "Static", SS_ETCHEDHORZ, "")).frameShape(), QFrame::HLine);
}

// Without SS_NOPREFIX the letter after '&' is underlined, as the buttons draw it; the pixels
// the mark adds lie under the first letter only. SS_NOPREFIX draws the '&' itself.
TEST_F(ControlPeers, StaticMnemonicIsUnderlinedAndNoPrefixDrawsTheAmpersand)
{
    HWND parent = top();
    // Each call adds another static to the same parent and gives its widget the same fixed size,
    // so two pictures can be compared pixel by pixel.
    auto picture = [&](DWORD style, LPCSTR text) {
        QWidget &shown = peer(control(parent, "Static", style, text));
        shown.resize(120, 30);
        return shown.grab().toImage();
    };
    QImage marked = picture(SS_LEFT, "&Name");
    QImage plain = picture(SS_NOPREFIX, "Name");
    ASSERT_EQ(marked.size(), plain.size());
    // GW_CHILD gives one of the statics made above. None was given a font, so any of them has the
    // right metrics.
    QFontMetrics metrics(peer(GetWindow(parent, GW_CHILD)).font());
    int changed = 0;
    for (int y = 0; y < marked.height(); ++y)
        for (int x = 0; x < marked.width(); ++x)
            if (marked.pixel(x, y) != plain.pixel(x, y)) {
                ++changed;
                // The text starts at the top, so the baseline lies at the font's ascent and a
                // changed pixel above it would be part of a letter. One extra pixel is allowed to
                // the right of the N.
                EXPECT_GE(y, metrics.ascent()) << "below the letters' baseline";
                EXPECT_LE(x, metrics.horizontalAdvance(QLatin1Char('N')) + 1) << "under the N alone";
            }
    EXPECT_GT(changed, 0) << "the N is underlined";
    // Both ways of writing it must draw "&Name" with a plain '&' and no underline.
    EXPECT_EQ(picture(SS_NOPREFIX, "&Name"), picture(SS_LEFT, "&&Name"));
}

// A text measured by DrawText in a memory device context, as a message box measures its text, fits the rectangle measured:
// the label spaces its lines by the font's height as DrawText does, not by Qt's wider spacing.
TEST_F(ControlPeers, StaticTextOfManyLinesFitsTheHeightDrawTextMeasures)
{
    HWND parent = top();
    const char *text = "Kiveled Volume has been made.\n\nKiveled Volume: D:\\\nMounted Drive: E:\\\n\nKeep it.";
    HWND label = control(parent, "Static", SS_LEFT | SS_NOPREFIX, text);
    HGDIOBJ font = GetStockObject(DEFAULT_GUI_FONT);
    SendMessageA(label, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ previous = SelectObject(dc, font);
    RECT measured{0, 0, 400, 0};
    // DT_CALCRECT draws nothing: it breaks lines at the given width of 400, then sets the bottom
    // to the text's height and the right edge to its widest line.
    DrawTextA(dc, text, -1, &measured, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
    SelectObject(dc, previous);
    DeleteDC(dc);
    QWidget &shown = peer(label);
    // The widget gets twice the measured height, so lines spaced too widely show up below the
    // limit instead of being cut off. The extra width keeps lines from breaking differently than
    // measured.
    shown.resize(measured.right + 10, measured.bottom * 2);
    QImage inked = shown.grab().toImage();
    // The same widget without text is the reference, so what differs between the two pictures is
    // the text alone.
    SetWindowTextA(label, "");
    QImage blank = shown.grab().toImage();
    // Rows are visited from the top down, so the last difference found is the lowest. If nothing
    // was drawn it stays -1 and the second check below fails.
    int lowest_ink = -1;
    for (int y = 0; y < inked.height(); ++y)
        for (int x = 0; x < inked.width(); ++x)
            if (inked.pixel(x, y) != blank.pixel(x, y))
                lowest_ink = y;
    QFontMetrics metrics(shown.font());
    EXPECT_LT(lowest_ink, measured.bottom) << "the last line is drawn inside the measured height";
    EXPECT_GE(lowest_ink, measured.bottom - metrics.ascent() - metrics.descent()) << "and the last line is drawn";
}

TEST_F(ControlPeers, ListBoxPeerShowsItemsAndTheSelectionAClickMakes)
{
    HWND parent = top();
    HWND list = control(parent, "ListBox", LBS_NOTIFY, "");
    for (const char *item : {"alpha", "beta", "gamma"})
        SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
    // Indexes count from zero, so this selects "beta".
    SendMessageA(list, LB_SETCURSEL, 1, 0);
    QListWidget &shown = peer_as<QListWidget>(list);
    ASSERT_EQ(shown.count(), 3);
    EXPECT_EQ(shown.item(2)->text(), QString("gamma"));
    EXPECT_EQ(shown.currentRow(), 1);
    pump();
    // The item's rectangle is in the viewport's coordinates, so the click goes to the viewport and
    // not to the list widget around it.
    QRect third = shown.visualItemRect(shown.item(2));
    QTest::mouseClick(shown.viewport(), Qt::LeftButton, {}, third.center());
    pump();
    // The control holds the selection. The widget's row is checked as well, because it has to
    // follow.
    EXPECT_EQ(SendMessageA(list, LB_GETCURSEL, 0, 0), 2);
    EXPECT_EQ(shown.currentRow(), 2);
}

} // namespace
} // namespace ui_qt_test
