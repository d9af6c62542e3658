// The static texts of a window that the Qt backing cannot show whole: each is laid out as its
// peer draws it (the control's font, word wrap, the '&' taken as a mnemonic) in the control's
// client area, and one that needs more height or width than the area has is reported. The
// font's last pixel row lies below its descenders and stays blank, so a text may lose it.
#pragma once

#include "ui/qt/ControlFont.h"

#include <QFontMetrics>
#include <QRect>
#include <QString>

#include <functional>
#include <string>
#include <vector>

namespace app::testing {

// A visible static control that shows text; its text, else an empty one.
inline std::string shown_static_text(HWND control)
{
    char class_name[32] = {};
    GetClassNameA(control, class_name, sizeof class_name);
    DWORD type = static_cast<DWORD>(GetWindowLongA(control, GWL_STYLE)) & SS_TYPEMASK;
    bool text_static = type == SS_LEFT || type == SS_CENTER || type == SS_RIGHT;
    if (std::string(class_name) != "Static" || !text_static || !IsWindowVisible(control))
        return {};
    std::string text(static_cast<std::size_t>(GetWindowTextLengthA(control)) + 1, '\0');
    text.resize(static_cast<std::size_t>(GetWindowTextA(control, text.data(), static_cast<int>(text.size()))));
    return text;
}

// "id 1031 needs 290x78, has 290x60: Rijndael, ..." for each visible text that does not fit;
// from any thread.
inline std::vector<std::string> cut_off_texts(HWND window)
{
    std::vector<HWND> children;
    for (HWND child = GetWindow(window, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT))
        children.push_back(child);
    std::vector<std::string> cut;
    for (HWND child : children) {
        std::vector<std::string> inner = cut_off_texts(child);
        cut.insert(cut.end(), inner.begin(), inner.end());
        std::string text = shown_static_text(child);
        if (text.empty())
            continue;
        RECT client{};
        GetClientRect(child, &client);
        int flags = Qt::TextWordWrap | (GetWindowLongA(child, GWL_STYLE) & SS_NOPREFIX ? 0 : Qt::TextShowMnemonic);
        QRect needed = QFontMetrics(ui::qt::font_of_control(child))
                           .boundingRect(QRect(0, 0, client.right, 1 << 16), flags, QString::fromStdString(text));
        if (needed.height() - 1 <= client.bottom && needed.width() <= client.right)
            continue;
        cut.push_back("id " + std::to_string(GetDlgCtrlID(child)) + " needs " + std::to_string(needed.width()) + "x" +
                      std::to_string(needed.height()) + ", has " + std::to_string(client.right) + "x" +
                      std::to_string(client.bottom) + ": " + text);
    }
    return cut;
}

// A step of a person at a dialog: the dialog's cut-off texts added to `into`.
inline std::function<void(HWND)> note_cut_off_texts(std::vector<std::string> &into)
{
    return [&into](HWND dialog) {
        std::vector<std::string> cut = cut_off_texts(dialog);
        into.insert(into.end(), cut.begin(), cut.end());
    };
}

} // namespace app::testing
