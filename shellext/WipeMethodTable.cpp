// The fourteen rows of the engine's method table, each its own class naming its passes.
#include "WipeMethod.h"

#include "shellext/resource.h"

namespace {

// These names fill WipePass::statusId, so each value is the string id of a status line.
// SecondOnesStatus and ThirdOnesStatus go with a pass of the same 0xFF bytes as OnesStatus; only
// the text shown differs.
enum StatusId : UINT {
    ZeroStatus = IDS_STATUS_ZEROS,
    RandomStatus = IDS_STATUS_RANDOM,
    OnesStatus = IDS_STATUS_ONES,
    RandomByteStatus = IDS_STATUS_RANDOM_BYTE,
    FiveStatus = IDS_STATUS_PATTERN_55,
    AStatus = IDS_STATUS_PATTERN_AA,
    NibbleStatus = IDS_STATUS_PATTERN_BYTE,
    RotationStatus = IDS_STATUS_PATTERN_ROTATING,
    SecondOnesStatus = IDS_STATUS_ONES_SECOND,
    ThirdOnesStatus = IDS_STATUS_ONES_THIRD,
};

// The unit bytes not listed are zero. That matters because WipePass equality compares all three
// bytes and the status id, whatever the kind.
constexpr WipePass Zeros{WipePass::Fill, {0x00}, ZeroStatus};
constexpr WipePass Ones{WipePass::Fill, {0xFF}, OnesStatus};
constexpr WipePass Random{WipePass::Random, {}, RandomStatus};
// No byte value is held here: the unit stays zero, and the byte has to be picked when the pass
// runs.
constexpr WipePass OneRandomByte{WipePass::RandomByte, {}, RandomByteStatus};

// Appends three passes, each starting one byte further into the pattern. For 92 49 24 they are 92
// 49 24, 49 24 92 and 24 92 49, so over the three passes every offset of the file receives each of
// the three bytes once.
void AddRotations(std::vector<WipePass> &passes, BYTE a, BYTE b, BYTE c)
{
    const BYTE pattern[3] = {a, b, c};
    for (int r = 0; r < 3; ++r)
        passes.push_back({WipePass::Rotation, {pattern[r], pattern[(r + 1) % 3], pattern[(r + 2) % 3]},
                          RotationStatus});
}

// The last three constructor arguments, here 1, 0, 1, are the pass count, the level and the time
// weight. They are written by hand beside PassList, so changing a list does not change them.
class CZeroWrite : public CPatternWipe {
public:
    CZeroWrite() : CPatternWipe(IDS_ZERO_NAME, IDS_ZERO_DESCRIPTION, IDS_ZERO_THIRD, 1, 0, 1) {}
    std::vector<WipePass> PassList() const override { return {Zeros}; }
};

class CRandomPasses : public CPatternWipe {
public:
    CRandomPasses() : CPatternWipe(IDS_RANDOM_PASSES_NAME, IDS_RANDOM_PASSES_DESCRIPTION, IDS_RANDOM_PASSES_THIRD, 2, 1, 3) {}
    // The list is built anew on each call, so a count set later shows in the next call. The count
    // becomes an unsigned size here, which is why it must not be negative.
    std::vector<WipePass> PassList() const override { return std::vector<WipePass>(m_randomPasses, Random); }

    int m_randomPasses = 1;
};

class CRandomThenZero : public CPatternWipe {
public:
    CRandomThenZero() : CPatternWipe(IDS_RANDOM_ZERO_NAME, IDS_RANDOM_ZERO_DESCRIPTION, IDS_RANDOM_ZERO_THIRD, 2, 1, 3) {}
    std::vector<WipePass> PassList() const override { return {Random, Zeros}; }
};

class CZeroOnesTwice : public CPatternWipe {
public:
    CZeroOnesTwice() : CPatternWipe(IDS_ALTERNATE4_NAME, IDS_ALTERNATE4_DESCRIPTION, IDS_ALTERNATE4_THIRD, 4, 1, 4) {}
    std::vector<WipePass> PassList() const override { return {Zeros, Ones, Zeros, Ones}; }
};

class CTwoRandomThenZero : public CPatternWipe {
public:
    CTwoRandomThenZero() : CPatternWipe(IDS_RANDOM2_ZERO_NAME, IDS_RANDOM2_ZERO_DESCRIPTION, IDS_RANDOM2_ZERO_THIRD, 3, 1, 4) {}
    std::vector<WipePass> PassList() const override { return {Random, Random, Zeros}; }
};

class CZeroOnesRandom : public CPatternWipe {
public:
    CZeroOnesRandom() : CPatternWipe(IDS_ZERO_ONES_RANDOM_NAME, IDS_ZERO_ONES_RANDOM_DESCRIPTION, IDS_ZERO_ONES_RANDOM_THIRD, 3, 1, 4) {}
    std::vector<WipePass> PassList() const override { return {Zeros, Ones, Random}; }
};

// Three pairs of zeros and ones make six passes, and one randomly chosen byte repeated over the
// length makes the seventh.
class CSevenPasses : public CPatternWipe {
public:
    CSevenPasses() : CPatternWipe(IDS_SEVEN_PASS_NAME, IDS_SEVEN_PASS_DESCRIPTION, IDS_SEVEN_PASS_THIRD, 7, 2, 6) {}
    std::vector<WipePass> PassList() const override
    {
        return {Zeros, Ones, Zeros, Ones, Zeros, Ones, OneRandomByte};
    }
};

// Serves rows 9 and 10, which write the same bytes and differ only in their text ids and in the
// status line of the second pass.
class COnesOnesRandom : public CPatternWipe {
public:
    COnesOnesRandom(UINT nameId, UINT descriptionId, UINT thirdId, UINT secondStatus)
        : CPatternWipe(nameId, descriptionId, thirdId, 3, 1, 3), m_secondStatus(secondStatus)
    {
    }
    std::vector<WipePass> PassList() const override
    {
        // The second pass is spelled out instead of reusing Ones because it needs its own status
        // id; it therefore does not compare equal to Ones.
        return {Ones, {WipePass::Fill, {0xFF}, m_secondStatus}, Random};
    }

private:
    UINT m_secondStatus;
};

// Differs from CZeroOnesRandom in the last pass, which repeats a single byte instead of writing
// random data throughout.
class CZeroOnesRandomByte : public CPatternWipe {
public:
    CZeroOnesRandomByte() : CPatternWipe(IDS_ZERO_ONES_BYTE_NAME, IDS_ZERO_ONES_BYTE_DESCRIPTION, IDS_ZERO_ONES_BYTE_THIRD, 3, 1, 3) {}
    std::vector<WipePass> PassList() const override { return {Zeros, Ones, OneRandomByte}; }
};

class CGutmann : public CPatternWipe {
public:
    CGutmann() : CPatternWipe(IDS_GUTMANN_NAME, IDS_GUTMANN_DESCRIPTION, IDS_GUTMANN_THIRD, 35, 2, 38) {}
    std::vector<WipePass> PassList() const override { return GutmannPasses(); }
};

// Puts three passes before the shared sequence, so the count is 3 + 35 = 38.
class CThreeThenGutmann : public CPatternWipe {
public:
    CThreeThenGutmann() : CPatternWipe(IDS_GUTMANN_PLUS_NAME, IDS_GUTMANN_PLUS_DESCRIPTION, IDS_GUTMANN_PLUS_THIRD, 38, 2, 40) {}
    std::vector<WipePass> PassList() const override
    {
        std::vector<WipePass> passes{Zeros, Ones, Random};
        std::vector<WipePass> gutmann = GutmannPasses();
        passes.insert(passes.end(), gutmann.begin(), gutmann.end());
        return passes;
    }
};

} // namespace

// The groups add up to 4 + 2 + 3 + 16 + 3 + 3 + 4 = 35, the count CGutmann states and
// CThreeThenGutmann builds on. Adding or dropping a pass means changing those numbers too.
std::vector<WipePass> GutmannPasses()
{
    constexpr std::size_t GutmannPassCount = 35;
    constexpr int RandomRun = 4;
    std::vector<WipePass> passes;
    passes.reserve(GutmannPassCount);
    for (int i = 0; i < RandomRun; ++i)
        passes.push_back(Random);
    passes.push_back({WipePass::Fill, {0x55}, FiveStatus});
    passes.push_back({WipePass::Fill, {0xAA}, AStatus});
    AddRotations(passes, 0x92, 0x49, 0x24);
    // Multiplying by 0x11 copies the nibble into both halves: 0 gives 0x00, 5 gives 0x55, 15 gives
    // 0xFF. So 0x55 and 0xAA are written a second time here, under a different status line.
    for (int nibble = 0; nibble < 16; ++nibble)
        passes.push_back({WipePass::Fill, {static_cast<BYTE>(nibble * 0x11)}, NibbleStatus});
    AddRotations(passes, 0x92, 0x49, 0x24);
    // These bytes are the bitwise complement of 92 49 24.
    AddRotations(passes, 0x6D, 0xB6, 0xDB);
    for (int i = 0; i < RandomRun; ++i)
        passes.push_back(Random);
    return passes;
}

// A method's position is its row number, and RandomPassesRow, ZeroWriteRow, GutmannRow and
// WipeMethodCount in the header rely on this order. Inserting a row above one of them shifts it,
// so the constants must move along.
std::vector<std::unique_ptr<CWipeMethod>> BuildWipeMethods()
{
    std::vector<std::unique_ptr<CWipeMethod>> methods;
    methods.push_back(std::make_unique<CBlockSkipWipe>(IDS_SKIP64_NAME, IDS_SKIP64_DESCRIPTION, IDS_SKIP64_THIRD, 65536));
    methods.push_back(std::make_unique<CBlockSkipWipe>(IDS_SKIP32_NAME, IDS_SKIP32_DESCRIPTION, IDS_SKIP32_THIRD, 32768));
    methods.push_back(std::make_unique<CZeroWrite>());
    methods.push_back(std::make_unique<CRandomPasses>());
    methods.push_back(std::make_unique<CRandomThenZero>());
    methods.push_back(std::make_unique<CZeroOnesTwice>());
    methods.push_back(std::make_unique<CTwoRandomThenZero>());
    methods.push_back(std::make_unique<CZeroOnesRandom>());
    methods.push_back(std::make_unique<CSevenPasses>());
    methods.push_back(std::make_unique<COnesOnesRandom>(IDS_ONES_VERIFY_A_NAME, IDS_ONES_VERIFY_A_DESCRIPTION, IDS_ONES_VERIFY_A_THIRD, SecondOnesStatus));
    methods.push_back(std::make_unique<COnesOnesRandom>(IDS_ONES_VERIFY_B_NAME, IDS_ONES_VERIFY_B_DESCRIPTION, IDS_ONES_VERIFY_B_THIRD, ThirdOnesStatus));
    methods.push_back(std::make_unique<CZeroOnesRandomByte>());
    methods.push_back(std::make_unique<CGutmann>());
    methods.push_back(std::make_unique<CThreeThenGutmann>());
    return methods;
}

// Acts only on the random-passes row; for another method the pointer cast gives null and nothing
// changes. Counts below 1 become 1, so 0 and -5 both give one pass, while 7 stays 7.
void SetRandomPassCount(CWipeMethod &method, int passes)
{
    if (auto *random = dynamic_cast<CRandomPasses *>(&method))
        random->m_randomPasses = passes < 1 ? 1 : passes;
}
