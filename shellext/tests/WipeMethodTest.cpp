// The wipe methods over files of a machine's C: drive: what each pass leaves on disk, how the
// writer cuts a length into chunks, and that a failed or stopped write is a failure.
#include "OnAMachine.h"

#include "shellext/WipeMethod.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

// The tests that write fill one file with 0xEE, run CWipeWriter or a row of BuildWipeMethods over
// a handle to it, then read it back through a second handle. Bytes still 0xEE show where nothing
// was written. RecordingProgress collects the chunk sizes and pass announcements, and its onStatus
// hook lets a test look at the disk between passes. Other tests only compare the pass lists of the
// rows.
constexpr char WipedPath[] = "C:\\wiped.bin";
// Must differ from the 0x00 that the stop, pause and block tests write. Gutmann pass 24 writes
// 0xEE as well, so that test compares against its table and not against this mark.
constexpr BYTE Untouched = 0xEE;

// Keeps calls in order without a lock, so it belongs on the thread that does the writing.
class RecordingProgress : public CWipeProgress {
public:
    void Step(DWORD bytes) override { steps.push_back(bytes); }
    void SetStatus(const CString &text) override
    {
        statuses.push_back(text.GetString());
        // The hook is optional, and calling an empty std::function would throw. The text is stored
        // first, so a hook already finds it in statuses.
        if (onStatus)
            onStatus();
    }

    std::vector<DWORD> steps;
    std::vector<std::string> statuses;
    std::function<void()> onStatus;
};

class WipeMethods : public OnAMachine {
protected:
    // A file of `length` bytes of Untouched, and a handle open for writing at offset 0.
    HANDLE MakeFile(DWORD length, DWORD access = GENERIC_WRITE)
    {
        // Opened with write access whatever the caller asked for, because the fill has to be laid
        // down first. CREATE_ALWAYS empties a file left by an earlier round of a loop.
        HANDLE file = CreateFileA(WipedPath, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                  CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        EXPECT_NE(file, INVALID_HANDLE_VALUE);
        std::vector<BYTE> fill(length, Untouched);
        DWORD written = 0;
        EXPECT_TRUE(WriteFile(file, fill.data(), length, &written, nullptr));
        CloseHandle(file);
        // Reopening puts the file pointer back at 0 and applies the requested access, which is how
        // a test gets a handle that cannot write.
        file = CreateFileA(WipedPath, access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                           FILE_FLAG_WRITE_THROUGH, nullptr);
        EXPECT_NE(file, INVALID_HANDLE_VALUE);
        return file;
    }

    static std::vector<BYTE> Contents()
    {
        // Sharing for write is required: tests call this while their own write handle is open, and
        // the open would otherwise fail with a sharing violation.
        HANDLE file = CreateFileA(WipedPath, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                  0, nullptr);
        LARGE_INTEGER size{};
        GetFileSizeEx(file, &size);
        std::vector<BYTE> bytes(static_cast<std::size_t>(size.QuadPart));
        DWORD read = 0;
        if (!bytes.empty())
            ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr);
        CloseHandle(file);
        // Cuts off bytes that were not read. Left in, they would be zeros from the vector and
        // could pass for wiped data.
        bytes.resize(read);
        return bytes;
    }

    // Whether every byte i is unit[i mod size].
    static bool Repeats(const std::vector<BYTE> &bytes, const std::vector<BYTE> &unit)
    {
        // Empty input counts as repeating, so callers that care about length check the size
        // separately. The unit must not be empty, as its size is the divisor.
        for (std::size_t i = 0; i < bytes.size(); ++i)
            if (bytes[i] != unit[i % unit.size()])
                return false;
        return true;
    }

    static std::vector<BYTE> Expected(const WipePass &pass)
    {
        if (pass.kind == WipePass::Rotation)
            return {pass.unit[0], pass.unit[1], pass.unit[2]};
        return {pass.unit[0]};
    }

    // Indexed by row number. The fixture is built anew for each test, so a count set with
    // SetRandomPassCount does not carry over to another test.
    std::vector<std::unique_ptr<CWipeMethod>> methods = BuildWipeMethods();
};

struct ChunkCase {
    ULONGLONG length;
    std::vector<std::pair<DWORD, int>> chunks; // size, how many
};

TEST_F(WipeMethods, WritePatternCutsTheLengthIntoShrinkingChunks)
{
    // For 100000: one 65536 leaves 34464, four of 8192 leave 1696, one 1024 leaves 672, five of
    // 128 leave 32, and those go out as single bytes.
    const ChunkCase cases[] = {
        {100000, {{65536, 1}, {8192, 4}, {1024, 1}, {128, 5}, {1, 32}}},
        {1, {{1, 1}}},
        {0, {}},
        {65536, {{65536, 1}}},
        {131079, {{65536, 2}, {1, 7}}},
        {1024 + 128 + 3, {{1024, 1}, {128, 1}, {1, 3}}},
    };
    for (const ChunkCase &c : cases) {
        SCOPED_TRACE(c.length);
        HANDLE file = MakeFile(static_cast<DWORD>(c.length));
        CWipeWriter writer;
        RecordingProgress progress;
        BYTE zero = 0;
        EXPECT_TRUE(writer.WritePattern(&zero, 1, file, c.length, &progress));
        CloseHandle(file);
        std::vector<DWORD> expected;
        // Expands the pairs into one entry per Step call, so {65536, 2}, {1, 7} becomes nine
        // entries and the order is compared too.
        for (auto [size, count] : c.chunks)
            expected.insert(expected.end(), count, size);
        EXPECT_EQ(progress.steps, expected);
        EXPECT_TRUE(Repeats(Contents(), {0x00}));
        EXPECT_EQ(Contents().size(), c.length);
    }
}

TEST_F(WipeMethods, ARepeatUnitRunsOnUnbrokenAcrossChunks)
{
    // 65,536 is not a multiple of 3: a unit restarted at every chunk would break at 65,536.
    constexpr DWORD length = 3 * 65536 + 1000 + 2;
    HANDLE file = MakeFile(length);
    CWipeWriter writer;
    // 65536 mod 3 is 1, so byte 65536 must be 0x49. A unit restarted there would give 0x92.
    const BYTE unit[3] = {0x92, 0x49, 0x24};
    EXPECT_TRUE(writer.WritePattern(unit, 3, file, length, nullptr));
    CloseHandle(file);
    std::vector<BYTE> bytes = Contents();
    ASSERT_EQ(bytes.size(), length);
    EXPECT_TRUE(Repeats(bytes, {0x92, 0x49, 0x24}));
}

TEST_F(WipeMethods, RandomPassesDifferFromEachOtherAndFromTheOldContents)
{
    constexpr DWORD length = 70000;
    HANDLE file = MakeFile(length);
    CWipeWriter writer;
    // A null pattern of length 0 asks for random bytes.
    EXPECT_TRUE(writer.WritePattern(nullptr, 0, file, length, nullptr));
    std::vector<BYTE> first = Contents();
    LARGE_INTEGER start{};
    // The first pass left the file pointer at 70000. Without the seek the second pass would extend
    // the file and not overwrite it.
    SetFilePointerEx(file, start, nullptr, FILE_BEGIN);
    EXPECT_TRUE(writer.WritePattern(nullptr, 0, file, length, nullptr));
    CloseHandle(file);
    std::vector<BYTE> second = Contents();
    EXPECT_NE(first, second);
    std::size_t untouched = std::count(first.begin(), first.end(), Untouched);
    // The bound is 546, about twice the 273 matches expected by chance in 70000 random bytes.
    EXPECT_LT(untouched, length / 128); // about 1 in 256 for random bytes
}

TEST_F(WipeMethods, AFailingWriteIsAFailureAndEndsTheMethod)
{
    // A handle without write access: every WriteFile fails.
    HANDLE file = MakeFile(5000, GENERIC_READ);
    CWipeWriter writer;
    BYTE zero = 0;
    EXPECT_FALSE(writer.WritePattern(&zero, 1, file, 5000, nullptr));
    for (int row : {0, ZeroWriteRow, 8, GutmannRow}) {
        SCOPED_TRACE(row);
        RecordingProgress progress;
        EXPECT_FALSE(methods[row]->Wipe(writer, file, 5000, 0, WipedPath, &progress));
        // One status is allowed because a pass announces itself before its first write fails.
        EXPECT_LE(progress.statuses.size(), 1u) << "no pass may follow a failed one";
        EXPECT_TRUE(progress.steps.empty());
    }
    CloseHandle(file);
    EXPECT_TRUE(Repeats(Contents(), {Untouched}));
}

TEST_F(WipeMethods, AStopEndsThePassBetweenChunksWithoutFlushing)
{
    constexpr DWORD length = 4 * 65536;
    HANDLE file = MakeFile(length);
    CWipeGate gate;
    CWipeWriter writer(&gate);
    RecordingProgress progress;
    // Stops the gate from inside the first Step, on the writing thread, so the stop falls at a
    // known point and the test needs no timing.
    struct StoppingProgress : RecordingProgress {
        CWipeGate *gate;
        void Step(DWORD bytes) override
        {
            RecordingProgress::Step(bytes);
            gate->Stop();
        }
    } stopping;
    stopping.gate = &gate;
    BYTE zero = 0;
    EXPECT_FALSE(writer.WritePattern(&zero, 1, file, length, &stopping));
    CloseHandle(file);
    EXPECT_EQ(stopping.steps, std::vector<DWORD>{65536});
    std::vector<BYTE> bytes = Contents();
    // One chunk went out before the stop, so the remaining 196608 bytes must still hold the fill.
    EXPECT_TRUE(Repeats({bytes.begin() + 65536, bytes.end()}, {Untouched}));
}

TEST_F(WipeMethods, APausedPassWaitsUntilResumed)
{
    constexpr DWORD length = 2 * 65536;
    HANDLE file = MakeFile(length);
    CWipeGate gate;
    CWipeWriter writer(&gate);
    // Paused before the thread starts; otherwise the worker could write a chunk first.
    gate.Pause();
    BOOL done = FALSE;
    std::thread worker([&] {
        BYTE zero = 0;
        done = writer.WritePattern(&zero, 1, file, length, nullptr);
    });
    // Nothing is written while paused; the wait is on the gate, not on time.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_TRUE(Repeats(Contents(), {Untouched}));
    gate.Resume();
    // The join must come before done is read: it is a plain BOOL, and only the join orders the
    // worker's write before this read.
    worker.join();
    CloseHandle(file);
    EXPECT_TRUE(done);
    EXPECT_TRUE(Repeats(Contents(), {0x00}));
}

// The published 35-pass table: passes 1-4 and 32-35 random, then these fixed patterns.
TEST_F(WipeMethods, GutmannSequenceMatchesThePublishedPassTable)
{
    const std::vector<std::vector<BYTE>> published = {
        {}, {}, {}, {},                                                     // 1-4 random
        {0x55}, {0xAA},                                                     // 5, 6
        {0x92, 0x49, 0x24}, {0x49, 0x24, 0x92}, {0x24, 0x92, 0x49},         // 7-9
        {0x00}, {0x11}, {0x22}, {0x33}, {0x44}, {0x55}, {0x66}, {0x77},     // 10-17
        {0x88}, {0x99}, {0xAA}, {0xBB}, {0xCC}, {0xDD}, {0xEE}, {0xFF},     // 18-25
        {0x92, 0x49, 0x24}, {0x49, 0x24, 0x92}, {0x24, 0x92, 0x49},         // 26-28
        {0x6D, 0xB6, 0xDB}, {0xB6, 0xDB, 0x6D}, {0xDB, 0x6D, 0xB6},         // 29-31
        {}, {}, {}, {},                                                     // 32-35 random
    };
    ASSERT_EQ(published.size(), 35u);

    // What each pass left is read when the next one announces itself, and after the last.
    constexpr DWORD length = 65536 + 8192 + 5;
    HANDLE file = MakeFile(length);
    CWipeWriter writer;
    RecordingProgress progress;
    std::vector<std::vector<BYTE>> written;
    // A status arrives before its pass writes, so each snapshot shows what the previous pass left.
    // 35 statuses and the final read give 36 snapshots, and dropping the first leaves one per
    // pass.
    progress.onStatus = [&] { written.push_back(Contents()); };
    ASSERT_TRUE(methods[GutmannRow]->Wipe(writer, file, length, 0, WipedPath, &progress));
    CloseHandle(file);
    written.push_back(Contents());
    written.erase(written.begin()); // the contents before the first pass

    ASSERT_EQ(written.size(), published.size());
    ASSERT_EQ(progress.statuses.size(), published.size());
    // Index 12 is pass 13, whose fill in the table is 0x33.
    EXPECT_NE(progress.statuses[12].find("0x33"), std::string::npos) << progress.statuses[12];
    EXPECT_NE(progress.statuses[12].find(WipedPath), std::string::npos) << progress.statuses[12];
    for (std::size_t pass = 0; pass < published.size(); ++pass) {
        SCOPED_TRACE(pass + 1);
        ASSERT_EQ(written[pass].size(), length);
        if (published[pass].empty()) {
            // Random bytes have no expected value, so the pass must not be one repeated byte and
            // must differ from what the pass before it left.
            EXPECT_FALSE(Repeats(written[pass], {written[pass][0]}));
            EXPECT_NE(written[pass], pass ? written[pass - 1] : std::vector<BYTE>{});
        } else {
            EXPECT_TRUE(Repeats(written[pass], published[pass]));
        }
    }
}

TEST_F(WipeMethods, TheThirtyEightPassRowIsThreePassesBeforeTheGutmannSequence)
{
    // The cast is unchecked, so the row must really be a CPatternWipe. The same holds for the rows
    // cast in the next test.
    std::vector<WipePass> passes = static_cast<CPatternWipe &>(*methods[GutmannRow + 1]).PassList();
    std::vector<WipePass> gutmann = GutmannPasses();
    ASSERT_EQ(passes.size(), 38u);
    EXPECT_EQ(passes[0].kind, WipePass::Fill);
    EXPECT_EQ(passes[0].unit[0], 0x00);
    EXPECT_EQ(passes[1].unit[0], 0xFF);
    EXPECT_EQ(passes[2].kind, WipePass::Random);
    EXPECT_EQ(std::vector<WipePass>(passes.begin() + 3, passes.end()), gutmann);
}

struct RowCase {
    int row;
    std::string passes; // per pass: two hex digits for a fill, R random, B one random byte
};

TEST_F(WipeMethods, EachPatternRowWritesItsPassesInOrder)
{
    const RowCase cases[] = {
        {2, "00"},       {3, "R"},        {4, "R 00"},     {5, "00 FF 00 FF"}, {6, "R R 00"},
        {7, "00 FF R"},  {8, "00 FF 00 FF 00 FF B"},       {9, "FF FF R"},     {10, "FF FF R"},
        {11, "00 FF B"},
    };
    for (const RowCase &c : cases) {
        SCOPED_TRACE(c.row);
        std::string described;
        for (const WipePass &pass : static_cast<CPatternWipe &>(*methods[c.row]).PassList()) {
            if (!described.empty())
                described += ' ';
            // Two hex digits and the terminating NUL.
            char hex[3];
            std::snprintf(hex, sizeof hex, "%02X", pass.unit[0]);
            described += pass.kind == WipePass::Random ? "R" : pass.kind == WipePass::RandomByte ? "B" : hex;
        }
        EXPECT_EQ(described, c.passes);
    }
    // This row's number of passes is adjustable, so it is set here and only the count is compared.
    SetRandomPassCount(*methods[RandomPassesRow], 3);
    EXPECT_EQ(static_cast<CPatternWipe &>(*methods[RandomPassesRow]).PassList().size(), 3u);
}

TEST_F(WipeMethods, SevenPassEndsWithOneRandomByteOverTheWholeLength)
{
    constexpr DWORD length = 20000;
    HANDLE file = MakeFile(length);
    CWipeWriter writer;
    ASSERT_TRUE(methods[8]->Wipe(writer, file, length, 0, WipedPath, nullptr));
    CloseHandle(file);
    std::vector<BYTE> bytes = Contents();
    ASSERT_EQ(bytes.size(), length);
    // The byte is picked at random, so the first one read serves as the expected value for the
    // rest.
    EXPECT_TRUE(Repeats(bytes, {bytes[0]}));
}

TEST_F(WipeMethods, BlockAndSkipRowsWriteOneBlockPerPeriod)
{
    constexpr DWORD length = 200000;
    // Both periods start their last round at 196608, which leaves 3392 bytes, so a period cut
    // short by the end of the file is covered too.
    for (auto [row, period] : {std::pair{0, 98304u}, std::pair{1, 65536u}}) {
        SCOPED_TRACE(row);
        HANDLE file = MakeFile(length);
        CWipeWriter writer;
        RecordingProgress progress;
        ASSERT_TRUE(methods[row]->Wipe(writer, file, length, 0, WipedPath, &progress));
        CloseHandle(file);
        std::vector<BYTE> bytes = Contents();
        ASSERT_EQ(bytes.size(), length);
        for (DWORD i = 0; i < length; ++i)
            if (bytes[i] != (i % period < CBlockSkipWipe::BlockBytes ? 0x00 : Untouched)) {
                ADD_FAILURE() << "byte " << i << " is " << int(bytes[i]);
                // Reports only the first wrong byte, since one misplaced block would otherwise add
                // thousands of failures.
                break;
            }
        ULONGLONG stepped = 0;
        for (DWORD step : progress.steps)
            stepped += step;
        // Skipped bytes count as progress too, so the steps add up to the whole length although
        // only part of it is written.
        EXPECT_EQ(stepped, length);
    }
}

} // namespace
