// The dialog manager's own view of a dialog: what DefDlgProcA keeps beside the window longs a
// program may read (DWLP_MSGRESULT, DWLP_DLGPROC, DWLP_USER), and the steps that make a dialog
// from a template and run it modally.
#pragma once

#include "win32/user32/DialogTemplate.h"

#include <windows.h>

#include <memory>
#include <optional>
#include <vector>

namespace win32::ui {

inline constexpr const char *dialog_class_name = "#32770";

struct DialogState {
    HFONT font = nullptr;
    bool owns_font = false;
    SIZE base_units{};
    bool ended = false;
    INT_PTR result = 0;
    HWND saved_focus = nullptr;
    int default_id = 0; // 0: none; Enter then means IDOK
    std::uint32_t template_id = 0; // the resource ordinal it was made from, 0 if none
    std::vector<HWND> disabled_for_me; // re-enabled when the dialog ends
    HWND active_before = nullptr; // the thread's active window when the dialog was made
};

// Registers the dialog class once per process.
void register_dialog_class();
// The state of a dialog made by the dialog manager, or null for any other window.
std::shared_ptr<DialogState> dialog_state(HWND dialog);
std::shared_ptr<DialogState> add_dialog_state(HWND dialog);
// The resource ordinal of the template a dialog was made from: how a test names the dialog it
// waits for. 0 for other windows and for templates in memory or by name.
std::uint32_t dialog_template_id(HWND dialog);
void forget_dialog_state(HWND dialog);

// The window of a template with its controls, after WM_INITDIALOG; shown when the template
// says WS_VISIBLE. Null with the last error set when a control or the font cannot be made.
HWND create_dialog(const DialogTemplate &dialog, HINSTANCE instance, HWND parent, DLGPROC procedure, LPARAM param);
// Runs the modal loop of a dialog just made (null: -1) with `disabled` windows disabled, and
// gives the EndDialog value.
INT_PTR run_modal_dialog(HWND dialog, std::vector<HWND> disabled);
// The template of a dialog resource, or nothing with the last error set.
std::optional<DialogTemplate> load_dialog_template(HINSTANCE instance, LPCSTR name);
// Windows' own reading of an in-memory template: its counts bound what is read.
TemplateResult<DialogTemplate> read_template_in_memory(LPCDLGTEMPLATEA memory);

// The dialog font of a template, and its base units (average width, height).
struct DialogFontChoice {
    HFONT font = nullptr;
    bool owned = false;
};
DialogFontChoice font_of_template(const DialogTemplate &dialog);
SIZE base_units_of(HFONT font);
RECT dialog_units_to_pixels(const DialogRect &rect, SIZE base_units);
RECT dialog_units_to_pixels(const RECT &rect, SIZE base_units);

// The procedure the next dialog made on this thread gets as its DWLP_DLGPROC, from its first message.
void expect_dialog_procedure(DLGPROC procedure);
// The push button with the focus, else the dialog's default one, wears BS_DEFPUSHBUTTON.
void show_default_button(HWND dialog, HWND focus);
// Moves the focus in a dialog as WM_NEXTDLGCTL does, with the default push button following it.
void move_dialog_focus(HWND dialog, HWND control);
// Visible and enabled by its own styles, as Tab and mnemonics ask.
bool can_take_focus(HWND control);
// The controls of a dialog in tab order, with those of DS_CONTROL child dialogs in their place.
std::vector<HWND> dialog_controls(HWND dialog);

} // namespace win32::ui
