// The dialog manager's record of each dialog it made, kept apart from the window's extra bytes
// so that a program writing past DWLP_USER cannot break it.
#include "win32/user32/Dialogs.h"

#include <mutex>
#include <unordered_map>

namespace win32::ui {
namespace {

struct DialogRegistry {
    std::mutex lock;
    std::unordered_map<HWND, std::shared_ptr<DialogState>> dialogs; // guarded by lock
};

DialogRegistry &registry()
{
    static DialogRegistry dialogs;
    return dialogs;
}

} // namespace

std::shared_ptr<DialogState> dialog_state(HWND dialog)
{
    auto &known = registry();
    std::lock_guard guard(known.lock);
    auto found = known.dialogs.find(dialog);
    return found == known.dialogs.end() ? nullptr : found->second;
}

std::shared_ptr<DialogState> add_dialog_state(HWND dialog)
{
    auto &known = registry();
    std::lock_guard guard(known.lock);
    auto &state = known.dialogs[dialog];
    if (!state)
        state = std::make_shared<DialogState>();
    return state;
}

std::uint32_t dialog_template_id(HWND dialog)
{
    auto state = dialog_state(dialog);
    return state ? state->template_id : 0;
}

void forget_dialog_state(HWND dialog)
{
    auto &known = registry();
    std::lock_guard guard(known.lock);
    known.dialogs.erase(dialog);
}

} // namespace win32::ui
