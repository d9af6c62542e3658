// A dialog made from its template: the window of the dialog class (or the template's own), sized
// from dialog units of its font, its controls in template order, then WM_INITDIALOG and the
// focus it asks for.
#include "win32/user32/Dialogs.h"

#include <windows.h>

#include <array>
#include <string>

namespace win32::ui {
namespace {

// The classes a template names by atom, from 0x0080 on.
constexpr std::array<const char *, 6> predefined_classes{"Button", "Edit", "Static", "ListBox", "ScrollBar",
                                                         "ComboBox"};
constexpr std::uint16_t first_predefined_atom = 0x0080;
// The bytes a control gets for a text given as a resource ordinal (an icon or bitmap id): a
// 0xFF mark, then the ordinal's low and high bytes.
constexpr char ordinal_text_mark = '\xFF';
// Templates handed over in memory carry no size; their own counts bound what is read, and no
// template comes near this.
constexpr std::size_t in_memory_template_limit = 1u << 20;

std::string class_of(const NameOrOrdinal &name)
{
    if (!name.ordinal)
        return name.text;
    std::size_t index = static_cast<std::size_t>(*name.ordinal - first_predefined_atom);
    return *name.ordinal >= first_predefined_atom && index < predefined_classes.size() ? predefined_classes[index]
                                                                                       : std::string();
}

std::string text_of(const NameOrOrdinal &text)
{
    if (!text.ordinal)
        return text.text;
    return {ordinal_text_mark, static_cast<char>(*text.ordinal & 0xFF), static_cast<char>(*text.ordinal >> 8)};
}

// The dialog window's style: DS_CONTROL makes a child that is entered by Tab, DS_MODALFRAME a
// frame of its own.
struct DialogStyles {
    DWORD style = 0;
    DWORD ex_style = 0;
};

DialogStyles styles_of(const DialogTemplate &dialog)
{
    DialogStyles styles{dialog.style & ~static_cast<DWORD>(WS_VISIBLE), dialog.ex_style};
    if (dialog.style & DS_MODALFRAME)
        styles.ex_style |= WS_EX_DLGMODALFRAME | WS_EX_WINDOWEDGE;
    if (dialog.style & DS_CONTROL) {
        styles.style &= ~static_cast<DWORD>(WS_CAPTION | WS_SYSMENU);
        styles.ex_style |= WS_EX_CONTROLPARENT;
    }
    return styles;
}

// The window rect: the template gives the client area, relative to the owner's client area for
// a top-level dialog (unless DS_ABSALIGN), centred on the screen with DS_CENTER.
RECT window_rect_of(const DialogTemplate &dialog, const DialogStyles &styles, SIZE units, HWND parent)
{
    RECT rect = dialog_units_to_pixels(dialog.rect, units);
    bool child = styles.style & WS_CHILD;
    AdjustWindowRectEx(&rect, styles.style, dialog.menu && !child, styles.ex_style);
    if (dialog.style & DS_CENTER && !child) {
        LONG width = rect.right - rect.left, height = rect.bottom - rect.top;
        LONG left = (GetSystemMetrics(SM_CXSCREEN) - width) / 2, top = (GetSystemMetrics(SM_CYSCREEN) - height) / 2;
        return {left, top, left + width, top + height};
    }
    if (!child && parent && !(dialog.style & DS_ABSALIGN)) {
        POINT origin{0, 0};
        ClientToScreen(parent, &origin);
        rect = {rect.left + origin.x, rect.top + origin.y, rect.right + origin.x, rect.bottom + origin.y};
    }
    return rect;
}

HWND create_control(HWND dialog, const DialogItem &item, SIZE units, HINSTANCE instance)
{
    std::string window_class = class_of(item.window_class);
    if (window_class.empty()) {
        SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
        return nullptr;
    }
    RECT at = dialog_units_to_pixels(item.rect, units);
    std::string text = text_of(item.text);
    // The creation data reaches WM_CREATE as Windows passes it: its size word, then its bytes.
    std::string data;
    if (!item.creation_data.empty()) {
        auto size = static_cast<std::uint16_t>(item.creation_data.size() + sizeof(std::uint16_t));
        data.assign(reinterpret_cast<const char *>(&size), sizeof size);
        data += item.creation_data;
    }
    return CreateWindowExA(item.ex_style | WS_EX_NOPARENTNOTIFY, window_class.c_str(), text.c_str(),
                           item.style | WS_CHILD, at.left, at.top, at.right - at.left, at.bottom - at.top, dialog,
                           reinterpret_cast<HMENU>(static_cast<UINT_PTR>(item.id)), instance,
                           data.empty() ? nullptr : data.data());
}

bool create_controls(HWND dialog, const DialogTemplate &dialog_template, DialogState &state, HINSTANCE instance)
{
    for (const DialogItem &item : dialog_template.items) {
        HWND control = create_control(dialog, item, state.base_units, instance);
        if (!control)
            return false;
        SendMessageA(control, WM_SETFONT, reinterpret_cast<WPARAM>(state.font), FALSE);
        if ((item.style & BS_TYPEMASK) == BS_DEFPUSHBUTTON && (SendMessageA(control, WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON))
            state.default_id = static_cast<int>(item.id);
    }
    return true;
}

HWND make_dialog_window(const DialogTemplate &dialog, const DialogStyles &styles, const RECT &rect, HINSTANCE instance,
                        HWND parent, DLGPROC procedure, LPARAM param)
{
    std::string window_class = dialog.window_class ? class_of(*dialog.window_class) : dialog_class_name;
    if (window_class.empty()) {
        SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
        return nullptr;
    }
    // The template's menu bar is the dialog's, loaded from the dialog's module.
    HMENU menu = nullptr;
    if (dialog.menu && !(styles.style & WS_CHILD))
        menu = LoadMenuA(instance, dialog.menu->ordinal ? MAKEINTRESOURCEA(*dialog.menu->ordinal)
                                                         : dialog.menu->text.c_str());
    expect_dialog_procedure(procedure);
    HWND window = CreateWindowExA(styles.ex_style, window_class.c_str(), dialog.title.c_str(), styles.style, rect.left,
                                  rect.top, rect.right - rect.left, rect.bottom - rect.top, parent, menu, instance,
                                  reinterpret_cast<LPVOID>(param));
    expect_dialog_procedure(nullptr);
    return window;
}

// WM_INITDIALOG with the first tab stop; TRUE gives it the focus, FALSE says the procedure set it.
void initialise(HWND dialog, LPARAM param)
{
    HWND first = GetNextDlgTabItem(dialog, nullptr, FALSE);
    if (SendMessageA(dialog, WM_INITDIALOG, reinterpret_cast<WPARAM>(first), param) && IsWindow(dialog)) {
        first = GetNextDlgTabItem(dialog, nullptr, FALSE);
        if (first)
            move_dialog_focus(dialog, first);
    }
}

} // namespace

HWND create_dialog(const DialogTemplate &dialog, HINSTANCE instance, HWND parent, DLGPROC procedure, LPARAM param)
{
    register_dialog_class();
    DialogFontChoice font = font_of_template(dialog);
    if (!font.font) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    SIZE units = base_units_of(font.font);
    DialogStyles styles = styles_of(dialog);
    RECT rect = window_rect_of(dialog, styles, units, parent);
    HWND window = make_dialog_window(dialog, styles, rect, instance, parent, procedure, param);
    if (!window) {
        if (font.owned)
            DeleteObject(font.font);
        return nullptr;
    }
    auto state = add_dialog_state(window);
    state->font = font.font;
    state->owns_font = font.owned;
    state->base_units = units;
    state->template_id = dialog.resource_id;
    state->active_before = GetActiveWindow();
    if (dialog.font)
        SendMessageA(window, WM_SETFONT, reinterpret_cast<WPARAM>(font.font), FALSE);
    if (!create_controls(window, dialog, *state, instance)) {
        DWORD error = GetLastError();
        DestroyWindow(window);
        SetLastError(error);
        return nullptr;
    }
    initialise(window, param);
    if (!IsWindow(window))
        return nullptr;
    if ((dialog.style & WS_VISIBLE) && !state->ended)
        ShowWindow(window, SW_SHOWNORMAL);
    return window;
}

TemplateResult<DialogTemplate> read_template_in_memory(LPCDLGTEMPLATEA memory)
{
    return parse_dialog_template(std::string_view(reinterpret_cast<const char *>(memory), in_memory_template_limit));
}

std::optional<DialogTemplate> load_dialog_template(HINSTANCE instance, LPCSTR name)
{
    HRSRC found = FindResourceA(instance, name, RT_DIALOG);
    HGLOBAL loaded = found ? LoadResource(instance, found) : nullptr;
    const void *bytes = loaded ? LockResource(loaded) : nullptr;
    if (!bytes) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return std::nullopt;
    }
    auto parsed = parse_dialog_template(std::string_view(static_cast<const char *>(bytes), SizeofResource(instance, found)));
    if (!parsed) {
        SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
        return std::nullopt;
    }
    if (IS_INTRESOURCE(name))
        parsed->resource_id = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(name));
    return std::move(*parsed);
}

} // namespace win32::ui

using namespace win32::ui;

HWND WINAPI CreateDialogParamA(HINSTANCE hInstance, LPCSTR lpTemplateName, HWND hWndParent, DLGPROC lpDialogFunc,
                               LPARAM dwInitParam)
{
    auto dialog = load_dialog_template(hInstance, lpTemplateName);
    return dialog ? create_dialog(*dialog, hInstance, hWndParent, lpDialogFunc, dwInitParam) : nullptr;
}

HWND WINAPI CreateDialogIndirectParamA(HINSTANCE hInstance, LPCDLGTEMPLATEA lpTemplate, HWND hWndParent,
                                       DLGPROC lpDialogFunc, LPARAM dwInitParam)
{
    if (!lpTemplate) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto dialog = read_template_in_memory(lpTemplate);
    if (!dialog) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return create_dialog(*dialog, hInstance, hWndParent, lpDialogFunc, dwInitParam);
}
