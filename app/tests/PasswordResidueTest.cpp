// What the password prompt leaves behind: once it has closed and its caller has wiped the copy it
// handed in, the expected password is nowhere in the program's memory, in narrow characters or
// in UTF-16, however the prompt ended.
#include "MemorySearch.h"
#include "PasswordDialogFixture.h"

#include "app/KVpassWord.h"
#include "base/Wipe.h"
#include "engine/WipeText.h"

#include <random>

namespace app::testing {
namespace {

using base::testing::describe;
using base::testing::find_in_process;
using base::testing::MaskedText;

constexpr std::size_t password_length = 64;
// The allocator keeps its list links in the first bytes of a freed block: the search looks for
// the rest, which a copy freed unwiped still holds.
constexpr std::size_t untraced_head = 16;

class PromptResidue : public PasswordDialogs {
protected:
    // Random letters and digits put together here and handed out in one copy, which the test's
    // own copy is wiped after; the search keeps only masked traces of it.
    CString make_secret()
    {
        static constexpr char alphabet[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
        char secret[password_length + 1] = {};
        std::random_device random;
        traces = MaskedText();
        for (std::size_t i = 0; i < password_length; i++) {
            secret[i] = alphabet[random() % (sizeof alphabet - 1)];
            if (i >= untraced_head)
                traces.append(secret[i]);
        }
        CString handed(secret);
        base::wipe(secret, sizeof secret);
        return handed;
    }

    std::string sightings() const { return describe(find_in_process(getpid(), traces.patterns())); }

    MaskedText traces;
};

// The expected password never passes through an edit, whose text the window model keeps as
// long as it likes; whatever copy of it the prompt made is the prompt's own.
TEST_F(PromptResidue, TheKnownPasswordPromptKeepsNoCopyOfTheExpectedOne)
{
    struct Case {
        const char *what;
        std::deque<Step> steps;
    };
    const Case cases[] = {
        {"cancelled", {type(IDC_TYPED_PASSWORD, "wrong"), click(IDCANCEL)}},
        {"three wrong tries",
         {type(IDC_TYPED_PASSWORD, "one"), click(IDOK), type(IDC_TYPED_PASSWORD, "two"), click(IDOK),
          type(IDC_TYPED_PASSWORD, "three"), click(IDOK)}},
        {"hint asked for", {click(IDC_HINT_BUTTON), click(IDCANCEL)}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        CString expected = make_secret();
        EXPECT_NE(sightings(), "") << "the search sees the password where it is";
        person_does(c.steps);
        EXPECT_FALSE(VerifyPassword(expected, PASSWORD_MODE_APPLICATION));
        EXPECT_FALSE(person_ran_out());
        WipeText(expected);
        EXPECT_EQ(sightings(), "");
    }
}

} // namespace
} // namespace app::testing
