/*
 * Checks that strings are found by id in a table registered for the program, and that CString and
 * AfxMessageBox use what is found there. The table is set up before the tests run; message boxes
 * go to a sink that answers from a script and keeps what was shown. The sink and the resource
 * handle are shared by the whole process, so the tests put them back.
 */
#include <afxwin.h>

#include "win32/user32/MessageSink.h"
#include "win32/user32/StringResources.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using win32::StringResource;

// Must stay above the table, which copies or refers to it while the file's objects are initialised
// in order.
const std::string long_text(1000, 'L');

// The literal in entry 170 is split because a hex escape takes in all hex digits that follow, and
// the b and e of the word would be among them.
const StringResource program_strings[] = {
    {146, "Failed to load the driver."},
    {160, "Files or folders are being used. Do you want to force unmount? "},
    {170, "\xC3\x9C" "bersicht"},
    {171, long_text},
};
const win32::StringTableRegistration program_table{"", program_strings};

TEST(CStringLoadString, TakesTheWholeTextOfTheEntry)
{
    // Starts with a text, so that both replacing it and emptying it for the missing id 999 can be
    // seen.
    CString text("old");
    ASSERT_TRUE(text.LoadString(146));
    EXPECT_STREQ(text, "Failed to load the driver.");
    ASSERT_TRUE(text.LoadString(170));
    EXPECT_STREQ(text, "\xC3\x9C" "bersicht");
    ASSERT_TRUE(text.LoadString(171));
    EXPECT_EQ(std::string(text), long_text);
    EXPECT_FALSE(text.LoadString(999));
    EXPECT_TRUE(text.IsEmpty());
}

TEST(AfxMessageBoxById, ShowsTheEntrysText)
{
    win32::ui::MessageSink &sink = win32::ui::MessageSink::instance();
    sink.clear();
    // One answer for two boxes: the first returns IDNO from the script, the second falls back to
    // IDOK.
    sink.script_answers({IDNO});
    EXPECT_EQ(AfxMessageBox(160, MB_YESNO | MB_ICONEXCLAMATION), IDNO);
    EXPECT_EQ(AfxMessageBox(146), IDOK);
    auto shown = sink.shown();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].text, "Files or folders are being used. Do you want to force unmount? ");
    EXPECT_EQ(shown[0].style, static_cast<UINT>(MB_YESNO | MB_ICONEXCLAMATION));
    EXPECT_EQ(shown[1].text, "Failed to load the driver.");
    sink.clear();
}

TEST(AfxResourceHandle, IsTheProgramsModuleUntilAnotherIsSet)
{
    EXPECT_EQ(AfxGetResourceHandle(), GetModuleHandleA(nullptr));
    // Only a value that differs from the program's module. No strings are registered for it, so
    // the lookup below fails.
    AfxSetResourceHandle(reinterpret_cast<HINSTANCE>(0x1234));
    EXPECT_EQ(AfxGetResourceHandle(), reinterpret_cast<HINSTANCE>(0x1234));
    CString text;
    EXPECT_FALSE(text.LoadString(146));
    // Null means the program's own module again; left out, later lookups in this process would
    // fail.
    AfxSetResourceHandle(nullptr);
    EXPECT_TRUE(text.LoadString(146));
}

} // namespace
