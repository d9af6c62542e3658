// The non-client metrics a program reads and sets, in both forms of the record.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>

namespace {

class NonClientMetricsTest : public ::testing::Test {
protected:
    void SetUp() override { saved_ = read(); }
    // Puts the metrics back after each test, so that what one test sets does not reach the next.
    void TearDown() override { SystemParametersInfoA(SPI_SETNONCLIENTMETRICS, sizeof saved_, &saved_, 0); }

    static NONCLIENTMETRICSA read()
    {
        NONCLIENTMETRICSA metrics{};
        // The size must be filled in before the call, because it tells which form of the record is
        // meant.
        metrics.cbSize = sizeof metrics;
        EXPECT_TRUE(SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0));
        return metrics;
    }

    NONCLIENTMETRICSA saved_{};
};

TEST_F(NonClientMetricsTest, TheClassicFacesAndSizesComeFirst)
{
    NONCLIENTMETRICSA metrics = read();
    // The full form has 344 bytes; the short form lacks the 4 bytes of the padded border and has
    // 340.
    EXPECT_EQ(metrics.cbSize, 344u);
    EXPECT_STREQ(metrics.lfMenuFont.lfFaceName, "MS Sans Serif");
    EXPECT_STREQ(metrics.lfMessageFont.lfFaceName, "MS Shell Dlg");
    EXPECT_EQ(metrics.lfCaptionFont.lfWeight, FW_BOLD);
    // A negative height asks for the height of the characters, not of the whole cell.
    EXPECT_EQ(metrics.lfMenuFont.lfHeight, -11);
    EXPECT_EQ(metrics.iScrollWidth, GetSystemMetrics(SM_CXVSCROLL));
}

TEST_F(NonClientMetricsTest, ASetCopyIsWhatTheNextReadGivesAndTheSavedOneRestores)
{
    // Starting from the saved record keeps cbSize and all other members valid. The status font is
    // left as it was, to show that a set does not spread to it.
    NONCLIENTMETRICSA japanese = saved_;
    for (LOGFONTA *font : {&japanese.lfCaptionFont, &japanese.lfMenuFont, &japanese.lfMessageFont})
        std::strcpy(font->lfFaceName, "MS UI Gothic");
    ASSERT_TRUE(SystemParametersInfoA(SPI_SETNONCLIENTMETRICS, sizeof japanese, &japanese, 0));
    NONCLIENTMETRICSA now = read();
    EXPECT_STREQ(now.lfCaptionFont.lfFaceName, "MS UI Gothic");
    EXPECT_STREQ(now.lfMenuFont.lfFaceName, "MS UI Gothic");
    EXPECT_STREQ(now.lfMessageFont.lfFaceName, "MS UI Gothic");
    EXPECT_STREQ(now.lfStatusFont.lfFaceName, saved_.lfStatusFont.lfFaceName);

    ASSERT_TRUE(SystemParametersInfoA(SPI_SETNONCLIENTMETRICS, sizeof saved_, &saved_, 0));
    now = read();
    // This compares every byte, including those after the end of each face name, so the record
    // must be stored and returned whole.
    EXPECT_EQ(std::memcmp(&now, &saved_, sizeof now), 0);
}

// The record without the padded border: read up to it, and a set leaves the border alone.
TEST_F(NonClientMetricsTest, TheShortFormStopsBeforeThePaddedBorder)
{
    NONCLIENTMETRICSA wide = saved_;
    // A known value to look for after the short set below.
    wide.iPaddedBorderWidth = 4;
    ASSERT_TRUE(SystemParametersInfoA(SPI_SETNONCLIENTMETRICS, sizeof wide, &wide, 0));

    NONCLIENTMETRICSA short_form{};
    // Fills the whole record so that a write past the 340 bytes would show in the border, the last
    // member.
    std::memset(&short_form, 0x5A, sizeof short_form);
    short_form.cbSize = 340;
    ASSERT_TRUE(SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, 340, &short_form, 0));
    EXPECT_EQ(short_form.cbSize, 340u);
    EXPECT_STREQ(short_form.lfMenuFont.lfFaceName, saved_.lfMenuFont.lfFaceName);
    EXPECT_EQ(short_form.iPaddedBorderWidth, 0x5A5A5A5A); // untouched past the record

    std::strcpy(short_form.lfMenuFont.lfFaceName, "Tahoma");
    // Only the first 340 bytes are taken. The border keeps the 4 set through the full form, not
    // the fill pattern that this record still holds there.
    ASSERT_TRUE(SystemParametersInfoA(SPI_SETNONCLIENTMETRICS, 340, &short_form, 0));
    NONCLIENTMETRICSA now = read();
    EXPECT_STREQ(now.lfMenuFont.lfFaceName, "Tahoma");
    EXPECT_EQ(now.iPaddedBorderWidth, 4);
}

TEST_F(NonClientMetricsTest, ARecordOfAnotherSizeIsRefusedAndChangesNothing)
{
    struct Case {
        UINT action;
        // Goes into cbSize, while `parameter` is the size passed to the call itself.
        UINT record_size;
        UINT parameter;
    };
    // A record is refused when the two sizes differ, even if each is valid alone, as 344 with 340,
    // and when they agree on a size that is neither 340 nor 344, such as 345.
    const Case cases[] = {
        {SPI_GETNONCLIENTMETRICS, 0, 344},   {SPI_GETNONCLIENTMETRICS, 500, 500},
        {SPI_GETNONCLIENTMETRICS, 344, 340}, {SPI_SETNONCLIENTMETRICS, 100, 100},
        {SPI_SETNONCLIENTMETRICS, 344, 340}, {SPI_SETNONCLIENTMETRICS, 345, 345},
    };
    for (const Case &c : cases) {
        NONCLIENTMETRICSA metrics = saved_;
        // If a refused set were stored after all, this name would turn up in the read below.
        std::strcpy(metrics.lfMenuFont.lfFaceName, "Refused");
        metrics.cbSize = c.record_size;
        SetLastError(0);
        EXPECT_FALSE(SystemParametersInfoA(c.action, c.parameter, &metrics, 0)) << c.action << " " << c.record_size;
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
        EXPECT_STREQ(read().lfMenuFont.lfFaceName, saved_.lfMenuFont.lfFaceName);
    }
    EXPECT_FALSE(SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, 344, nullptr, 0));
}

} // namespace
