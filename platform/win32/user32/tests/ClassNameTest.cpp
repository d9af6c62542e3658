/*
 * Checks that GetClassNameA gives a window's class name as registered, cut to fit the buffer with
 * its terminating null, and fails with the right error for a bad handle or an empty buffer.
 */
#include "ModelFixture.h"

#include <cstring>

namespace user32_test {
namespace {

using ClassName = ModelTest;

TEST_F(ClassName, IsTheRegisteredNameCutToTheBuffer)
{
    HWND window = top();
    HWND button = CreateWindowExA(0, "BUTTON", "", WS_CHILD, 0, 0, 10, 10, window, nullptr, nullptr, nullptr);
    struct Case {
        HWND window;
        // The size includes the null: 8 leaves room for the seven letters of "Korvana", and 1 for
        // an empty string.
        int buffer;
        int length;
        const char *name;
    } cases[] = {
        {window, 64, 19, "KorvanaTestRecorder"},
        // The class keeps the name it was registered with, whatever case a creator used.
        {button, 64, 6, "Button"},
        {window, 8, 7, "Korvana"},
        {window, 1, 0, ""},
    };
    for (const Case &c : cases) {
        char name[64];
        // Filled with 'x' so that a missing terminator shows in the string comparison.
        std::memset(name, 'x', sizeof name);
        EXPECT_EQ(GetClassNameA(c.window, name, c.buffer), c.length) << c.name;
        EXPECT_STREQ(name, c.name);
    }
    char name[16];
    SetLastError(0);
    EXPECT_EQ(GetClassNameA(reinterpret_cast<HWND>(0x4242), name, sizeof name), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
    EXPECT_EQ(GetClassNameA(window, name, 0), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

} // namespace
} // namespace user32_test
