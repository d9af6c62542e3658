/*
 * Shows boxes through MessageBoxA and checks the answers given and the record the sink keeps.
 */
#include "win32/user32/MessageSink.h"

#include <windows.h>

#include <gtest/gtest.h>

namespace {

using win32::ui::MessageSink;

TEST(MessageSink, RecordsEveryBoxAndAnswersFromTheScript)
{
    MessageSink &sink = MessageSink::instance();
    // The sink is one shared instance, so boxes from earlier tests must go first.
    sink.clear();
    sink.script_answers({IDNO});
    EXPECT_EQ(MessageBoxA(nullptr, "Really?", "Korvana", MB_YESNO | MB_ICONEXCLAMATION), IDNO);
    // The script's single answer is spent; unscripted boxes get IDYES or IDOK, by their buttons.
    EXPECT_EQ(MessageBoxA(nullptr, "Again?", "Korvana", MB_YESNO), IDYES);
    EXPECT_EQ(MessageBoxA(nullptr, "Done", nullptr, MB_OK), IDOK);

    auto shown = sink.shown();
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[0].text, "Really?");
    EXPECT_EQ(shown[0].caption, "Korvana");
    EXPECT_EQ(shown[0].style, static_cast<UINT>(MB_YESNO | MB_ICONEXCLAMATION));
    EXPECT_EQ(shown[2].caption, "Error");
    sink.clear();
}

} // namespace
