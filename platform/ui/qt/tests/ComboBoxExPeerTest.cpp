// A ComboBoxEx32's inner box shows each item's image beside its text, the chosen item's own
// selected image, and the same pictures in its dropped list.
#include "BackedWindowFixture.h"

#include <commctrl.h>

#include <QComboBox>
#include <QListWidget>
#include <QTest>

#include <cstdint>

namespace ui_qt_test {
namespace {

// Puts images of known colours into a ComboBoxEx32 control and reads them back from the Qt peer's
// icons, so a picture is recognised by the colour at its centre. coloured_images builds the image
// list, centre_colour samples an icon, and the first test compares the two for the closed combo
// and for its dropped list. The second test compares sizes instead. Messages go to the outer
// control, while the QComboBox is the peer of the inner window that CBEM_GETCOMBOCONTROL returns,
// and both tests pump before they read a peer.
constexpr int image_size = 16;
// The image list's images: each a square of one colour.
constexpr COLORREF colours[] = {RGB(200, 30, 30), RGB(30, 160, 40), RGB(30, 60, 200)};

// The images are painted side by side in one strip of 48 x 16 pixels, which ImageList_Add divides
// into three by the list's image width. The caller owns the returned list and must destroy it.
HIMAGELIST coloured_images()
{
    constexpr int count = static_cast<int>(std::size(colours));
    HIMAGELIST images = ImageList_Create(image_size, image_size, ILC_COLOR32, count, 0);
    BITMAPINFO info{};
    // The negative height makes the rows run from the top down, so row y starts at pixel y * 48.
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), image_size * count, -image_size, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void *bits = nullptr;
    HBITMAP strip = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    auto *pixels = static_cast<std::uint32_t *>(bits);
    for (int y = 0; y < image_size; ++y)
        for (int x = 0; x < image_size * count; ++x) {
            COLORREF colour = colours[x / image_size];
            // A COLORREF keeps red in its lowest byte but a 32-bit DIB pixel keeps blue there, so
            // the channels are put together anew: RGB(200, 30, 30) becomes 0xFFC81E1E. The top
            // byte makes the pixel opaque.
            pixels[y * image_size * count + x] = 0xFF000000u | (GetRValue(colour) << 16) | (GetGValue(colour) << 8) |
                                                GetBValue(colour);
        }
    ImageList_Add(images, strip, nullptr);
    // The list has its own copy of the pixels by now, so the strip can go.
    DeleteObject(strip);
    return images;
}

COLORREF centre_colour(const QIcon &icon)
{
    QImage image = icon.pixmap(image_size, image_size).toImage();
    // CLR_INVALID equals none of the colours, so an item without an icon fails the comparison.
    if (image.isNull())
        return CLR_INVALID;
    QColor at = image.pixelColor(image.width() / 2, image.height() / 2);
    return RGB(at.red(), at.green(), at.blue());
}

class ComboBoxExPeer : public BackedWindowTest {};

TEST_F(ComboBoxExPeer, ItemsShowTheirImagesAndTheChosenItsSelectedImage)
{
    HWND parent = top(WS_POPUP | WS_VISIBLE, {100, 100, 400, 300});
    HWND ex = CreateWindowExA(0, WC_COMBOBOXEXA, "", WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST, 10, 10, 200, 120,
                              parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(61)), nullptr, nullptr);
    ASSERT_NE(ex, nullptr);
    HIMAGELIST images = coloured_images();
    SendMessageA(ex, CBEM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(images));
    const char *names[] = {"Local Disk (C:)", "Removable Disk (F:)"};
    for (int at = 0; at < 2; ++at) {
        COMBOBOXEXITEMA item{};
        item.mask = CBEIF_TEXT | CBEIF_IMAGE | CBEIF_SELECTEDIMAGE;
        item.iItem = at;
        item.pszText = const_cast<LPSTR>(names[at]);
        item.iImage = at;
        // Both items share the blue image 2 as their selected image, while their own images are 0
        // and 1, so blue can only come from the selected image.
        item.iSelectedImage = 2;
        ASSERT_EQ(SendMessageA(ex, CBEM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item)), at);
    }
    SendMessageA(ex, CB_SETCURSEL, 1, 0);
    pump();
    auto inner = reinterpret_cast<HWND>(SendMessageA(ex, CBEM_GETCOMBOCONTROL, 0, 0));
    QComboBox &shown = peer_as<QComboBox>(inner);
    ASSERT_EQ(shown.count(), 2);
    EXPECT_EQ(centre_colour(shown.itemIcon(0)), colours[0]);
    EXPECT_EQ(centre_colour(shown.itemIcon(1)), colours[2]) << "the chosen item shows its selected image";

    // Another image given to an item shows at once.
    COMBOBOXEXITEMA change{};
    // The mask names the image alone, so the item's text and selected image stay as they were.
    change.mask = CBEIF_IMAGE;
    change.iItem = 0;
    change.iImage = 1;
    SendMessageA(ex, CBEM_SETITEMA, 0, reinterpret_cast<LPARAM>(&change));
    pump();
    EXPECT_EQ(centre_colour(shown.itemIcon(0)), colours[1]);

    QTest::mouseClick(&shown, Qt::LeftButton, {}, {10, 5});
    pump();
    QListWidget *list = shown.findChild<QListWidget *>();
    ASSERT_NE(list, nullptr);
    // The dropped list must agree with the combo: item 0 has its new green image, item 1 is still
    // the chosen one and blue.
    ASSERT_EQ(list->count(), 2);
    EXPECT_EQ(centre_colour(list->item(0)->icon()), colours[1]);
    EXPECT_EQ(centre_colour(list->item(1)->icon()), colours[2]);
    // The control goes before the image list it draws from; destroying the control does not
    // destroy the list.
    DestroyWindow(ex);
    ImageList_Destroy(images);
}

// The template's height is the height the list drops to; on the screen the control is only its
// closed field, so nothing of it lies unpainted over the controls below (the Search dialog's
// buttons).
TEST_F(ComboBoxExPeer, ShowsOnlyItsClosedFieldNotTheHeightItsListDropsTo)
{
    HWND parent = top(WS_POPUP | WS_VISIBLE, {100, 100, 400, 300});
    HWND ex = CreateWindowExA(0, WC_COMBOBOXEXA, "", WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST, 10, 10, 200, 120,
                              parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(61)), nullptr, nullptr);
    ASSERT_NE(ex, nullptr);
    auto inner = reinterpret_cast<HWND>(SendMessageA(ex, CBEM_GETCOMBOCONTROL, 0, 0));
    ASSERT_NE(inner, nullptr);
    pump();
    // The control was created 120 high, so a height below 60 shows that the given height was not
    // taken for the closed field.
    EXPECT_LT(peer(ex).height(), 60);
    EXPECT_EQ(peer(ex).height(), peer(inner).height());
    MoveWindow(ex, 20, 30, 220, 150, TRUE);
    pump();
    // Position and width follow the move, but the height of 150 is again replaced by the inner
    // combo's own height.
    EXPECT_EQ(peer(ex).geometry(), QRect(20, 30, 220, peer(inner).height()));
}

} // namespace
} // namespace ui_qt_test
