// A dialog made from a compiled template: its controls in template order at the template's
// rects scaled by the font's base units, the font handed to each, and failures that leave nothing.
#include "DialogFixture.h"

namespace user32_test {
namespace {

// Builds dialogs from templates and measures what came out: rectangles, order, fonts, styles and
// stored longs, and for bad templates the error and the absence of a window. Rectangles are read
// in screen coordinates and mapped as two points into the dialog's client area, where they can be
// compared with scaled template units.
RECT client_rect_in(HWND dialog, HWND control)
{
    RECT rect{};
    GetWindowRect(control, &rect);
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT *>(&rect), 2);
    return rect;
}

// Without a font system the 8-point dialog font measures 5 x 11 a cell (the null canvas), so one
// dialog unit is 5/4 pixels across and 11/8 down, rounded as MulDiv rounds.
TEST_F(DialogTest, ControlsLieAtTheirTemplateRectsInDialogUnits)
{
    HWND dialog = options();
    ASSERT_NE(dialog, nullptr);
    // Position and size are scaled and rounded apart, then added. For the name edit, y 5 gives
    // 6.875, so 7, and height 12 gives 16.5, so 17: the bottom is 24, where scaling 5 + 12 at once
    // would give 23.
    struct Case {
        int id;
        RECT pixels;
    } cases[] = {
        {IDC_LABEL, {9, 10, 59, 21}},     // 7,7 40x8
        {IDC_NAME, {63, 7, 188, 24}},     // 50,5 100x12
        {IDC_KIND, {100, 50, 175, 119}},  // 80,36 60x50
        {IDOK, {113, 138, 176, 157}},     // 90,100 50x14
    };
    for (const Case &c : cases) {
        RECT rect = client_rect_in(dialog, GetDlgItem(dialog, c.id));
        EXPECT_EQ(rect.left, c.pixels.left) << c.id;
        EXPECT_EQ(rect.top, c.pixels.top) << c.id;
        EXPECT_EQ(rect.right, c.pixels.right) << c.id;
        EXPECT_EQ(rect.bottom, c.pixels.bottom) << c.id;
    }
    RECT client{};
    GetClientRect(dialog, &client);
    // 250 by 165 pixels are 200 by 120 dialog units. They measure the client area, so a frame and
    // caption come on top of them.
    EXPECT_EQ(client.right, 250);
    EXPECT_EQ(client.bottom, 165);
    // Four units across and eight down make exactly one base unit, so the result reads back the 5
    // x 11 cell.
    RECT mapped{4, 8, 8, 16};
    ASSERT_TRUE(MapDialogRect(dialog, &mapped));
    EXPECT_EQ(mapped.left, 5);
    EXPECT_EQ(mapped.top, 11);
}

TEST_F(DialogTest, ControlsComeInTemplateOrderWithTheDialogFont)
{
    HWND dialog = options();
    ASSERT_NE(dialog, nullptr);
    std::vector<int> order;
    // Walks the children from the top of the z-order down, which is also the order Tab follows.
    for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        order.push_back(GetDlgCtrlID(child));
    EXPECT_EQ(order, (std::vector<int>{IDC_LABEL, IDC_NAME, IDC_REMEMBER, IDC_SMALL, IDC_MEDIUM, IDC_LARGE, IDC_KIND,
                                       IDC_ITEMS, IDC_APPLY, IDOK, IDCANCEL}));
    auto font = reinterpret_cast<HFONT>(SendMessageA(dialog, WM_GETFONT, 0, 0));
    ASSERT_NE(font, nullptr);
    // Checked before the loop, which would pass without comparing anything if no control had been
    // given a font.
    ASSERT_EQ(fonts_given().size(), order.size());
    for (const auto &[control, given] : fonts_given())
        EXPECT_EQ(given, font) << GetDlgCtrlID(control);
    // The low word is the default button's id, the high word the mark that there is one.
    EXPECT_EQ(SendMessageA(dialog, DM_GETDEFID, 0, 0), MAKELONG(IDOK, DC_HASDEFID));
    EXPECT_TRUE(GetWindowLongPtrA(GetDlgItem(dialog, IDC_MEDIUM), GWL_STYLE) & WS_CHILD);
}

TEST_F(DialogTest, AModalFrameDialogIsAPopupOfTheDialogClassWithItsLongs)
{
    HWND dialog = options();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(GetWindowLongPtrA(dialog, GWL_EXSTYLE) & WS_EX_DLGMODALFRAME);
    EXPECT_EQ(GetWindowLongPtrA(dialog, DWLP_DLGPROC), reinterpret_cast<LONG_PTR>(ending_procedure));
    // The call returns the previous value, so 0 shows that the user long starts out cleared.
    EXPECT_EQ(SetWindowLongPtrA(dialog, DWLP_USER, 77), 0);
    EXPECT_EQ(GetWindowLongPtrA(dialog, DWLP_USER), 77);
    char title[32] = {};
    GetWindowTextA(dialog, title, sizeof title);
    EXPECT_STREQ(title, "Options");
    EXPECT_FALSE(IsWindowVisible(dialog)) << "the template has no WS_VISIBLE";
}

TEST_F(DialogTest, FailuresLeaveNoWindowAndSayWhy)
{
    struct Case {
        int id;
        DWORD error;
    } cases[] = {{IDD_UNKNOWN_CLASS, ERROR_CANNOT_FIND_WND_CLASS}, {4242, ERROR_RESOURCE_NAME_NOT_FOUND}};
    for (const Case &c : cases) {
        // A new top-level window goes to the front of the desktop's children, so a leftover would
        // show up as a different first child.
        HWND before = GetWindow(GetDesktopWindow(), GW_CHILD);
        // Cleared so that the error of an earlier call cannot pass for this one's.
        SetLastError(0);
        EXPECT_EQ(CreateDialogParamA(nullptr, MAKEINTRESOURCE(c.id), nullptr, ending_procedure, 0), nullptr) << c.id;
        EXPECT_EQ(GetLastError(), c.error) << c.id;
        EXPECT_EQ(GetWindow(GetDesktopWindow(), GW_CHILD), before) << c.id;
        // The modal call returns the dialog's integer result, so failure is -1 here and not null.
        EXPECT_EQ(DialogBoxParamA(nullptr, MAKEINTRESOURCE(c.id), nullptr, ending_procedure, 0), -1) << c.id;
    }
}

} // namespace
} // namespace user32_test
