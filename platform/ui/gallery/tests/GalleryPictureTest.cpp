// The gallery as a person sees it, against the picture kept in the tree: a change of layout,
// font or drawing shows as a mismatch, and the picture taken is written beside the kept one for
// a person to look at (and to keep, when the change was meant).
#include "GalleryFixture.h"
#include "GalleryPicture.h"

#include <QImage>

#include <filesystem>

namespace gallery_test {
namespace {

namespace fs = std::filesystem;

TEST(GalleryLikeness, SmallDifferencesPassAndLargerOnesShow)
{
    QImage base(100, 50, QImage::Format_ARGB32);
    base.fill(qRgb(200, 200, 200));
    struct Case {
        const char *what;
        int changed_pixels;
        int by;
        bool alike;
    } cases[] = {
        {"nothing changed", 0, 0, true},
        {"many pixels a little", 5000, 20, true},
        {"a few pixels a lot", 25, 200, true},
        {"a line of pixels a lot", 100, 200, false},
    };
    for (const Case &c : cases) {
        QImage changed = base.copy();
        for (int i = 0; i < c.changed_pixels; ++i)
            changed.setPixel(i % 100, i / 100, qRgb(200 - c.by, 200, 200));
        EXPECT_EQ(unlikeness(base, changed).empty(), c.alike) << c.what;
    }
    EXPECT_FALSE(unlikeness(base, base.copy(0, 0, 100, 49)).empty()) << "another size";
}

TEST_F(GalleryTest, TheGalleryLooksAsItsKeptPicture)
{
    fs::path kept = fs::path(GALLERY_PICTURES) / "gallery.png";
    fs::path taken = fs::temp_directory_path() / ("gallery-" + std::to_string(::getpid()) + ".png");
    fs::path beside = fs::path(GALLERY_PICTURES) / "gallery.actual.png";
    drive([&] { ASSERT_TRUE(driver.snapshot(main, taken.string())); });
    QImage actual(QString::fromStdString(taken.string()));
    ASSERT_FALSE(actual.isNull()) << "the snapshot is no PNG";
    QImage expected(QString::fromStdString(kept.string()));
    std::string differs = expected.isNull() ? "there is no kept picture" : unlikeness(expected, actual);
    if (differs.empty()) {
        fs::remove(beside);
    } else {
        fs::copy_file(taken, beside, fs::copy_options::overwrite_existing);
        ADD_FAILURE() << "the gallery looks otherwise than " << kept << ": " << differs << "; what it looks like now is in "
                      << beside;
    }
    fs::remove(taken);
}

} // namespace
} // namespace gallery_test
