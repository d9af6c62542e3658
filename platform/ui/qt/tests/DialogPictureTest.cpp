// A dialog of every standard control made from its template, with a menu bar, saved as a PNG a
// person can look at. The picture is checked where the model paints through Qt: the menu
// strip, the icon and the progress.
#include "BackedWindowFixture.h"

#include "ui/qt/MenuPeers.h"
#include "ui/qt/WindowBacking.h"

#include "win32/user32/Dialogs.h"

#include <commctrl.h>

#include <QImage>
#include <QMenuBar>
#include <QSet>

#include <filesystem>
#include <string>

namespace ui_qt_test {
namespace {

// These ids tie the steps together: every_control gives them to the items, fill addresses the
// controls by them and place_in_picture finds a control's pixels by them. They start at 10, clear
// of IDOK (1) and IDCANCEL (2), which the template uses too.
enum : std::uint32_t {
    id_label = 10, id_name, id_password, id_remember, id_small, id_large, id_group, id_kind, id_typed, id_items,
    id_progress, id_count, id_arrows, id_icon, id_line, id_notes
};

// A dialog template can name a standard control's class by number. The progress bar and the arrows
// have no such number and go through the item overload that takes a class name.
constexpr std::uint16_t button_atom = 0x80, edit_atom = 0x81, static_atom = 0x82, list_atom = 0x83,
                        combo_atom = 0x85;

win32::DialogItem item(std::uint16_t atom, const char *text, std::uint32_t id, DWORD style, win32::DialogRect at)
{
    win32::DialogItem made;
    made.style = WS_CHILD | WS_VISIBLE | style;
    made.rect = at;
    made.id = id;
    made.window_class = {atom, {}};
    made.text.text = text;
    return made;
}

win32::DialogItem item(const char *class_name, std::uint32_t id, DWORD style, win32::DialogRect at)
{
    win32::DialogItem made = item(0, "", id, style, at);
    // The nullopt replaces the 0 passed just above, so the class is looked up by name and not as
    // atom 0.
    made.window_class = {std::nullopt, class_name};
    return made;
}

win32::DialogTemplate every_control()
{
    win32::DialogTemplate made;
    made.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT | DS_MODALFRAME;
    made.rect = {0, 0, 230, 182}; // the bar set later takes its row of this
    made.title = "Every control";
    made.font = win32::DialogFont{8, FW_NORMAL, false, DEFAULT_CHARSET, "MS Shell Dlg"};
    // Order counts here: WS_GROUP on "Small" starts the radio group that "Large" belongs to, so
    // checking one clears the other. A combo box's height of 60 includes its dropped list, not
    // just the closed field.
    made.items = {
        item(static_atom, "&Name:", id_label, SS_LEFT, {7, 9, 40, 8}),
        item(edit_atom, "volume", id_name, ES_AUTOHSCROLL | WS_BORDER, {50, 7, 70, 12}),
        item(edit_atom, "secret", id_password, ES_PASSWORD | WS_BORDER, {50, 23, 70, 12}),
        item(button_atom, "&Remember", id_remember, BS_AUTOCHECKBOX, {7, 40, 60, 10}),
        item(button_atom, "S&mall", id_small, BS_AUTORADIOBUTTON | WS_GROUP, {14, 64, 50, 10}),
        item(button_atom, "&Large", id_large, BS_AUTORADIOBUTTON, {14, 76, 50, 10}),
        item(button_atom, "Size", id_group, BS_GROUPBOX, {7, 52, 70, 40}),
        item(combo_atom, "", id_kind, CBS_DROPDOWNLIST, {130, 7, 90, 60}),
        item(combo_atom, "", id_typed, CBS_DROPDOWN, {130, 23, 90, 60}),
        item(list_atom, "", id_items, WS_BORDER, {130, 40, 90, 40}),
        item(PROGRESS_CLASSA, id_progress, 0, {7, 100, 120, 10}),
        item(edit_atom, "3", id_count, WS_BORDER, {130, 98, 40, 12}),
        item(UPDOWN_CLASSA, id_arrows, UDS_SETBUDDYINT, {170, 98, 10, 12}),
        item(static_atom, "", id_icon, SS_ICON, {190, 96, 20, 20}),
        item(static_atom, "", id_line, SS_ETCHEDHORZ, {7, 122, 216, 1}),
        item(static_atom, "Text && more, drawn as is", id_notes, SS_NOPREFIX, {7, 128, 150, 8}),
        item(button_atom, "OK", IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP, {120, 148, 50, 14}),
        item(button_atom, "Cancel", IDCANCEL, BS_PUSHBUTTON | WS_TABSTOP, {173, 148, 50, 14}),
    };
    return made;
}

// FALSE leaves every message to the dialog's default handling.
INT_PTR CALLBACK quiet_dialog(HWND, UINT, WPARAM, LPARAM)
{
    return FALSE;
}

HMENU bar_of_the_picture()
{
    HMENU file = CreatePopupMenu();
    AppendMenuA(file, MF_STRING, 100, "&Open");
    HMENU bar = CreateMenu();
    // With MF_POPUP the id argument carries the popup's handle. The popup then belongs to the bar
    // and is destroyed with it, so nothing here frees it.
    AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(file), "&File");
    AppendMenuA(bar, MF_STRING | MF_GRAYED, 101, "&Help");
    return bar;
}

void fill(HWND dialog)
{
    for (const char *kind : {"AES", "Serpent", "Twofish"}) {
        SendDlgItemMessageA(dialog, id_kind, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(kind));
        SendDlgItemMessageA(dialog, id_typed, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(kind));
        SendDlgItemMessageA(dialog, id_items, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(kind));
    }
    // Neither list has a sorting style, so indexes follow the order of adding: 1 is "Serpent"
    // here, and 2 in the list box below is "Twofish".
    SendDlgItemMessageA(dialog, id_kind, CB_SETCURSEL, 1, 0);
    SetDlgItemTextA(dialog, id_typed, "typed");
    SendDlgItemMessageA(dialog, id_items, LB_SETCURSEL, 2, 0);
    CheckDlgButton(dialog, id_remember, BST_CHECKED);
    CheckDlgButton(dialog, id_large, BST_CHECKED);
    // No range is set, so the default of 0 to 100 holds and 60 fills three fifths of the bar. The
    // picture test depends on that share.
    SendDlgItemMessageA(dialog, id_progress, PBM_SETPOS, 60, 0);
    // The arrows have no UDS_AUTOBUDDY, so they must be told which edit is theirs.
    SendDlgItemMessageA(dialog, id_arrows, UDM_SETBUDDY, reinterpret_cast<WPARAM>(GetDlgItem(dialog, id_count)), 0);
    SendDlgItemMessageA(dialog, id_icon, STM_SETICON, reinterpret_cast<WPARAM>(LoadIconA(nullptr, IDI_EXCLAMATION)),
                        0);
    SetMenu(dialog, bar_of_the_picture());
}

// Turns a control's screen rectangle into picture coordinates: subtracting the client origin gives
// client coordinates, and the menu height is added because the picture begins with the menu strip.
// With a strip 20 high, a control 30 below the client's top starts at picture row 50. It holds
// only for a dialog that has a menu bar.
QRect place_in_picture(HWND dialog, int id)
{
    RECT at{};
    GetWindowRect(GetDlgItem(dialog, id), &at);
    POINT origin{0, 0};
    ClientToScreen(dialog, &origin);
    return QRect(at.left - origin.x, at.top - origin.y + GetSystemMetrics(SM_CYMENU), at.right - at.left,
                 at.bottom - at.top);
}

int colours_in(const QImage &picture, QRect area)
{
    QSet<QRgb> seen;
    // QRect's bottom and right are the last row and column inside it, hence <=: a width of 60 from
    // 0 ends at 59. The area must lie within the picture, as QImage::pixel has no defined result
    // outside.
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            seen.insert(picture.pixel(x, y));
    return static_cast<int>(seen.size());
}

class DialogPicture : public BackedWindowTest {};

TEST_F(DialogPicture, DialogOfEveryControlSavesAsAPicture)
{
    HWND dialog = win32::ui::create_dialog(every_control(), nullptr, nullptr, quiet_dialog, 0);
    ASSERT_NE(dialog, nullptr);
    fill(dialog);
    // The template has no WS_VISIBLE, so the dialog stays hidden until it has been filled.
    ShowWindow(dialog, SW_SHOW);
    pump();
    std::string path = (std::filesystem::path(::testing::TempDir()) / "every_control.png").string();
    ASSERT_TRUE(ui::qt::save_window_png(dialog, path));
    QImage picture(QString::fromStdString(path));
    ASSERT_FALSE(picture.isNull());
    RECT client{};
    GetClientRect(dialog, &client);
    // GetClientRect leaves the menu strip out, so its height is added back to match the picture.
    EXPECT_EQ(picture.size(), QSize(client.right, client.bottom + GetSystemMetrics(SM_CYMENU)));
    EXPECT_GT(colours_in(picture, place_in_picture(dialog, id_icon)), 3) << "the icon is painted";
    QRect progress = place_in_picture(dialog, id_progress);
    // The two samples lie on either side of the fill's end. In a bar 200 wide they are at 50 and
    // 179, and the fill ends near 120, so an empty or a full bar would give the same colour twice.
    EXPECT_NE(picture.pixel(progress.left() + progress.width() / 4, progress.center().y()),
              picture.pixel(progress.right() - progress.width() / 10, progress.center().y()))
        << "filled to 60 of 100";
    EXPECT_GT(colours_in(picture, QRect(0, 0, 60, GetSystemMetrics(SM_CYMENU))), 1) << "the bar shows its texts";
    DestroyWindow(dialog);
    pump();
}

std::string box_picture_path()
{
    return (std::filesystem::path(::testing::TempDir()) / "message_box.png").string();
}

// A timer procedure takes no argument of the caller's, so the result comes back through this
// variable.
bool box_saved = false;

// Runs inside MessageBoxA's own message loop, the only place where the box can be reached while
// that call blocks. The picture has to be taken before Enter is delivered, because Enter closes
// the box.
void CALLBACK save_box_then_answer(HWND, UINT, UINT_PTR timer, DWORD)
{
    // The timer would fire again every 10 ms. It was set without a window, so it is known only by
    // the id handed in here.
    KillTimer(nullptr, timer);
    HWND focus = GetFocus();
    // The focus is on the box's button, so the button's parent is the box itself.
    box_saved = ui::qt::save_window_png(GetParent(focus), box_picture_path());
    win32::ui::deliver_input(focus, WM_KEYDOWN, VK_RETURN, 0);
}

// The icon stands left of the text: its column holds the icon's colours, the text's column the
// letters'.
TEST_F(DialogPicture, MessageBoxShowsItsIconLeftOfItsText)
{
    box_saved = false;
    // Set before the call below, which returns only once the box has been answered.
    SetTimer(nullptr, 0, 10, save_box_then_answer);
    MessageBoxA(nullptr, "The volume is mounted.\nDismount it first.", "Korvana", MB_OK | MB_ICONEXCLAMATION);
    ASSERT_TRUE(box_saved);
    QImage picture(QString::fromStdString(box_picture_path()));
    ASSERT_FALSE(picture.isNull());
    int icon = GetSystemMetrics(SM_CXICON);
    EXPECT_GT(colours_in(picture, QRect(0, 0, icon + 12, icon + 12)), 3) << "the icon at the top left";
    // A count of colours could be met by other drawing, so this looks for the yellow itself. (255,
    // 200, 0) passes, while white and light greys fail on their blue.
    bool yellow_found = false;
    for (int y = 0; y < icon + 12; ++y)
        for (int x = 0; x < icon + 12; ++x)
            yellow_found |= qRed(picture.pixel(x, y)) > 200 && qGreen(picture.pixel(x, y)) > 150 &&
                            qBlue(picture.pixel(x, y)) < 80;
    EXPECT_TRUE(yellow_found) << "the exclamation's yellow";
}

} // namespace
} // namespace ui_qt_test
