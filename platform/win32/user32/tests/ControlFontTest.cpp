// The standard controls keep the font WM_SETFONT gives them and answer it from WM_GETFONT, as
// a dialog's title set in bold relies on; no font of their own means the system font.
#include "ControlFixture.h"

namespace user32_test {
namespace {

class ControlFont : public ControlTest, public testing::WithParamInterface<const char *> {
protected:
    void TearDown() override
    {
        if (font_)
            DeleteObject(font_);
        ControlTest::TearDown();
    }

    HFONT bold_font()
    {
        font_ = CreateFontA(-13, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, ANSI_CHARSET, 0, 0, 0, 0, "Tahoma");
        return font_;
    }

    static HFONT font_of(HWND window) { return reinterpret_cast<HFONT>(SendMessageA(window, WM_GETFONT, 0, 0)); }

    static bool waits_for_paint(HWND window)
    {
        RECT update{};
        return GetUpdateRect(window, &update, FALSE) != FALSE;
    }

private:
    HFONT font_ = nullptr;
};

TEST_P(ControlFont, KeepsTheFontItWasGivenUntilTheSystemFontIsAskedForAgain)
{
    HWND made = control(GetParam(), 0, 1006, "Mount Volume");
    EXPECT_EQ(font_of(made), nullptr);
    HFONT bold = bold_font();
    ASSERT_NE(bold, nullptr);
    EXPECT_EQ(SendMessageA(made, WM_SETFONT, reinterpret_cast<WPARAM>(bold), FALSE), 0);
    EXPECT_EQ(font_of(made), bold);
    // Another control of the same class keeps its own.
    EXPECT_EQ(font_of(control(GetParam(), 0, 1007)), nullptr);
    SendMessageA(made, WM_SETFONT, 0, FALSE);
    EXPECT_EQ(font_of(made), nullptr);
}

TEST_P(ControlFont, RedrawsOnlyWhenAsked)
{
    HWND made = control(GetParam(), 0, 1006, "Mount Volume");
    pump();
    ValidateRect(made, nullptr);
    HFONT bold = bold_font();
    SendMessageA(made, WM_SETFONT, reinterpret_cast<WPARAM>(bold), FALSE);
    EXPECT_FALSE(waits_for_paint(made));
    SendMessageA(made, WM_SETFONT, reinterpret_cast<WPARAM>(bold), TRUE);
    EXPECT_TRUE(waits_for_paint(made));
}

INSTANTIATE_TEST_SUITE_P(StandardClasses, ControlFont, testing::Values("Button", "Edit", "Static", "ListBox", "ComboBox"),
                         [](const testing::TestParamInfo<const char *> &info) { return std::string(info.param); });

} // namespace
} // namespace user32_test
