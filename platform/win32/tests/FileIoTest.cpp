/*
 * Checks the handle-based file calls against a small object put straight into the handle table, so
 * no real file is needed. A write goes through the table to the object, and the count the object
 * returns is what the caller sees.
 */
#include "win32/HandleTable.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

namespace {

// Accepts at most `capacity` bytes in all, as a disk that fills up.
class LimitedSink : public win32::HandleObject {
public:
    explicit LimitedSink(DWORD capacity) : capacity_(capacity) {}
    win32::Result<DWORD> write(const void *data, DWORD length) override
    {
        // Cannot wrap below zero, because no write stores more than the room left.
        DWORD room = capacity_ - static_cast<DWORD>(stored.size());
        DWORD taken = length < room ? length : room;
        stored.append(static_cast<const char *>(data), taken);
        return taken;
    }
    std::string stored;

private:
    DWORD capacity_;
};

// The _l calls take an int-sized HFILE, so this suits only handle values that fit an int.
HFILE as_hfile(HANDLE handle)
{
    return static_cast<HFILE>(reinterpret_cast<INT_PTR>(handle));
}

TEST(FileIo, LwriteReportsWhatTheObjectTook)
{
    auto sink = std::make_shared<LimitedSink>(6);
    HANDLE handle = win32::insert_handle(sink);
    EXPECT_EQ(_lwrite(as_hfile(handle), "abcd", 4), 4u);
    // Only 2 of the 6 bytes are left: a short write is reported as a count, not as an error.
    EXPECT_EQ(_lwrite(as_hfile(handle), "efgh", 4), 2u);
    EXPECT_EQ(sink->stored, "abcdef");
    EXPECT_TRUE(CloseHandle(handle));
}

TEST(FileIo, UnknownOrClosedHandlesFail)
{
    HANDLE handle = win32::insert_handle(std::make_shared<LimitedSink>(10));
    ASSERT_TRUE(CloseHandle(handle));
    EXPECT_EQ(_lwrite(as_hfile(handle), "x", 1), static_cast<UINT>(HFILE_ERROR));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    EXPECT_FALSE(CloseHandle(handle));
    // Preset so that the 0 below proves the failing read wrote the count.
    DWORD done = 77;
    char byte;
    EXPECT_FALSE(ReadFile(INVALID_HANDLE_VALUE, &byte, 1, &done, nullptr));
    EXPECT_EQ(done, 0u);
}

// The sink overrides write alone, so reading meets the base class's refusal.
TEST(FileIo, ObjectsWithoutReadRefuseIt)
{
    HANDLE handle = win32::insert_handle(std::make_shared<LimitedSink>(10));
    char buffer[4];
    EXPECT_EQ(_lread(as_hfile(handle), buffer, sizeof(buffer)), static_cast<UINT>(HFILE_ERROR));
    EXPECT_TRUE(CloseHandle(handle));
}

} // namespace
