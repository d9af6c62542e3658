/*
 * Each box is first added to a list, then answered from the front of a queue of scripted answers.
 * With the queue empty it gets an answer chosen by its style, or nullopt, on which MessageBoxA
 * runs a dialog. One mutex guards the list, the queue and the display setting.
 */
#include "win32/user32/MessageSink.h"

#include "win32/user32/Backing.h"

#include <windows.h>

namespace win32::ui {
namespace {
constexpr UINT button_mask = 0x0000000F;
}

MessageSink &MessageSink::instance()
{
    static MessageSink sink;
    return sink;
}

int MessageSink::default_answer(UINT style)
{
    switch (style & button_mask) {
    case MB_YESNO:
        return IDYES;
    default:
        return IDOK;
    }
}

std::optional<int> MessageSink::record(LPCSTR text, LPCSTR caption, UINT style)
{
    std::lock_guard guard(lock_);
    shown_.push_back({text ? text : "", caption ? caption : "Error", style});
    if (answers_.empty()) {
        // An explicit setting outweighs the backing. The lock is released on return, so boxes
        // opened during the dialog can be recorded.
        if (shown_as_dialogs_.value_or(backing_installed()))
            return std::nullopt;
        return default_answer(style);
    }
    int answer = answers_.front();
    answers_.pop_front();
    return answer;
}

void MessageSink::show_boxes(std::optional<bool> shown)
{
    std::lock_guard guard(lock_);
    shown_as_dialogs_ = shown;
}

void MessageSink::script_answers(std::vector<int> answers)
{
    std::lock_guard guard(lock_);
    answers_.assign(answers.begin(), answers.end());
}

std::vector<ShownMessage> MessageSink::shown() const
{
    std::lock_guard guard(lock_);
    return shown_;
}

void MessageSink::clear()
{
    std::lock_guard guard(lock_);
    shown_.clear();
    answers_.clear();
}

} // namespace win32::ui
