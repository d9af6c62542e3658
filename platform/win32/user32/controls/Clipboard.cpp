/*
 * Keeps one text for the whole process behind a mutex; it goes in and out by copy, so no caller
 * holds a reference once the lock is released.
 */
#include "win32/user32/controls/Clipboard.h"

#include <mutex>

namespace win32::ui {
namespace {

struct Clipboard {
    std::mutex lock;
    std::string text;
};

Clipboard &clipboard()
{
    static Clipboard shared;
    return shared;
}

} // namespace

void put_clipboard_text(const std::string &text)
{
    std::lock_guard guard(clipboard().lock);
    clipboard().text = text;
}

std::string clipboard_text()
{
    std::lock_guard guard(clipboard().lock);
    return clipboard().text;
}

} // namespace win32::ui
