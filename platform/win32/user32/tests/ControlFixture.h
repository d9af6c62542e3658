// A parent window that writes down what its controls tell it, and input delivered to the
// controls as the backing delivers a person's mouse and keyboard.
#pragma once

#include "ModelFixture.h"

#include "win32/user32/Backing.h"

#include <string>
#include <utility>
#include <vector>

namespace user32_test {

using Notifications = std::vector<std::pair<int, int>>; // (control id, notification code)

class ControlTest : public ModelTest {
protected:
    void SetUp() override
    {
        ModelTest::SetUp();
        parent_ = top("controls", WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    }

    HWND parent() const { return parent_; }

    HWND control(const char *class_name, DWORD style, int id, const char *text = "")
    {
        return CreateWindowExA(0, class_name, text, WS_CHILD | WS_VISIBLE | style, 10, 10, 120, 24, parent_,
                               reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
    }

    // The WM_COMMAND notifications the parent got, in order.
    Notifications notifications() const
    {
        Notifications told;
        for (const Seen &seen : message_log().all())
            if (seen.window == parent_ && seen.message == WM_COMMAND)
                told.emplace_back(LOWORD(seen.wparam), HIWORD(seen.wparam));
        return told;
    }

    static void input(HWND window, UINT message, WPARAM wParam = 0, LPARAM lParam = 0)
    {
        ASSERT_TRUE(win32::ui::deliver_input(window, message, wParam, lParam));
        pump();
    }

    static void click(HWND window, int x = 5, int y = 5)
    {
        input(window, WM_LBUTTONDOWN, 0, MAKELPARAM(x, y));
        input(window, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
    }

    static void press(HWND window, WPARAM key)
    {
        input(window, WM_KEYDOWN, key, 1);
        input(window, WM_KEYUP, key, 1);
    }

    static void type(HWND window, const std::string &text)
    {
        for (char c : text)
            input(window, WM_CHAR, static_cast<unsigned char>(c), 1);
    }

    static std::string text_of(HWND window)
    {
        char buffer[512] = {};
        GetWindowTextA(window, buffer, sizeof buffer);
        return buffer;
    }

private:
    HWND parent_ = nullptr;
};

} // namespace user32_test
