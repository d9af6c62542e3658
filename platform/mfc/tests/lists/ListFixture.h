// The list classes under the Qt backing with its offscreen platform: a framework parent window
// that writes down the notifications it gets, and Qt run until it has done what is due.
#pragma once

#include "ui/qt/QtBacking.h"
#include "PumpUntilDone.h"
#include "ui/qt/WindowBacking.h"

#include <afxcmn.h>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QWidget>

#include <algorithm>
#include <vector>

namespace list_test {

// The whole program runs under the Qt backing, which also paints memory device contexts.
class QtBackingEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        static int argc = 1;
        static char name[] = "korv_mfc_list_tests";
        static char *argv[] = {name, nullptr};
        ui::qt::use_qt_backing(argc, argv);
    }
};

class RecordingParent : public CWnd {
public:
    std::vector<UINT> codes;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_NOTIFY)
            codes.push_back(reinterpret_cast<NMHDR *>(lParam)->code);
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

class ListTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(parent.CreateEx(0, nullptr, "Lists", WS_POPUP | WS_VISIBLE, 0, 0, 420, 260, nullptr, nullptr));
    }
    void TearDown() override
    {
        parent.DestroyWindow();
        pump();
        CWnd::DeleteTempMap();
    }

    static void pump() { ui_qt_test::pump_until_done(); }

    static QWidget &peer(HWND window)
    {
        QWidget *found = ui::qt::qt_backing().peer_of(window);
        EXPECT_NE(found, nullptr);
        return *found;
    }

    bool told(UINT code) const { return std::find(parent.codes.begin(), parent.codes.end(), code) != parent.codes.end(); }

    RecordingParent parent;
};

} // namespace list_test
