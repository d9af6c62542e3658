/*
 * Each step is sent as a new message, so the window's procedure sees it first; nullopt means the
 * message was not handled here.
 */
#include "win32/user32/SystemCommands.h"

namespace win32::ui {
namespace {

// WM_SYSCOMMAND's low four bits are the system's own.
constexpr WPARAM system_command_mask = 0xFFF0;

} // namespace

std::optional<LRESULT> default_system_command(HWND window, UINT message, WPARAM wParam, LPARAM)
{
    if (message == WM_SYSKEYDOWN && wParam == VK_F4) {
        HWND top = GetAncestor(window, GA_ROOT);
        return SendMessageA(top ? top : window, WM_SYSCOMMAND, SC_CLOSE, 0);
    }
    // Masking makes 0xF063 match SC_CLOSE, 0xF060.
    if (message == WM_SYSCOMMAND && (wParam & system_command_mask) == SC_CLOSE)
        return SendMessageA(window, WM_CLOSE, 0, 0);
    return std::nullopt;
}

} // namespace win32::ui
