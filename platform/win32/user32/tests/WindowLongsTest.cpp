// Window longs and subclassing: a program replaces a window's procedure and hands on what it
// does not handle.
#include "ModelFixture.h"

namespace user32_test {
namespace {

// Checks the values stored with a window: its procedure, id, styles, user data and extra bytes,
// along with its text and the numbers read from dialog items. The subclassing test swaps in a
// procedure that notes each message and passes most of them on to the one it replaced, so two logs
// can be compared. The remaining tests write a value, read it back and probe the edges where an
// index, a number or a buffer stops being valid.
class WindowLongs : public ModelTest {};

// A window procedure has no parameter for private context, so the subclass finds its predecessor
// and its list at namespace scope.
WNDPROC replaced = nullptr;
std::vector<UINT> subclass_saw;

// Notes every message it gets, answers WM_USER + 1 with 42 and forwards anything else unchanged.
// CallWindowProcA is the proper way on, since a stored WNDPROC need not be a plain function
// address.
LRESULT CALLBACK upper_casing_subclass(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    subclass_saw.push_back(message);
    if (message == WM_USER + 1)
        return 42;
    return CallWindowProcA(replaced, window, message, wparam, lparam);
}

TEST_F(WindowLongs, SubclassSeesMessagesFirstAndHandsTheRestOn)
{
    HWND window = top();
    subclass_saw.clear();
    replaced = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&upper_casing_subclass)));
    EXPECT_EQ(replaced, &recording_procedure);
    EXPECT_EQ(GetWindowLongPtrA(window, GWLP_WNDPROC), reinterpret_cast<LONG_PTR>(&upper_casing_subclass));
    message_log().clear();

    EXPECT_EQ(SendMessageA(window, WM_USER + 1, 0, 0), 42);
    EXPECT_TRUE(SetWindowTextA(window, "through both"));
    PostMessageA(window, WM_USER + 2, 0, 0);
    pump();

    // WM_USER + 1 appears here but not in the window's own log, because the subclass answered it
    // without forwarding. The other two pass through both.
    EXPECT_EQ(subclass_saw, (std::vector<UINT>{WM_USER + 1, WM_SETTEXT, WM_USER + 2}));
    EXPECT_EQ(messages_of(window), (std::vector<UINT>{WM_SETTEXT, WM_USER + 2}));
    char title[32];
    GetWindowTextA(window, title, sizeof title);
    EXPECT_STREQ(title, "through both");

    // Taking the subclass off again leaves the class's procedure alone in charge.
    SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(replaced));
    subclass_saw.clear();
    SendMessageA(window, WM_USER + 1, 0, 0);
    EXPECT_TRUE(subclass_saw.empty());
}

TEST_F(WindowLongs, EachIndexKeepsItsOwnValueAndGivesBackThePrevious)
{
    HWND parent = top();
    HWND item = child(parent, 1001, WS_CHILD | WS_TABSTOP);
    EXPECT_EQ(GetWindowLongPtrA(item, GWLP_ID), 1001);
    EXPECT_EQ(GetDlgCtrlID(item), 1001);
    EXPECT_EQ(GetDlgItem(parent, 1001), item);
    EXPECT_EQ(static_cast<DWORD>(GetWindowLongPtrA(item, GWL_STYLE)), static_cast<DWORD>(WS_CHILD | WS_TABSTOP));
    EXPECT_EQ(GetWindowLongPtrA(item, GWLP_HWNDPARENT), reinterpret_cast<LONG_PTR>(parent));

    EXPECT_EQ(SetWindowLongPtrA(item, GWLP_USERDATA, 0x1234), 0);
    // A return of 0 may mean either a previous value of 0 or a failure; the last error tells them
    // apart.
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_EQ(SetWindowLongPtrA(item, GWLP_USERDATA, 0x5678), 0x1234);
    // GetDlgItem finds children by this value, so the item answers to 1002 from here on.
    EXPECT_EQ(SetWindowLongPtrA(item, GWLP_ID, 1002), 1001);
    EXPECT_EQ(GetDlgItem(parent, 1002), item);
    EXPECT_EQ(SetWindowLongPtrA(item, GWL_EXSTYLE, WS_EX_CLIENTEDGE), 0);
    EXPECT_EQ(GetWindowLongPtrA(item, GWL_EXSTYLE), WS_EX_CLIENTEDGE);

    // The class asked for 16 bytes of its own in each window.
    EXPECT_EQ(SetWindowLongPtrA(item, 8, 77), 0);
    EXPECT_EQ(GetWindowLongPtrA(item, 8), 77);
    EXPECT_EQ(GetWindowLongA(item, 8), 77);
    // The write at offset 8 must leave the first eight bytes untouched.
    EXPECT_EQ(GetWindowLongPtrA(item, 0), 0);
    SetLastError(0);
    // With an eight-byte LONG_PTR, a read at 12 would run to 20, past the 16 bytes available.
    // Offset 16 already starts beyond them, and -100 matches no predefined index.
    EXPECT_EQ(GetWindowLongPtrA(item, 12), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_INDEX));
    EXPECT_EQ(SetWindowLongPtrA(item, 16, 1), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_INDEX));
    EXPECT_EQ(GetWindowLongPtrA(item, -100), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_INDEX));
}

// value is unsigned, so a negative result is given by its bit pattern: -2147483648 is 0x80000000.
// A text that cannot be translated yields 0.
struct NumberCase {
    const char *text;
    BOOL is_signed;
    BOOL translated;
    UINT value;
};

TEST_F(WindowLongs, DialogItemNumbersReadBackAsWritten)
{
    HWND dialog = top();
    child(dialog, 10);
    EXPECT_TRUE(SetDlgItemInt(dialog, 10, static_cast<UINT>(-25), TRUE));
    char text[16];
    EXPECT_EQ(GetDlgItemTextA(dialog, 10, text, sizeof text), 3u);
    EXPECT_STREQ(text, "-25");
    BOOL translated = FALSE;
    EXPECT_EQ(static_cast<int>(GetDlgItemInt(dialog, 10, &translated, TRUE)), -25);
    EXPECT_TRUE(translated);

    // Surrounding spaces and a leading plus are accepted, trailing letters and empty text are not.
    // The limits are tried on both sides: 4294967295 fits an unsigned read and 4294967296 does
    // not, while 2147483648 is one too many for a signed read.
    const NumberCase cases[] = {
        {"  17 ", FALSE, TRUE, 17},         {"4294967295", FALSE, TRUE, 4294967295u},
        {"4294967296", FALSE, FALSE, 0},    {"-1", FALSE, FALSE, 0},
        {"12a", FALSE, FALSE, 0},           {"", FALSE, FALSE, 0},
        {"+8", TRUE, TRUE, 8},              {"-2147483648", TRUE, TRUE, 0x80000000u},
        {"2147483648", TRUE, FALSE, 0},
    };
    for (const NumberCase &c : cases) {
        SCOPED_TRACE(c.text);
        ASSERT_TRUE(SetDlgItemTextA(dialog, 10, c.text));
        // Starts as the opposite of the expected flag, so the check passes only if the call writes
        // it.
        translated = !c.translated;
        EXPECT_EQ(GetDlgItemInt(dialog, 10, &translated, c.is_signed), c.value);
        EXPECT_EQ(translated, c.translated);
    }
    SetLastError(0);
    EXPECT_FALSE(SetDlgItemTextA(dialog, 99, "none"));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CONTROL_ID_NOT_FOUND));
}

TEST_F(WindowLongs, TextIsCutToTheBufferAndAlwaysTerminated)
{
    HWND window = top("Korvana volume");
    EXPECT_EQ(GetWindowTextLengthA(window), 14);
    char small[8];
    // Eight bytes hold seven characters and the terminator, so the text is cut after its first
    // word.
    EXPECT_EQ(GetWindowTextA(window, small, sizeof small), 7);
    EXPECT_STREQ(small, "Korvana");
    // With room for one byte, the terminator takes it and the count of characters copied is 0.
    EXPECT_EQ(SendMessageA(window, WM_GETTEXT, 1, reinterpret_cast<LPARAM>(small)), 0);
    EXPECT_STREQ(small, "");
}

} // namespace
} // namespace user32_test
