// Windows of a class of the test's own under the Qt backing, on the test's thread, which runs
// Qt. The class's procedure keeps what it hears and then does what the test asked of it.
#pragma once

#include "ui/qt/QtBacking.h"
#include "PumpUntilDone.h"
#include "ui/qt/WindowBacking.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QWidget>

#include <windows.h>

#include <functional>
#include <vector>

namespace ui_qt_test {

// One message as the procedure received it. The parameters are kept raw, so what a pointer in
// lparam refers to may be gone when a test reads the record; read it in reaction() instead.
struct Heard {
    HWND window;
    UINT message;
    WPARAM wparam;
    LPARAM lparam;
};

// The record and the reaction are static because the window procedure gets no fixture pointer. All
// windows of both classes share them, so SetUp resets them before each test.
class BackedWindowTest : public ::testing::Test {
public:
    static constexpr char class_name[] = "QtBackedTestWindow";
    static constexpr char double_click_class_name[] = "QtBackedTestDoubleClicks";

    static std::vector<Heard> &heard()
    {
        static std::vector<Heard> all;
        return all;
    }
    // What the procedure does after it has kept the message; DefWindowProcA when it gives nothing.
    static std::function<std::optional<LRESULT>(HWND, UINT, WPARAM, LPARAM)> &reaction()
    {
        static std::function<std::optional<LRESULT>(HWND, UINT, WPARAM, LPARAM)> react;
        return react;
    }

    static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
    {
        // Kept before the reaction runs, so messages the reaction itself sends are recorded after
        // the one that caused them.
        heard().push_back({window, message, wparam, lparam});
        if (reaction())
            if (auto answer = reaction()(window, message, wparam, lparam))
                return *answer;
        return DefWindowProcA(window, message, wparam, lparam);
    }

protected:
    void SetUp() override
    {
        static int argc = 1;
        static char name[] = "ui_qt_tests";
        static char *argv[] = {name, nullptr};
        // The initialiser of a local static runs once, so only the first test starts the backing
        // and registers the classes. argc and argv are static too, as the backing needs them for
        // the program's life.
        static bool started = (ui::qt::use_qt_backing(argc, argv), register_classes(), true);
        ASSERT_TRUE(started);
        heard().clear();
        reaction() = nullptr;
    }

    void TearDown() override
    {
        // Cleared first, because DestroyWindow still sends messages to the procedure and the
        // reaction may refer to locals of a test body that has ended.
        reaction() = nullptr;
        for (HWND window : made_)
            if (IsWindow(window))
                DestroyWindow(window);
        pump();
    }

    HWND make(LPCSTR class_of, DWORD style, RECT at, HWND parent = nullptr)
    {
        // The corners become a size: {100, 100, 300, 200} is 200 by 100.
        HWND window = CreateWindowExA(0, class_of, "test", style, at.left, at.top, at.right - at.left,
                                      at.bottom - at.top, parent, nullptr, nullptr, nullptr);
        EXPECT_NE(window, nullptr);
        // Only windows without a parent are listed, since destroying a window destroys its
        // children with it.
        if (!parent)
            made_.push_back(window);
        return window;
    }

    HWND top(DWORD style = WS_POPUP | WS_VISIBLE, RECT at = {100, 100, 300, 200})
    {
        return make(class_name, style, at);
    }

    HWND child(HWND parent, DWORD style = WS_CHILD | WS_VISIBLE, RECT at = {10, 10, 110, 60})
    {
        return make(class_name, style, at, parent);
    }

    static QWidget &peer(HWND window)
    {
        QWidget *found = ui::qt::qt_backing().peer_of(window);
        EXPECT_NE(found, nullptr);
        return *found;
    }

    template <class Widget>
    static Widget &peer_as(HWND window)
    {
        auto *widget = dynamic_cast<Widget *>(&peer(window));
        EXPECT_NE(widget, nullptr);
        return *widget;
    }

    // Every message the queue holds is dispatched and Qt does what it has to, deletions too.
    static void pump() { ui_qt_test::pump_until_done(); }

    static std::vector<Heard> heard_of(HWND window, std::initializer_list<UINT> kinds)
    {
        std::vector<Heard> kept;
        for (const Heard &one : heard())
            if (one.window == window && std::find(kinds.begin(), kinds.end(), one.message) != kinds.end())
                kept.push_back(one);
        return kept;
    }

private:
    static void register_classes()
    {
        WNDCLASSA plain{};
        plain.lpfnWndProc = procedure;
        plain.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
        plain.lpszClassName = class_name;
        ASSERT_NE(RegisterClassA(&plain), 0);
        // Windows sends double-click messages only to classes with CS_DBLCLKS, so this copy
        // differs from the plain class in just that style and the name.
        WNDCLASSA double_clicks = plain;
        double_clicks.style = CS_DBLCLKS;
        double_clicks.lpszClassName = double_click_class_name;
        ASSERT_NE(RegisterClassA(&double_clicks), 0);
    }

    std::vector<HWND> made_;
};

} // namespace ui_qt_test
