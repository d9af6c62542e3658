/*
 * Keeps an edit control's text as one string with an anchor and a caret, both byte offsets held
 * within the text. Keyboard moves end in move_to and deletions in replace_selection. Lines are not
 * stored but counted afresh from the "\r\n" breaks when asked for. A change that can shorten the
 * text is followed by wipe_tail, which needs the old size taken beforehand.
 */
#include "win32/user32/controls/EditBuffer.h"

#include <algorithm>

namespace win32::ui {
namespace {

constexpr std::string_view line_break = "\r\n";
// Above the string's own small buffer, which would keep stale characters in the object itself
// once a longer text moved out to the heap.
constexpr std::size_t first_capacity = 64;

} // namespace

EditBuffer::EditBuffer()
{
    text_.reserve(first_capacity);
}

void EditBuffer::wipe_tail(std::size_t old_size)
{
    // The terminator at size() must stay, so wiping starts one past it. From 10 characters down to
    // 4 it clears 6 bytes, places 5 to 10, the last being the old terminator.
    if (old_size > text_.size())
        base::wipe(text_.data() + text_.size() + 1, old_size - text_.size());
}

void EditBuffer::assign(std::string_view text)
{
    std::size_t old_size = text_.size();
    text_.assign(text);
    wipe_tail(old_size);
    anchor_ = caret_ = 0;
}

void EditBuffer::select(std::size_t anchor, std::size_t caret)
{
    anchor_ = std::min(anchor, text_.size());
    caret_ = std::min(caret, text_.size());
}

void EditBuffer::replace_selection(std::string_view inserted)
{
    // In "hello" with the anchor at 4 and the caret at 1, inserting "ipp" replaces places 1 to 3,
    // gives "hippo" and leaves both ends at 4.
    std::size_t start = selection_start();
    std::size_t old_size = text_.size();
    text_.replace(start, selection_end() - start, inserted);
    wipe_tail(old_size);
    anchor_ = caret_ = start + inserted.size();
}

void EditBuffer::move_to(std::size_t place, bool extend)
{
    caret_ = std::min(place, text_.size());
    if (!extend)
        anchor_ = caret_;
}

void EditBuffer::move_back(bool extend)
{
    std::size_t place = caret_;
    if (place >= 2 && text_.compare(place - 2, 2, line_break) == 0)
        place -= 2;
    else if (place > 0)
        --place;
    move_to(place, extend);
}

void EditBuffer::move_on(bool extend)
{
    std::size_t place = caret_;
    // Near the end compare sees fewer than two characters and finds no match. It would throw for a
    // place past the text, so the caret must stay within it.
    if (text_.compare(place, 2, line_break) == 0)
        place += 2;
    else if (place < text_.size())
        ++place;
    move_to(place, extend);
}

bool EditBuffer::erase_back()
{
    // Selecting the neighbour first lets one deletion serve both cases and takes a break whole. At
    // the text's start the selection stays empty, and the answer is false.
    if (!has_selection())
        move_back(true);
    if (!has_selection())
        return false;
    replace_selection("");
    return true;
}

bool EditBuffer::erase_on()
{
    if (!has_selection())
        move_on(true);
    if (!has_selection())
        return false;
    replace_selection("");
    return true;
}

std::size_t EditBuffer::line_count() const
{
    // An empty text has one line, and a text ending in a break has an empty line after it.
    std::size_t lines = 1;
    for (std::size_t at = text_.find(line_break); at != std::string::npos; at = text_.find(line_break, at + 2))
        ++lines;
    return lines;
}

std::size_t EditBuffer::line_of(std::size_t place) const
{
    std::size_t line = 0;
    for (std::size_t at = text_.find(line_break); at != std::string::npos && at < place; at = text_.find(line_break, at + 2))
        ++line;
    return line;
}

std::size_t EditBuffer::line_start(std::size_t line) const
{
    std::size_t start = 0;
    for (std::size_t passed = 0; passed < line; ++passed) {
        std::size_t at = text_.find(line_break, start);
        if (at == std::string::npos)
            return std::string::npos;
        start = at + 2;
    }
    return start;
}

std::size_t EditBuffer::line_end_at(std::size_t place) const
{
    std::size_t end = text_.find(line_break, line_start(line_of(place)));
    return end == std::string::npos ? text_.size() : end;
}

std::size_t EditBuffer::line_length_at(std::size_t place) const
{
    return line_end_at(place) - line_start(line_of(place));
}

void EditBuffer::move_line(int lines, bool extend)
{
    std::size_t line = line_of(caret_);
    std::size_t column = caret_ - line_start(line);
    // Tested before the addition below, which would wrap round for a line above the first.
    if (lines < 0 && line < static_cast<std::size_t>(-lines))
        return;
    std::size_t target = line_start(line + lines);
    if (target == std::string::npos)
        return;
    // Down from place 4 in "hello\r\nhi", target is 7 and column 4, but the line's end stops the
    // caret at 9. The column is not remembered, so going up again lands at 2.
    move_to(std::min(target + column, line_end_at(target)), extend);
}

} // namespace win32::ui
