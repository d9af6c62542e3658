/*
 * Hands bad paths, device names and handle values to a running machine and compares the exact
 * error each one gives. Paths go through CreateFileA and are judged by GetLastError, while names
 * and native paths go straight to kernel() and are judged by NTSTATUS. The last test opens a real
 * file, shows that its handle number is refused in a separate probe program, and then reads and
 * closes it as its owner. That final read only means something after the refused attempts, so the
 * order of its steps matters.
 */
#include "OnARunningMachine.h"

#include <windows.h>

namespace machine::testing {
namespace {

using BadInput = OnARunningMachine;

TEST_F(BadInput, PathsThatLeadNowhereGiveWin32Errors)
{
    struct Case {
        const char *path;
        DWORD error;
    };
    const Case cases[] = {
        {"C:\\no such file.qvd", ERROR_FILE_NOT_FOUND},
        {"C:\\no such dir\\f.qvd", ERROR_PATH_NOT_FOUND},
        {"Q:\\f.qvd", ERROR_PATH_NOT_FOUND},
        {"C:\\bad|name?.qvd", ERROR_INVALID_NAME},
        {"\\\\.\\NoSuchDevice", ERROR_FILE_NOT_FOUND},
        // The namespace's own directory is no file to open.
        {"\\\\.\\", ERROR_INVALID_HANDLE},
        {"\\\\.\\C:\\..\\..\\..\\etc\\passwd", ERROR_INVALID_NAME},
    };
    for (const Case &c : cases) {
        HANDLE file = CreateFileA(c.path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
        EXPECT_EQ(file, INVALID_HANDLE_VALUE) << c.path;
        // The code belongs to the CreateFileA above; another Win32 call put between the two could
        // replace it.
        EXPECT_EQ(GetLastError(), c.error) << c.path;
    }
}

TEST_F(BadInput, MalformedDeviceNamesAreRefused)
{
    struct Case {
        // An owning string, because one case builds its name of 300 characters at run time.
        std::u16string name;
        std::u16string target;
        NTSTATUS status;
    };
    // Empty texts the host refuses before they reach the kernel.
    const Case cases[] = {
        {u"", u"\\Device\\Null", STATUS_INVALID_PARAMETER},
        {u"Fine", u"", STATUS_INVALID_PARAMETER},
        {u"a\\b", u"\\Device\\Null", STATUS_OBJECT_NAME_INVALID},
        {std::u16string(300, u'x'), u"\\Device\\Null", STATUS_OBJECT_NAME_INVALID},
    };
    for (const Case &c : cases)
        EXPECT_EQ(kernel().define_dos_device(c.name, c.target), c.status);
    EXPECT_EQ(kernel().remove_dos_device(u"NeverDefined", nullptr), STATUS_OBJECT_NAME_NOT_FOUND);
    EXPECT_EQ(kernel().query_dos_device(u"a\\b").error(), STATUS_OBJECT_NAME_INVALID);
    // A native path starts at the root of the object namespace, so one without a leading backslash
    // is a syntax error. The checks after it get different codes: an empty path is a bad
    // parameter, and a doubled backslash is a bad name.
    EXPECT_EQ(kernel().create_file({u"relative\\path", FILE_READ_DATA, 0, 0, FILE_OPEN, 0}).error(),
              STATUS_OBJECT_PATH_SYNTAX_BAD);
    EXPECT_EQ(kernel().create_file({u"", FILE_READ_DATA, 0, 0, FILE_OPEN, 0}).error(), STATUS_INVALID_PARAMETER);
    EXPECT_EQ(kernel().create_file({u"\\??\\C:\\a\\\\b", FILE_READ_DATA, 0, 0, FILE_OPEN, 0}).error(),
              STATUS_OBJECT_NAME_INVALID);
}

TEST_F(BadInput, AHandleOfAnotherProgramIsNoHandleHere)
{
    machine.write_file("mine.bin", "private");
    auto opened = kernel().create_file({u"\\??\\C:\\mine.bin", FILE_READ_DATA, 0, FILE_SHARE_READ, FILE_OPEN, 0});
    ASSERT_TRUE(opened.ok());
    std::string number = std::to_string(opened.value().handle);
    EXPECT_EQ(probe({"read-handle", number}), "status 0xC0000008"); // STATUS_INVALID_HANDLE
    // Nor does a user-mode handle value mean anything in a program that did not open it.
    char data[4];
    DWORD read = 0;
    EXPECT_FALSE(ReadFile(reinterpret_cast<HANDLE>(static_cast<INT_PTR>(0x1234)), data, sizeof data, &read, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    // Its owner still reads through it: the host survived all of the above.
    std::byte bytes[7];
    auto own = kernel().read(opened.value().handle, 0, bytes);
    ASSERT_TRUE(own.ok());
    EXPECT_EQ(own.value(), 7u);
    EXPECT_EQ(kernel().close(opened.value().handle), STATUS_SUCCESS);
    // Closing is not repeatable: the first close ends the handle, and the second finds nothing
    // under that number.
    EXPECT_EQ(kernel().close(opened.value().handle), STATUS_INVALID_HANDLE);
}

} // namespace
} // namespace machine::testing
