// What a password edit leaves behind: after its text was erased, replaced or the control
// destroyed, the characters typed into it are nowhere in the process's memory, however the text
// grew and shrank on the way.
#include "ControlFixture.h"
#include "MemorySearch.h"

#include <unistd.h>

#include <random>

namespace user32_test {
namespace {

using base::testing::describe;
using base::testing::find_in_process;
using base::testing::MaskedText;

// The allocator keeps its list links in the first bytes of a freed block: the search looks for
// the rest, which a block freed unwiped still holds.
constexpr std::size_t untraced_head = 16;

class EditResidue : public ControlTest {
protected:
    // Random letters typed one by one, each made and dropped on the spot, so that the test holds
    // the password only masked.
    void type_secret(HWND edit, std::size_t length)
    {
        static constexpr char alphabet[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
        std::random_device random;
        traces = MaskedText();
        for (std::size_t i = 0; i < length; i++) {
            char typed = alphabet[random() % (sizeof alphabet - 1)];
            if (i >= untraced_head)
                traces.append(typed);
            input(edit, WM_CHAR, static_cast<unsigned char>(typed), 1);
        }
    }

    std::string sightings() const { return describe(find_in_process(getpid(), traces.patterns())); }

    MaskedText traces;
};

TEST_F(EditResidue, ATypedPasswordLeavesNoCopyOnceErasedReplacedOrDestroyed)
{
    struct Case {
        const char *what;
        std::size_t length;
        void (*end)(HWND edit);
    };
    const Case cases[] = {
        {"erased by backspace", 40,
         [](HWND edit) {
             for (int i = 0; i < 40; i++)
                 input(edit, WM_CHAR, '\b', 1);
         }},
        {"replaced by the program", 40, [](HWND edit) { SetWindowTextA(edit, ""); }},
        {"selected and typed over", 40,
         [](HWND edit) {
             SendMessageA(edit, EM_SETSEL, 0, -1);
             input(edit, WM_CHAR, 'x', 1);
         }},
        {"grown past its first storage, then destroyed", 200, [](HWND edit) { DestroyWindow(edit); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        HWND edit = control("Edit", ES_PASSWORD | ES_AUTOHSCROLL, 1);
        type_secret(edit, c.length);
        EXPECT_NE(sightings(), "") << "the search sees the password where it is";
        c.end(edit);
        EXPECT_EQ(sightings(), "");
    }
}

} // namespace
} // namespace user32_test
