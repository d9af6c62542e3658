// Calls given a handle that names no window: one destroyed, one never made, one of another
// process while no window station is linked. Each fails with ERROR_INVALID_WINDOW_HANDLE.
#include "ModelFixture.h"

#include "win32/user32/StationLink.h"

#include <functional>

namespace user32_test {
namespace {

// Adds nothing to the fixture; it gives these tests a suite name of their own.
class BadHandles : public ModelTest {};

// The API calls signal failure in different ways (FALSE, null, zero or -1), so each entry turns
// its own into one bool and a single loop can check them all.
struct Call {
    const char *name;
    std::function<bool(HWND)> fails; // true when the call reported failure
};

// WindowOfAnotherProcessWithNoStation picks entries out by name, so renaming one here means
// renaming it there too.
const Call calls[] = {
    {"PostMessageA", [](HWND w) { return !PostMessageA(w, WM_USER, 0, 0); }},
    {"SendMessageTimeoutA",
     [](HWND w) {
         DWORD_PTR result = 0;
         return !SendMessageTimeoutA(w, WM_USER, 0, 0, SMTO_NORMAL, 100, &result);
     }},
    {"SendNotifyMessageA", [](HWND w) { return !SendNotifyMessageA(w, WM_USER, 0, 0); }},
    {"DestroyWindow", [](HWND w) { return !DestroyWindow(w); }},
    {"SetWindowTextA", [](HWND w) { return !SetWindowTextA(w, "x"); }},
    {"GetWindowTextA",
     [](HWND w) {
         // The buffer starts with text in it, so the entry passes only if the failing call also
         // empties it.
         char text[8] = "left";
         return GetWindowTextA(w, text, sizeof text) == 0 && text[0] == '\0';
     }},
    {"GetWindowLongPtrA", [](HWND w) { return GetWindowLongPtrA(w, GWL_STYLE) == 0; }},
    {"SetWindowLongPtrA", [](HWND w) { return SetWindowLongPtrA(w, GWLP_USERDATA, 1) == 0; }},
    {"GetParent", [](HWND w) { return GetParent(w) == nullptr; }},
    {"GetWindow", [](HWND w) { return GetWindow(w, GW_CHILD) == nullptr; }},
    {"SetParent", [](HWND w) { return SetParent(w, nullptr) == nullptr; }},
    {"GetAncestor", [](HWND w) { return GetAncestor(w, GA_ROOT) == nullptr; }},
    {"SetWindowPos", [](HWND w) { return !SetWindowPos(w, HWND_TOP, 0, 0, 1, 1, 0); }},
    {"MoveWindow", [](HWND w) { return !MoveWindow(w, 0, 0, 1, 1, TRUE); }},
    {"GetWindowRect",
     [](HWND w) {
         RECT rect;
         return !GetWindowRect(w, &rect);
     }},
    {"GetClientRect",
     [](HWND w) {
         RECT rect;
         return !GetClientRect(w, &rect);
     }},
    {"ClientToScreen",
     [](HWND w) {
         POINT point{};
         return !ClientToScreen(w, &point);
     }},
    {"EnableWindow", [](HWND w) { return !EnableWindow(w, FALSE); }},
    {"SetFocus", [](HWND w) { return SetFocus(w) == nullptr; }},
    {"InvalidateRect", [](HWND w) { return !InvalidateRect(w, nullptr, TRUE); }},
    {"UpdateWindow", [](HWND w) { return !UpdateWindow(w); }},
    {"BeginPaint",
     [](HWND w) {
         PAINTSTRUCT ps;
         return BeginPaint(w, &ps) == nullptr;
     }},
    {"SetTimer", [](HWND w) { return SetTimer(w, 1, 100, nullptr) == 0; }},
    {"GetDlgItem", [](HWND w) { return GetDlgItem(w, 1) == nullptr; }},
    {"GetMessageA",
     [](HWND w) {
         // -1 is GetMessage's error value. Zero would mean WM_QUIT, so testing for a false result
         // would not do here.
         MSG message;
         return GetMessageA(&message, w, 0, 0) == -1;
     }},
    {"PeekMessageA",
     [](HWND w) {
         // PeekMessage also returns FALSE when no message is waiting. What tells a refused handle
         // from an empty queue is the last error, checked by the caller.
         MSG message;
         return !PeekMessageA(&message, w, 0, 0, PM_REMOVE);
     }},
    {"GetWindowThreadProcessId", [](HWND w) { return GetWindowThreadProcessId(w, nullptr) == 0; }},
};

// Runs the whole table against one handle, then the queries whose plain answer for such a handle
// is no or zero; for those the last error is not looked at.
void expect_every_call_refused(HWND bad)
{
    for (const Call &call : calls) {
        SCOPED_TRACE(call.name);
        // Cleared before each call, or the code left by the call before would let one pass that
        // sets none.
        SetLastError(0);
        EXPECT_TRUE(call.fails(bad));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
    }
    EXPECT_FALSE(IsWindow(bad));
    EXPECT_FALSE(IsWindowVisible(bad));
    EXPECT_FALSE(IsWindowEnabled(bad));
    EXPECT_EQ(SendMessageA(bad, WM_USER, 0, 0), 0);
}

TEST_F(BadHandles, DestroyedWindow)
{
    HWND window = top();
    // The variable still holds the old value afterwards, which is the handle under test.
    DestroyWindow(window);
    expect_every_call_refused(window);
}

TEST_F(BadHandles, HandleThatWasNeverMade)
{
    // The handle carries this process's own id, so it is refused for its window number and not as
    // a foreign one.
    HWND never = win32::ui::make_window_handle(GetCurrentProcessId(), 0x00FFFFFF);
    expect_every_call_refused(never);
}

TEST_F(BadHandles, WindowOfAnotherProcessWithNoStation)
{
    // The refusals below depend on there being no station to ask about other processes' windows,
    // so the test stops here if one is linked.
    ASSERT_EQ(win32::ui::station_link(), nullptr);
    // One more than our own process id is enough to make the handle count as another process's.
    HWND foreign = win32::ui::make_window_handle(GetCurrentProcessId() + 1, 2);
    for (const char *name : {"PostMessageA", "SendMessageTimeoutA", "SendNotifyMessageA", "GetWindowTextA"}) {
        SCOPED_TRACE(name);
        // The result is dereferenced without comparing it to the end, so each name in the list
        // above must be in the table.
        const Call &call = *std::find_if(std::begin(calls), std::end(calls),
                                         [&](const Call &c) { return std::string_view(c.name) == name; });
        SetLastError(0);
        EXPECT_TRUE(call.fails(foreign));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
    }
    SetLastError(0);
    // ShowWindow returns whether the window was visible before, so FALSE alone does not show a
    // failure; the last error does.
    EXPECT_FALSE(ShowWindow(foreign, SW_SHOW));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
    EXPECT_FALSE(IsWindow(foreign));
}

TEST_F(BadHandles, MissingArgumentsAreRefusedNotFollowed)
{
    // A live window is used so that the missing argument is the one thing wrong with these calls.
    HWND window = top();
    EXPECT_EQ(GetWindowTextA(window, nullptr, 10), 0);
    EXPECT_FALSE(GetWindowRect(window, nullptr));
    EXPECT_EQ(BeginPaint(window, nullptr), nullptr);
    EXPECT_EQ(GetMessageA(nullptr, nullptr, 0, 0), -1);
    EXPECT_FALSE(PeekMessageA(nullptr, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(DispatchMessageA(nullptr), 0);
    EXPECT_EQ(RegisterClassA(nullptr), 0);
    // The class has a procedure but no name, so the name is what it is refused for.
    WNDCLASSA nameless{};
    nameless.lpfnWndProc = recording_procedure;
    EXPECT_EQ(RegisterClassA(&nameless), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    SetLastError(0);
    // WS_CHILD with a null parent: a child window cannot be top-level.
    EXPECT_EQ(CreateWindowExA(0, recorder_class, "", WS_CHILD, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_TLW_WITH_WSCHILD));
    // From here the last error is not cleared between calls. Each expected code differs from the
    // one before it, so a leftover cannot satisfy the next check.
    EXPECT_FALSE(DestroyWindow(GetDesktopWindow()));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    // A window made its own parent would close the tree into a loop.
    EXPECT_EQ(SetParent(window, window), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

} // namespace
} // namespace user32_test
