// A password typed into an edit's widget: the widget shows only the control's marks, so once the
// control is gone no copy of what was typed is left in the widget, in Qt's heap or in the model.
#include "BackedWindowFixture.h"
#include "MemorySearch.h"

#include <QLineEdit>
#include <QTest>

#include <unistd.h>

#include <random>

namespace ui_qt_test {
namespace {

using base::testing::describe;
using base::testing::find_in_process;
using base::testing::MaskedText;

// The allocators keep their list links in the first bytes of a freed block: the search looks
// for the rest.
constexpr std::size_t untraced_head = 16;
constexpr std::size_t password_length = 48;

class EditPeerResidue : public BackedWindowTest {};

TEST_F(EditPeerResidue, KeysTypedIntoAPasswordWidgetLeaveNoCopyOnceTheControlIsGone)
{
    HWND parent = top();
    HWND edit = CreateWindowExA(0, "Edit", "", WS_CHILD | WS_VISIBLE | ES_PASSWORD | ES_AUTOHSCROLL, 10, 10, 200, 24,
                                parent, nullptr, nullptr, nullptr);
    ASSERT_NE(edit, nullptr);
    QLineEdit &widget = peer_as<QLineEdit>(edit);
    pump();
    static constexpr char alphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device random;
    MaskedText traces;
    for (std::size_t i = 0; i < password_length; i++) {
        char typed = alphabet[random() % (sizeof alphabet - 1)];
        if (i >= untraced_head)
            traces.append(typed);
        QTest::keyClick(&widget, typed);
        pump();
    }
    EXPECT_EQ(widget.text(), QString(password_length, QChar('*')));
    EXPECT_EQ(GetWindowTextLengthA(edit), static_cast<int>(password_length));
    EXPECT_NE(describe(find_in_process(getpid(), traces.patterns())), "") << "the search sees it in the control";
    DestroyWindow(edit);
    pump();
    EXPECT_EQ(describe(find_in_process(getpid(), traces.patterns())), "");
}

} // namespace
} // namespace ui_qt_test
