// SetCursor's system cursors as the application's pointer under Qt.
#include "BackedWindowFixture.h"

#include <QGuiApplication>

namespace ui_qt_test {
namespace {

// SetCursor sets one pointer for the whole application, so each check reads Qt's override cursor
// rather than any window's. TearDown goes back to the arrow, which is expected to leave no
// override behind.
class CursorShapes : public BackedWindowTest {
protected:
    void TearDown() override
    {
        SetCursor(LoadCursorA(nullptr, IDC_ARROW));
        BackedWindowTest::TearDown();
    }

    static std::optional<Qt::CursorShape> shown()
    {
        // Null here means no override is set, so the arrow reads as nullopt, not as
        // Qt::ArrowCursor.
        const QCursor *cursor = QGuiApplication::overrideCursor();
        return cursor ? std::optional<Qt::CursorShape>(cursor->shape()) : std::nullopt;
    }
};

TEST_F(CursorShapes, TheHourglassOverridesThePointerUntilTheArrowComesBack)
{
    SetCursor(LoadCursorA(nullptr, IDC_WAIT));
    EXPECT_EQ(shown(), Qt::WaitCursor);
    SetCursor(LoadCursorA(nullptr, IDC_IBEAM));
    EXPECT_EQ(shown(), Qt::IBeamCursor);
    SetCursor(nullptr);
    EXPECT_EQ(shown(), Qt::BlankCursor);
    SetCursor(LoadCursorA(nullptr, IDC_ARROW));
    EXPECT_EQ(shown(), std::nullopt);
}

} // namespace
} // namespace ui_qt_test
