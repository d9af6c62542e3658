// CImageList over the image-list calls: made from a bitmap resource, drawn through a CDC, and
// owned by its object unless detached.
#include "DibFixture.h"

#include <afxcmn.h>

namespace {

// The initializer exists for its side effect: the environment is registered before main runs the
// tests, and GoogleTest then owns it.
const auto *const qt_painting = ::testing::AddGlobalTestEnvironment(new QtPaintingEnvironment);

constexpr UINT strip_resource = 300;

using ImageListObject = DibTest;

TEST_F(ImageListObject, ResourceStripDrawsThroughTheDeviceContext)
{
    CImageList images;
    ASSERT_TRUE(images.Create(strip_resource, 4, 1, CLR_DEFAULT));
    EXPECT_EQ(images.GetImageCount(), 2);
    paint(RGB(0, 0, 255));
    CDC *dc = CDC::FromHandle(dc_);
    ASSERT_TRUE(images.Draw(dc, 0, CPoint(0, 0), ILD_TRANSPARENT));
    // Images are 4 pixels wide, so this one covers x from 8 to 11. Pixel (11, 3) is masked and
    // still shows the blue beneath, because the list has no background colour yet.
    ASSERT_TRUE(images.Draw(dc, 1, CPoint(8, 0), ILD_NORMAL));
    EXPECT_EQ(pixel(0, 0), RGB(0, 0, 255));
    EXPECT_EQ(pixel(1, 0), RGB(255, 0, 0));
    EXPECT_EQ(pixel(8, 0), RGB(0, 255, 0));
    EXPECT_EQ(pixel(11, 3), RGB(0, 0, 255));
    // The call returns the colour it replaces. With a background set, ILD_NORMAL fills the masked
    // pixels, so the same corner turns cyan on the next draw.
    EXPECT_EQ(images.SetBkColor(RGB(0, 255, 255)), CLR_NONE);
    ASSERT_TRUE(images.Draw(dc, 1, CPoint(8, 0), ILD_NORMAL));
    EXPECT_EQ(pixel(11, 3), RGB(0, 255, 255));
    EXPECT_FALSE(images.Create(9, 4, 1, CLR_DEFAULT));
    CWnd::DeleteTempMap();
}

TEST(ImageListOwnership, ObjectDestroysItsListUnlessDetached)
{
    HIMAGELIST kept = nullptr;
    HIMAGELIST destroyed = nullptr;
    {
        CImageList detached, owned;
        ASSERT_TRUE(detached.Create(16, 16, ILC_COLOR32 | ILC_MASK, 1, 1));
        ASSERT_TRUE(owned.Create(16, 16, ILC_COLOR32, 1, 1));
        EXPECT_FALSE(owned.Create(16, 16, ILC_COLOR32, 1, 1));
        EXPECT_EQ(CImageList::FromHandle(owned.GetSafeHandle()), &owned);
        // The conversion only copies the handle; owned keeps the list and destroys it at the end
        // of the block, while Detach on the next line gives the other list up.
        destroyed = owned;
        kept = detached.Detach();
        EXPECT_EQ(detached.GetSafeHandle(), nullptr);
    }
    int cx = 0, cy = 0;
    EXPECT_TRUE(ImageList_GetIconSize(kept, &cx, &cy));
    EXPECT_FALSE(ImageList_GetIconSize(destroyed, &cx, &cy));

    // A foreign list gets a temporary object that leaves the list alone when it goes.
    CImageList *temporary = CImageList::FromHandle(kept);
    ASSERT_NE(temporary, nullptr);
    EXPECT_EQ(temporary->GetSafeHandle(), kept);
    CWnd::DeleteTempMap();
    EXPECT_TRUE(ImageList_GetIconSize(kept, &cx, &cy));

    CImageList attached;
    ASSERT_TRUE(attached.Attach(kept));
    // Deleting also empties the object, so the second call finds nothing to delete and returns
    // FALSE.
    EXPECT_TRUE(attached.DeleteImageList());
    EXPECT_FALSE(attached.DeleteImageList());
    EXPECT_FALSE(ImageList_GetIconSize(kept, &cx, &cy));
}

} // namespace
