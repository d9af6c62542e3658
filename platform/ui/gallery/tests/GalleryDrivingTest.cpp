// The gallery driven as a person would: the model's controls do what Windows' do, and the
// driver's acts reach them through the input path.
#include "GalleryFixture.h"

namespace gallery_test {
namespace {

// Each edit is clicked, typed into and read back. The limited edit keeps the first five of eight
// characters, the read-only one takes the focus but no text, and a newline typed into the notes is
// held as a carriage return and line feed.
TEST_F(GalleryTest, TypedTextLandsInEachEditAsItsStylesAllow)
{
    drive([&] {
        struct Case {
            int edit;
            const char *typed;
            const char *held;
        } cases[] = {
            {IDC_NAME, "Ada Lovelace", "Ada Lovelace"},
            {IDC_PASSWORD, "s3cret!", "s3cret!"},
            {IDC_READONLY, "more", "Fixed text"},
            {IDC_RIGHT, "42", "42"},
            {IDC_LIMITED, "abcdefgh", "abcde"},
            {IDC_NOTES, "one\ntwo", "one\r\ntwo"},
        };
        for (const Case &c : cases) {
            ASSERT_TRUE(driver.click(item(c.edit))) << c.edit;
            // Typing names the main window and not an edit, so the focus decides where the text
            // lands.
            EXPECT_EQ(focused_id(), c.edit);
            ASSERT_TRUE(driver.type(main, c.typed)) << c.edit;
            EXPECT_EQ(text(c.edit), c.held) << c.typed;
        }
    });
}

TEST_F(GalleryTest, ClicksCycleCheckBoxesThroughTheirStates)
{
    drive([&] {
        std::vector<std::optional<int>> two_state, three_state;
        for (int click = 0; click < 3; ++click) {
            ASSERT_TRUE(driver.click(item(IDC_CHECK)));
            two_state.push_back(state(IDC_CHECK).check);
            ASSERT_TRUE(driver.click(item(IDC_THREE)));
            three_state.push_back(state(IDC_THREE).check);
        }
        using V = std::vector<std::optional<int>>;
        // Three clicks bring the two-state box back to checked, while the three-state box passes
        // through indeterminate and ends unchecked.
        EXPECT_EQ(two_state, (V{BST_CHECKED, BST_UNCHECKED, BST_CHECKED}));
        EXPECT_EQ(three_state, (V{BST_CHECKED, BST_INDETERMINATE, BST_UNCHECKED}));
        // Space on the focused box toggles it as a click does.
        ASSERT_TRUE(driver.press(main, "Space"));
        // The three-state box was clicked last, so it has the focus; Space takes it from unchecked
        // on to checked.
        EXPECT_EQ(state(IDC_THREE).check, BST_CHECKED);
    });
}

TEST_F(GalleryTest, ArrowKeysMoveTheCheckWithinARadioGroupOnly)
{
    drive([&] {
        // The values come in the order red, green, blue, small, large. A control without a check
        // state shows as -1, so it cannot pass for an unchecked button.
        auto checks = [&] {
            std::vector<int> checked;
            for (int id : {IDC_RED, IDC_GREEN, IDC_BLUE, IDC_SMALL, IDC_LARGE})
                checked.push_back(state(id).check.value_or(-1));
            return checked;
        };
        // The state that initialise() sets: the first button of each group.
        EXPECT_EQ(checks(), (std::vector<int>{1, 0, 0, 1, 0}));
        // Red is checked already; the click is there to give it the focus, from which the arrows
        // start.
        ASSERT_TRUE(driver.click(item(IDC_RED)));
        ASSERT_TRUE(driver.press(main, "Down"));
        EXPECT_EQ(focused_id(), IDC_GREEN);
        EXPECT_EQ(checks(), (std::vector<int>{0, 1, 0, 1, 0}));
        // Two steps from green: blue, then round to red.
        ASSERT_TRUE(driver.press(main, "Down Down"));
        // The group wraps round from its last button to its first.
        EXPECT_EQ(focused_id(), IDC_RED);
        EXPECT_EQ(checks(), (std::vector<int>{1, 0, 0, 1, 0}));
        ASSERT_TRUE(driver.press(main, "Up"));
        // Up from red wraps the other way, to blue. The size group keeps its 1, 0 throughout.
        EXPECT_EQ(checks(), (std::vector<int>{0, 0, 1, 1, 0}));
    });
}

// A multi-line edit keeps Tab for its text, so the walk goes on past it from the list.
TEST_F(GalleryTest, TabWalksTheTabStopsInTemplateOrderAndShiftTabWalksBack)
{
    drive([&] {
        // Returns one entry more than the steps taken, as the control focused at the start is
        // listed first.
        auto walk = [&](int steps) {
            std::vector<int> visited{focused_id()};
            for (int step = 0; step < steps; ++step) {
                EXPECT_TRUE(driver.press(main, "Tab"));
                visited.push_back(focused_id());
            }
            return visited;
        };
        // Eleven steps give twelve entries. Each radio group is a single stop, at its checked
        // button, and the notes appear twice because the last Tab stays in them.
        EXPECT_EQ(walk(11), (std::vector<int>{IDC_CHECK, IDC_THREE, IDC_RED, IDC_SMALL, IDC_DETAILS, IDC_NAME,
                                              IDC_PASSWORD, IDC_READONLY, IDC_RIGHT, IDC_LIMITED, IDC_NOTES, IDC_NOTES}));
        // Choosing also moves the focus to the list, which carries the walk past the notes.
        ASSERT_TRUE(driver.choose(item(IDC_LIST), "Alpha"));
        // The sixth Tab wraps from Cancel to the first check box. Two steps back from there pass
        // Cancel and reach OK.
        EXPECT_EQ(walk(6),
                  (std::vector<int>{IDC_LIST, IDC_DROPLIST, IDC_DROPDOWN, IDC_COUNT, IDOK, IDCANCEL, IDC_CHECK}));
        ASSERT_TRUE(driver.press(main, "Shift+Tab Shift+Tab"));
        EXPECT_EQ(focused_id(), IDOK);
    });
}

TEST_F(GalleryTest, EnterEndsWithOkKeepingWhatWasTyped)
{
    int ended = drive([&] {
        ASSERT_TRUE(driver.click(item(IDC_NAME)));
        ASSERT_TRUE(driver.type(main, "Grace"));
        ASSERT_TRUE(driver.press(main, "Enter"));
    });
    EXPECT_EQ(ended, IDOK);
    // The leading newline ties the match to the start of a report line. The edit is still
    // "focused" because Enter triggers the default button without moving the focus, and end()
    // reads the controls before they are destroyed.
    EXPECT_NE(gallery->report().find("\n1012 Edit \"Grace\" focused at "), std::string::npos) << gallery->report();
}

TEST_F(GalleryTest, EscEndsWithCancel)
{
    int ended = drive([&] { ASSERT_TRUE(driver.press(main, "Esc")); });
    EXPECT_EQ(ended, IDCANCEL);
    // Only OK gathers a report, so Cancel leaves it empty.
    EXPECT_EQ(gallery->report(), "");
}

TEST_F(GalleryTest, ChoosingItemsSelectsThemAndTellsTheDialog)
{
    drive([&] {
        struct Case {
            int control;
            const char *item;
            int selection;
            const char *told;
        } cases[] = {
            {IDC_DROPLIST, "Three", 2, "Combo: Three"},
            {IDC_DROPDOWN, "Water", 2, "Combo: Water"},
            {IDC_LIST, "Bravo", 1, "List: Bravo"},
            // Scrolled out of the list's sight: reached with the arrows.
            {IDC_LIST, "Hotel", 7, "List: Hotel"},
            {IDC_DROPLIST, "One", 0, "Combo: One"},
        };
        // The told text is written by show_choice() on a selection-change notification, so it
        // proves that the dialog heard of the choice and not just that the index moved. "One"
        // comes after "Three" in the same control, so that it is a real change from index 2 to 0.
        for (const Case &c : cases) {
            ASSERT_TRUE(driver.choose(item(c.control), c.item)) << c.item;
            EXPECT_EQ(state(c.control).selection, c.selection) << c.item;
            EXPECT_EQ(text(IDC_CHOSEN), c.told) << c.item;
        }
        EXPECT_EQ(text(IDC_DROPDOWN), "Water");
        // A choice is refused both for an item the list lacks and for a control that has no items.
        EXPECT_FALSE(driver.choose(item(IDC_LIST), "Zulu"));
        EXPECT_FALSE(driver.choose(item(IDC_NAME), "Alpha"));
    });
}

TEST_F(GalleryTest, MenuCommandsAndTheirAcceleratorsDoTheSame)
{
    int ended = drive([&] {
        // Menu paths are given with the ampersands here and without them further down; both forms
        // find the item.
        ASSERT_TRUE(driver.pick_menu(main, "&View/&Details..."));
        HWND details = driver.window({{}, {}, IDD_DETAILS});
        ASSERT_NE(details, nullptr);
        EXPECT_EQ(details, gallery->details());
        // Esc reaches the Details dialog as IDCANCEL, and its WM_DESTROY clears the gallery's
        // handle.
        ASSERT_TRUE(driver.press(details, "Esc"));
        EXPECT_EQ(gallery->details(), nullptr);

        // Ctrl+D opens the same dialog, which takes the name typed so far.
        ASSERT_TRUE(driver.click(item(IDC_NAME)));
        ASSERT_TRUE(driver.type(main, "Kay"));
        ASSERT_TRUE(driver.press(main, "Ctrl+D"));
        details = driver.window({"Details", {}, {}});
        ASSERT_NE(details, nullptr);
        EXPECT_EQ(driver.state(driver.control(details, IDC_DETAIL_TEXT)).text, "Kay");

        // Time moves only by these calls: two periods give two ticks.
        ASSERT_TRUE(driver.run_time(clock, main, 2 * ui::gallery::tick_interval));
        EXPECT_EQ(text(IDC_TICKS), "2");
        ASSERT_TRUE(driver.press(main, "F5"));
        EXPECT_EQ(text(IDC_TICKS), "0");
        // Brings the counter to 1 again, so that the menu's reset has something to undo.
        ASSERT_TRUE(driver.run_time(clock, main, ui::gallery::tick_interval));
        ASSERT_TRUE(driver.pick_menu(main, "File/Reset ticks"));
        EXPECT_EQ(text(IDC_TICKS), "0");

        EXPECT_FALSE(driver.pick_menu(main, "&File/&Print"));
        EXPECT_FALSE(driver.pick_menu(main, "&Edit"));
        // Details, opened by Ctrl+D, is still open here; Exit has to take it down too, which the
        // last check confirms.
        ASSERT_TRUE(driver.pick_menu(main, "&File/E&xit"));
    });
    EXPECT_EQ(ended, ID_FILE_EXIT);
    EXPECT_EQ(gallery->details(), nullptr);
}

TEST_F(GalleryTest, TheTimerTicksWhileTheAboutBoxIsOpen)
{
    win32::ui::MessageSink::instance().show_boxes(true);
    drive([&] {
        // The extra 10 ms keep each reading clear of a tick's boundary: 1010 ms give 1 tick, 4010
        // give 4 and 5010 give 5.
        ASSERT_TRUE(driver.run_time(clock, main, ui::gallery::tick_interval + 10));
        EXPECT_EQ(text(IDC_TICKS), "1");
        ASSERT_TRUE(driver.pick_menu(main, "&Help/&About..."));
        HWND box = driver.window({"About the gallery", "#32770", {}});
        ASSERT_NE(box, nullptr);
        EXPECT_FALSE(IsWindowEnabled(main)) << "the box is modal to the gallery";
        ASSERT_TRUE(driver.run_time(clock, main, 3 * ui::gallery::tick_interval));
        EXPECT_EQ(text(IDC_TICKS), "4");
        ASSERT_TRUE(driver.press(box, "Enter"));
        EXPECT_FALSE(IsWindow(box));
        EXPECT_TRUE(IsWindowEnabled(main));
        ASSERT_TRUE(driver.run_time(clock, main, ui::gallery::tick_interval));
        EXPECT_EQ(text(IDC_TICKS), "5");
    });
    // The sink is shared by the whole process, so the setting is taken back before other tests
    // run.
    win32::ui::MessageSink::instance().show_boxes(std::nullopt);
    auto shown = win32::ui::MessageSink::instance().shown();
    // One box exactly, as the fixture clears the sink before each test.
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].caption, "About the gallery");
    EXPECT_EQ(shown[0].text, "Korvana's gallery of controls.");
}

TEST_F(GalleryTest, AScriptAnswersTheAboutBoxWithoutShowingIt)
{
    drive([&] {
        // The answer is set before the menu command, so MessageBoxA returns without a window and
        // the gallery is never disabled.
        driver.answer_boxes({IDOK});
        ASSERT_TRUE(driver.pick_menu(main, "&Help/&About..."));
        EXPECT_TRUE(IsWindowEnabled(main)) << "no modal box is open";
        EXPECT_EQ(ui::driver::Driver(50).window({"About the gallery", {}, {}}), nullptr);
        ASSERT_EQ(driver.boxes().size(), 1u);
        EXPECT_EQ(driver.boxes()[0].style, static_cast<UINT>(MB_OK | MB_ICONINFORMATION));
    });
}

TEST_F(GalleryTest, ClicksAtAPointGoToTheControlLyingThere)
{
    drive([&] {
        RECT box{};
        GetWindowRect(item(IDC_CHECK), &box);
        // Three pixels in from the box's corner. GetWindowRect gives screen coordinates, while the
        // click takes a point in the main window's client area, hence the conversion.
        POINT inside{box.left + 3, box.top + 3};
        ScreenToClient(main, &inside);
        ASSERT_TRUE(driver.click_at(main, inside));
        EXPECT_EQ(state(IDC_CHECK).check, BST_CHECKED);
        EXPECT_EQ(focused_id(), IDC_CHECK);
    });
}

} // namespace
} // namespace gallery_test
