// Image statics of a dialog template that name their icon or bitmap by number: made with the
// image loaded from the dialog's module, and sized to it unless they keep their own size.
#include <windows.h>

#include <gtest/gtest.h>

namespace {

constexpr int pictures_dialog = 30;
constexpr int picture_icon = 31;
constexpr int picture_bitmap = 32;
constexpr int icon_control = 1100;
constexpr int bitmap_control = 1101;
constexpr int kept_control = 1102;

SIZE client_size(HWND window)
{
    RECT client{};
    GetClientRect(window, &client);
    return {client.right, client.bottom};
}

SIZE bitmap_size(HBITMAP bitmap)
{
    BITMAP described{};
    EXPECT_NE(GetObjectA(bitmap, sizeof described, &described), 0);
    return {described.bmWidth, described.bmHeight};
}

// An icon without a colour bitmap keeps both its masks in one bitmap, one above the other, so a 32
// x 64 mask means a 32 x 32 icon.
SIZE icon_size(HICON icon)
{
    ICONINFO info{};
    EXPECT_TRUE(GetIconInfo(icon, &info));
    SIZE size = bitmap_size(info.hbmColor ? info.hbmColor : info.hbmMask);
    if (!info.hbmColor)
        size.cy /= 2;
    // GetIconInfo gives the caller bitmaps of its own, which would leak if not deleted here. A
    // null colour bitmap is harmless to DeleteObject.
    DeleteObject(info.hbmMask);
    DeleteObject(info.hbmColor);
    return size;
}

INT_PTR CALLBACK quiet_dialog(HWND, UINT, WPARAM, LPARAM)
{
    return FALSE;
}

// EXPECT_EQ could not find this operator from inside gtest, as argument-dependent lookup does not
// reach into an unnamed namespace; hence the EXPECT_TRUE comparisons in the test.
bool operator==(SIZE a, SIZE b)
{
    return a.cx == b.cx && a.cy == b.cy;
}

TEST(TemplateImages, NumberedIconAndBitmapAreLoadedFromTheModuleAndSizeTheirStatics)
{
    HWND dialog = CreateDialogParamA(nullptr, MAKEINTRESOURCEA(pictures_dialog), nullptr, quiet_dialog, 0);
    ASSERT_NE(dialog, nullptr);
    auto icon = reinterpret_cast<HICON>(SendDlgItemMessageA(dialog, icon_control, STM_GETICON, 0, 0));
    auto bitmap = reinterpret_cast<HBITMAP>(SendDlgItemMessageA(dialog, bitmap_control, STM_GETIMAGE, IMAGE_BITMAP, 0));
    ASSERT_NE(icon, nullptr);
    ASSERT_NE(bitmap, nullptr);

    HICON same_icon = LoadIconA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(picture_icon));
    EXPECT_TRUE(icon_size(icon) == icon_size(same_icon));
    EXPECT_TRUE(client_size(GetDlgItem(dialog, icon_control)) == icon_size(icon)) << "not the template's 60 x 60";
    HBITMAP same_bitmap = LoadBitmapA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(picture_bitmap));
    EXPECT_TRUE(bitmap_size(bitmap) == bitmap_size(same_bitmap));
    EXPECT_TRUE(client_size(GetDlgItem(dialog, bitmap_control)) == bitmap_size(bitmap));

    HWND kept = GetDlgItem(dialog, kept_control);
    EXPECT_NE(SendMessageA(kept, STM_GETICON, 0, 0), 0);
    RECT as_made{};
    GetClientRect(kept, &as_made);
    // Dialog units depend on the dialog's font: 50 across is 50 * base width / 4 pixels and 20
    // down is 20 * base height / 8. The dialog is asked to convert them, so no pixel size is fixed
    // here.
    RECT in_units{0, 0, 50, 20};
    MapDialogRect(dialog, &in_units);
    EXPECT_EQ(as_made.right, in_units.right) << "SS_REALSIZECONTROL keeps the template's size";
    EXPECT_EQ(as_made.bottom, in_units.bottom);
    DestroyIcon(same_icon);
    DeleteObject(same_bitmap);
    DestroyWindow(dialog);
}

} // namespace
