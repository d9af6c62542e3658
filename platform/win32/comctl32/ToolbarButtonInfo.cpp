// One button read or changed through a TBBUTTONINFOA: the fields its mask names, the button found
// by command or, with TBIF_BYINDEX, by position.
#include "win32/comctl32/ToolbarState.h"

#include "win32/user32/controls/Control.h"

#include <algorithm>
#include <cstring>

namespace win32::ui {
namespace {

// With TBIF_BYINDEX an unsigned position is checked against the button count, so a negative one
// arrives as a huge value and finds nothing. Otherwise `which` is a command looked up by
// index_of_command.
std::optional<std::size_t> index_of(const ToolbarState &state, WPARAM which, const TBBUTTONINFOA &info)
{
    if (!(info.dwMask & TBIF_BYINDEX))
        return index_of_command(state, static_cast<int>(which));
    if (which >= state.buttons.size())
        return std::nullopt;
    return which;
}

// Null, or a record whose cbSize is not this structure's exact size, gives null, and both callers
// then fail before touching any field.
const TBBUTTONINFOA *record_of(LPARAM info)
{
    auto *record = reinterpret_cast<const TBBUTTONINFOA *>(info);
    return record && record->cbSize == sizeof(TBBUTTONINFOA) ? record : nullptr;
}

// A button's iString below 64K numbers a string of the toolbar's pool, which keeps none here.
const char *text_of(const TBBUTTON &button)
{
    return button.iString > 0xFFFF ? reinterpret_cast<const char *>(button.iString) : "";
}

// cchText counts the terminator: "Open" into a buffer of 3 becomes "Op" and a null. A count of
// zero or less must leave first, since cchText - 1 would turn into a huge size.
void copy_button_text(const TBBUTTON &button, TBBUTTONINFOA &info)
{
    if (info.pszText == nullptr || info.cchText <= 0)
        return;
    const char *text = text_of(button);
    std::size_t length = std::min(std::strlen(text), static_cast<std::size_t>(info.cchText - 1));
    std::memcpy(info.pszText, text, length);
    info.pszText[length] = '\0';
}

// A button that already points at a text in the list has that text overwritten; one whose iString
// came from elsewhere gets a new entry, and the old string is left untouched. The list matters:
// its strings stay put as others are added, so the pointers held by other buttons remain good.
void keep_text(ToolbarState &state, TBBUTTON &button, const char *text)
{
    auto own = std::find_if(state.texts.begin(), state.texts.end(),
                            [&](const std::string &kept) { return reinterpret_cast<INT_PTR>(kept.c_str()) == button.iString; });
    if (own == state.texts.end())
        own = state.texts.emplace(state.texts.end());
    *own = text ? text : "";
    // Assigning a longer text may move the characters, so the pointer is taken again each time.
    button.iString = reinterpret_cast<INT_PTR>(own->c_str());
}

} // namespace

LRESULT get_button_info(const ToolbarState &state, WPARAM which, LPARAM info)
{
    if (!record_of(info))
        return -1;
    // The record is both question and answer: dwMask is read from it, and just the fields it names
    // are written back.
    auto &out = *reinterpret_cast<TBBUTTONINFOA *>(info);
    auto index = index_of(state, which, out);
    if (!index)
        return -1;
    const TBBUTTON &button = state.buttons[*index];
    if (out.dwMask & TBIF_COMMAND)
        out.idCommand = button.idCommand;
    if (out.dwMask & TBIF_IMAGE)
        out.iImage = button.iBitmap;
    if (out.dwMask & TBIF_LPARAM)
        out.lParam = button.dwData;
    if (out.dwMask & TBIF_STATE)
        out.fsState = button.fsState;
    if (out.dwMask & TBIF_STYLE)
        out.fsStyle = button.fsStyle;
    if (out.dwMask & TBIF_TEXT)
        copy_button_text(button, out);
    // The index is returned even when the mask asks for no field, so this also serves to turn a
    // command into a position.
    return static_cast<LRESULT>(*index);
}

LRESULT set_button_info(HWND toolbar, ToolbarState &state, WPARAM which, LPARAM info)
{
    const TBBUTTONINFOA *in = record_of(info);
    if (!in)
        return FALSE;
    auto index = index_of(state, which, *in);
    if (!index)
        return FALSE;
    TBBUTTON &button = state.buttons[*index];
    if (in->dwMask & TBIF_COMMAND)
        button.idCommand = in->idCommand;
    if (in->dwMask & TBIF_IMAGE)
        button.iBitmap = in->iImage;
    if (in->dwMask & TBIF_LPARAM)
        button.dwData = in->lParam;
    if (in->dwMask & TBIF_STATE)
        button.fsState = in->fsState;
    if (in->dwMask & TBIF_STYLE)
        button.fsStyle = in->fsStyle;
    if (in->dwMask & TBIF_TEXT)
        keep_text(state, button, in->pszText);
    // The whole toolbar is redrawn because a new state, style or separator width can shift the
    // buttons after this one.
    InvalidateRect(toolbar, nullptr, TRUE);
    show_changed(toolbar);
    return TRUE;
}

} // namespace win32::ui
