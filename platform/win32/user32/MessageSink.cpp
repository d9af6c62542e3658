#include "win32/user32/MessageSink.h"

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

int MessageSink::show(LPCSTR text, LPCSTR caption, UINT style)
{
    std::lock_guard guard(lock_);
    shown_.push_back({text ? text : "", caption ? caption : "Error", style});
    if (answers_.empty())
        return default_answer(style);
    int answer = answers_.front();
    answers_.pop_front();
    return answer;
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

int WINAPI MessageBoxA(HWND, LPCSTR lpText, LPCSTR lpCaption, UINT uType)
{
    return win32::ui::MessageSink::instance().show(lpText, lpCaption, uType);
}
