// The model and the window station: what the station hears of this process's top-level windows,
// what goes out to another process's windows, and what the station delivers in.
#include "ModelFixture.h"

#include "win32/user32/StationLink.h"

#include <algorithm>
#include <thread>

namespace user32_test {
namespace {

// Notes what the model reports in `heard` and `posted`, and answers remote calls with fixed values
// that a test can recognise on the way back.
class FakeStation final : public win32::ui::StationLink {
public:
    void window_created(const win32::ui::TopLevelWindow &window) override { heard.push_back("created " + window.title); }
    void window_changed(const win32::ui::TopLevelWindow &window) override
    {
        heard.push_back("changed " + window.title + (window.visible ? " visible" : " hidden"));
    }
    void window_destroyed(HWND) override { heard.push_back("destroyed"); }
    DWORD post_remote(HWND window, UINT message, WPARAM wParam, LPARAM) override
    {
        // The lParam is not kept; the last field is 0 whatever was posted.
        posted.push_back({window, message, wParam, 0});
        return ERROR_SUCCESS;
    }
    DWORD send_remote(HWND, UINT, WPARAM wParam, LPARAM, UINT, UINT, LRESULT &result) override
    {
        // Adding 1000 shows both that the parameter went out and that the reply came back: 7 gives
        // 1007.
        result = static_cast<LRESULT>(wParam + 1000);
        return ERROR_SUCCESS;
    }
    DWORD show_remote(HWND, int, BOOL &was_visible) override
    {
        was_visible = TRUE;
        return ERROR_SUCCESS;
    }
    DWORD text_of_remote(HWND, std::string &title) override
    {
        title = "Remote Explorer";
        return ERROR_SUCCESS;
    }

    std::vector<std::string> heard;
    std::vector<Seen> posted;
};

class Station : public ModelTest {
protected:
    void SetUp() override
    {
        ModelTest::SetUp();
        win32::ui::set_station_link(&station);
    }
    void TearDown() override
    {
        // The base tears down while the station is still linked. The link must then be cleared
        // before the fixture, and `station` with it, is destroyed, or the model would keep a
        // dangling pointer.
        ModelTest::TearDown();
        win32::ui::set_station_link(nullptr);
    }
    FakeStation station;
};

TEST_F(Station, HearsOfTopLevelWindowsOnlyAndOfWhatChangesInTheirListing)
{
    HWND window = top("Korvana");
    // Neither the child's creation nor its new text may add an entry to `heard`.
    HWND item = child(window, 1);
    SetWindowTextA(item, "a child is not listed");
    ShowWindow(window, SW_SHOW);
    SetWindowTextA(window, "Korvana - mounted");
    ShowWindow(window, SW_HIDE);
    DestroyWindow(window);
    // Each entry has the title and visibility at the moment of the change, so the retitling while
    // shown says "visible" and the hiding afterwards carries the new title.
    EXPECT_EQ(station.heard, (std::vector<std::string>{"created Korvana", "changed Korvana visible",
                                                       "changed Korvana - mounted visible",
                                                       "changed Korvana - mounted hidden", "destroyed"}));
}

TEST_F(Station, MessagesForAnotherProcessGoThroughTheStation)
{
    // The owning process is part of the handle. One past this process's id makes the window
    // foreign, and the calls below go to the link.
    HWND foreign = win32::ui::make_window_handle(GetCurrentProcessId() + 1, 9);
    EXPECT_TRUE(PostMessageA(foreign, WM_USER + 1, 5, 0));
    ASSERT_EQ(station.posted.size(), 1u);
    EXPECT_EQ(station.posted[0].window, foreign);
    EXPECT_EQ(station.posted[0].wparam, 5u);
    EXPECT_EQ(SendMessageA(foreign, WM_USER, 7, 0), 1007);
    DWORD_PTR result = 0;
    // The return value only tells that the call succeeded; the reply comes through `result`, 8 +
    // 1000 = 1008.
    EXPECT_TRUE(SendMessageTimeoutA(foreign, WM_USER, 8, 0, SMTO_ABORTIFHUNG, 1000, &result));
    EXPECT_EQ(result, 1008u);
    // ShowWindow returns the earlier visibility, which the fake station gives as TRUE.
    EXPECT_TRUE(ShowWindow(foreign, SW_HIDE));
    char title[32];
    // The count is that of the characters copied, without the terminator.
    EXPECT_EQ(GetWindowTextA(foreign, title, sizeof title), 15);
    EXPECT_STREQ(title, "Remote Explorer");
}

// The station's client thread delivers into the model, which runs the window's procedure on
// the window's own thread.
TEST_F(Station, DeliveryReachesTheWindowOnItsOwnThread)
{
    win32::ui::WindowDelivery *delivery = win32::ui::window_delivery();
    ASSERT_NE(delivery, nullptr);
    HWND window = top("listed");
    message_log().clear();
    DWORD served_on = 0;
    reaction() = [&](HWND, UINT message, WPARAM wparam, LPARAM) -> std::optional<LRESULT> {
        if (message == WM_USER + 2) {
            // Records which thread runs the procedure, to be compared below with the window's own
            // thread.
            served_on = GetCurrentThreadId();
            return static_cast<LRESULT>(wparam * 3);
        }
        return std::nullopt;
    };
    auto listed = delivery->top_level_windows();
    EXPECT_TRUE(std::any_of(listed.begin(), listed.end(), [&](const win32::ui::TopLevelWindow &w) {
        return w.window == window && w.title == "listed" && w.thread_id == GetCurrentThreadId();
    }));

    LRESULT result = 0;
    // Starts as a failure, so that the success checked below must have been written by the client
    // thread.
    DWORD sent_error = ERROR_GEN_FAILURE;
    std::thread client([&] {
        EXPECT_EQ(delivery->deliver_posted(window, WM_USER + 1, 4, 0), static_cast<DWORD>(ERROR_SUCCESS));
        // The answer is made on the window's thread, so that thread must be in its message loop
        // meanwhile. The reaction returns 5 * 3 = 15.
        sent_error = delivery->deliver_sent(window, WM_USER + 2, 5, 0, 5000, result);
        // Posted only after deliver_sent has returned, so the loop below keeps serving until the
        // sent message is answered.
        PostMessageA(window, WM_USER + 3, 0, 0);
    });
    MSG message;
    // WM_USER + 3 ends the loop before it is dispatched, so it does not appear in the window's
    // log.
    while (GetMessageA(&message, nullptr, 0, 0) > 0 && message.message != WM_USER + 3)
        DispatchMessageA(&message);
    // The join also orders the client's writes to `result` and `sent_error` before the reads that
    // follow.
    client.join();
    EXPECT_EQ(sent_error, static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_EQ(result, 15);
    EXPECT_EQ(served_on, GetCurrentThreadId());
    auto got = messages_of(window);
    // A sent message may be served ahead of one posted earlier, so the two are compared without
    // regard to order.
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, (std::vector<UINT>{WM_USER + 1, WM_USER + 2}));

    std::string title;
    EXPECT_EQ(delivery->text_of(window, title), static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_EQ(title, "listed");
    // Starts as TRUE, so that FALSE must come from the call: it is the visibility before the
    // showing, and the window was still hidden.
    BOOL was_visible = TRUE;
    EXPECT_EQ(delivery->show(window, SW_SHOWNA, was_visible), static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_FALSE(was_visible);
    EXPECT_TRUE(IsWindowVisible(window));
    DestroyWindow(window);
    EXPECT_EQ(delivery->deliver_posted(window, WM_USER, 0, 0), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
    EXPECT_EQ(delivery->text_of(window, title), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
}

} // namespace
} // namespace user32_test
