// The text of an edit control with its selection, and the moves and changes the keyboard
// makes. Lines end at "\r\n" only: where a multi-line control wraps long lines depends on the
// font the peer draws with, so the model counts the lines the text itself has.
// A password typed into the control lives only here: the text never sits in storage that is
// released or shrunk over without being wiped.
#pragma once

#include "base/Wipe.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace win32::ui {

// The text's storage, wiped whenever it goes back to the heap.
using EditText = std::basic_string<char, std::char_traits<char>, base::WipingAllocator<char>>;

class EditBuffer {
public:
    EditBuffer();

    const EditText &text() const { return text_; }
    std::size_t anchor() const { return anchor_; }
    std::size_t caret() const { return caret_; }
    std::size_t selection_start() const { return caret_ < anchor_ ? caret_ : anchor_; }
    std::size_t selection_end() const { return caret_ < anchor_ ? anchor_ : caret_; }
    std::string selected() const
    {
        return std::string(std::string_view(text_).substr(selection_start(), selection_end() - selection_start()));
    }
    bool has_selection() const { return anchor_ != caret_; }

    // The whole text anew, the caret at its start.
    void assign(std::string_view text);
    // Either end past the text stops at its end.
    void select(std::size_t anchor, std::size_t caret);
    // The selection becomes `inserted`, the caret after it.
    void replace_selection(std::string_view inserted);

    // The caret one character back or on, a "\r\n" counted as one; `extend` keeps the anchor.
    void move_back(bool extend);
    void move_on(bool extend);
    void move_to(std::size_t place, bool extend);
    // Backspace and Delete with nothing selected take the character on that side.
    bool erase_back();
    bool erase_on();

    std::size_t line_count() const;
    // The line a character lies on, and where a line starts (npos past the last line).
    std::size_t line_of(std::size_t place) const;
    std::size_t line_start(std::size_t line) const;
    std::size_t line_length_at(std::size_t place) const;
    std::size_t line_end_at(std::size_t place) const;
    // The caret to the line above or below, at the same column or the end of a shorter line.
    void move_line(int lines, bool extend);

private:
    // Zeroes what lies past the text's end up to where a longer text of `old_size` ended.
    void wipe_tail(std::size_t old_size);

    EditText text_;
    std::size_t anchor_ = 0;
    std::size_t caret_ = 0;
};

} // namespace win32::ui
