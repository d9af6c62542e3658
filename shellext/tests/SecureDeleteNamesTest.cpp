// The names a wiped item wears: the counter names the MFT scrubber recognises, and random names of
// the item's own shape.
#include "shellext/SecureDeleteEngine.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>

namespace {

// Six base-32 digits, 0 to 9 and then a to v: 33 is 1 + 1 * 32 and reads "110000". The cases on
// either side of 1 << 25 check the carry from the fifth digit into the sixth.
TEST(SecureDeleteNames, CounterDigitsAreBase32LeastSignificantFirst)
{
    const std::pair<DWORD, const char *> cases[] = {
        {0, "000000"},      {1, "100000"},          {9, "900000"},  {10, "a00000"},
        {31, "v00000"},     {32, "010000"},         {33, "110000"}, {(1u << 25) - 1, "vvvvv0"},
        {1u << 25, "000001"}, {(1u << 30) - 1, "vvvvvv"},
    };
    for (auto [counter, digits] : cases)
        EXPECT_STREQ(CSecureDeleteEngine::CounterDigits(counter).GetString(), digits) << counter;
}

// Capitals everywhere but at the given dot.
bool HasShape(const std::string &name, std::size_t length, int dot)
{
    if (name.size() != length)
        return false;
    // A dot of -1 equals no index, so a name without a dot must be capitals throughout.
    for (std::size_t i = 0; i < name.size(); ++i)
        if (static_cast<int>(i) == dot ? name[i] != '.' : !(name[i] >= 'A' && name[i] <= 'Z'))
            return false;
    return true;
}

TEST(SecureDeleteNames, TheFirstRandomNameHasTheShapeOfTheOld)
{
    CSecureDeleteEngine engine;
    // Just the last dot counts: in "archive.tar.gz" the one at 11 stays, while the one at 7 must
    // become a capital.
    const std::pair<const char *, int> cases[] = {
        {"report.docx", 6}, {"README", -1}, {"archive.tar.gz", 11}, {"a.b", 1}, {"x", -1},
    };
    for (auto [name, dot] : cases) {
        std::string renamed = engine.RandomNameLike(name).GetString();
        EXPECT_TRUE(HasShape(renamed, std::string(name).size(), dot)) << name << " -> " << renamed;
    }
    for (int i = 0; i < 20; ++i) {
        std::string renamed = engine.RandomShortName().GetString();
        EXPECT_TRUE(HasShape(renamed, 12, 8)) << renamed;
    }
    // Two draws in a row must differ, so a fixed name of the right shape would fail here.
    EXPECT_NE(engine.RandomShortName(), engine.RandomShortName());
}

} // namespace
