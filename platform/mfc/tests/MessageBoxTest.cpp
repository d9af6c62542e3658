/*
 * Checks AfxMessageBox through the message sink, which answers from a script and records the text,
 * caption and style of each box.
 */
#include <afxwin.h>

#include "win32/user32/MessageSink.h"

#include <gtest/gtest.h>

namespace {

using win32::ui::MessageSink;

TEST(AfxMessageBox, ShowsTheTextUnderTheProgramNameAndReturnsTheAnswer)
{
    MessageSink &sink = MessageSink::instance();
    sink.clear();
    sink.script_answers({IDNO});
    EXPECT_EQ(AfxMessageBox("Unmount anyway?", MB_YESNO | MB_ICONEXCLAMATION), IDNO);
    // The script held one answer, so this box gets IDOK, and its missing style counts as MB_OK.
    EXPECT_EQ(AfxMessageBox("LoadMountList failed"), IDOK);

    auto shown = sink.shown();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].text, "Unmount anyway?");
    EXPECT_EQ(shown[0].caption, "korv_mfc_tests");
    EXPECT_EQ(shown[0].style, static_cast<UINT>(MB_YESNO | MB_ICONEXCLAMATION));
    EXPECT_EQ(shown[1].style, static_cast<UINT>(MB_OK));
    sink.clear();
}

} // namespace
