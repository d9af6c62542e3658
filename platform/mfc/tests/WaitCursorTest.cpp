// The wait cursor shown through the backing while command targets work, nested and restored.
#include <afxwin.h>

#include "SurfaceBacking.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The ordinals behind IDC_ARROW, IDC_IBEAM and IDC_WAIT, in the form the backing records them.
constexpr WORD arrow = 32512;
constexpr WORD ibeam = 32513;
constexpr WORD hourglass = 32514;

class WaitCursor : public ::testing::Test {
protected:
    void SetUp() override
    {
        win32::ui::set_backing(&backing);
        ::SetCursor(::LoadCursorA(nullptr, IDC_ARROW));
        // The arrow set just above is only a known starting point and must not show in the
        // recorded list.
        backing.cursors.clear();
    }
    // The backing is a member of the fixture, so it has to be taken out before the fixture goes.
    void TearDown() override { win32::ui::set_backing(nullptr); }

    mfc_test::SurfaceBacking backing;
    CCmdTarget target;
};

TEST_F(WaitCursor, NestedWaitsShowTheHourglassOnceAndTheCursorBeforeAfterTheLast)
{
    target.BeginWaitCursor();
    EXPECT_EQ(::GetCursor(), ::LoadCursorA(nullptr, IDC_WAIT));
    target.BeginWaitCursor();
    target.EndWaitCursor();
    EXPECT_EQ(::GetCursor(), ::LoadCursorA(nullptr, IDC_WAIT)) << "one wait is still on";
    target.EndWaitCursor();
    EXPECT_EQ(::GetCursor(), ::LoadCursorA(nullptr, IDC_ARROW));
    // Two begins and two ends leave only two changes: the inner pair shows nothing new.
    EXPECT_EQ(backing.cursors, (std::vector<WORD>{hourglass, arrow}));

    // If this surplus end took the count to -1, the next begin would only bring it back to 0 and
    // show no hourglass.
    target.EndWaitCursor();
    target.BeginWaitCursor();
    EXPECT_EQ(::GetCursor(), ::LoadCursorA(nullptr, IDC_WAIT)) << "an end too many is forgotten";
    target.EndWaitCursor();
}

TEST_F(WaitCursor, RestoreShowsTheHourglassAgainOnlyWhileAWaitLasts)
{
    target.BeginWaitCursor();
    ::SetCursor(::LoadCursorA(nullptr, IDC_IBEAM));
    target.RestoreWaitCursor();
    EXPECT_EQ(::GetCursor(), ::LoadCursorA(nullptr, IDC_WAIT));
    // Brings back the arrow from before the wait, not the beam set during it.
    target.EndWaitCursor();
    ::SetCursor(::LoadCursorA(nullptr, IDC_IBEAM));
    target.RestoreWaitCursor();
    EXPECT_EQ(::GetCursor(), ::LoadCursorA(nullptr, IDC_IBEAM));
    EXPECT_EQ(backing.cursors, (std::vector<WORD>{hourglass, ibeam, hourglass, arrow, ibeam}));
}

TEST(Cursors, OnlyTheSystemsCursorsLoadAndAreSet)
{
    EXPECT_EQ(::LoadCursorA(nullptr, IDC_WAIT), ::LoadCursorA(nullptr, IDC_WAIT));
    EXPECT_NE(::LoadCursorA(nullptr, IDC_WAIT), ::LoadCursorA(nullptr, IDC_ARROW));
    EXPECT_EQ(::LoadCursorA(nullptr, MAKEINTRESOURCEA(1)), nullptr);
    EXPECT_EQ(::LoadCursorA(GetModuleHandleA(nullptr), IDC_WAIT), nullptr);
    HCURSOR before = ::GetCursor();
    // Clears the error first, so the code checked below can only come from the refused SetCursor.
    SetLastError(0);
    EXPECT_EQ(::SetCursor(reinterpret_cast<HCURSOR>(0x1234)), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_CURSOR_HANDLE));
    EXPECT_EQ(::GetCursor(), before);
}

} // namespace
