// The Edit class: single-line and multi-line text, typed, selected, cut and pasted. The limit
// holds back only what the user types and EM_REPLACESEL inserts; WM_SETTEXT sets any text.
// The text lives here; the window record keeps a copy, so its title always reads the same, except
// for a password, which stays in the control's own wiped storage alone.
#include "win32/user32/KeyState.h"
#include "win32/user32/controls/Clipboard.h"
#include "win32/user32/controls/Control.h"
#include "win32/user32/controls/ControlStates.h"
#include "win32/user32/controls/EditBuffer.h"
#include "win32/user32/controls/SystemClasses.h"

#include <windows.h>

#include <algorithm>
#include <cctype>
#include <cstring>

using namespace win32::ui;

namespace {

// The limit a control starts with. EM_SETLIMITTEXT replaces it, and a limit of 0 there picks one
// of the two widest values below.
constexpr std::size_t default_limit = 30000;
constexpr std::size_t widest_single_line_limit = 0x7FFFFFFE;
constexpr std::size_t widest_multi_line_limit = 0xFFFFFFFF;
constexpr char default_password_char = '*';
constexpr char control_copy = 0x03;
constexpr char control_paste = 0x16;
constexpr char control_cut = 0x18;

// What the control knows beyond its window record. Whether it is multi-line, read-only or a
// password box is read from the window's style when needed, which is why EM_SETREADONLY and
// EM_SETPASSWORDCHAR change the style.
struct EditState {
    HFONT font = nullptr;
    EditBuffer buffer;
    // Counted in bytes of the buffer, so a line break takes two.
    std::size_t limit = default_limit;
    // Set by the user's edits and by EM_REPLACESEL, cleared by WM_SETTEXT, and put either way by
    // EM_SETMODIFY.
    bool modified = false;
    char password_char = 0;
};

bool is_multi_line(HWND edit)
{
    return style_of(edit) & ES_MULTILINE;
}

bool is_read_only(HWND edit)
{
    return style_of(edit) & ES_READONLY;
}

// Hands the text to DefWindowProcA directly, because a WM_SETTEXT sent to the window would come
// back to set_text and go round without end. The style decides what is handed over, so a caller
// that changes ES_PASSWORD must do it before coming here.
void mirror_text(HWND edit, const EditState &state)
{
    const char *mirrored = (style_of(edit) & ES_PASSWORD) ? "" : state.buffer.text().c_str();
    DefWindowProcA(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(mirrored));
}

// The parent hears of a change the way Windows tells it: about to show, then shown.
void changed_text(HWND edit, EditState &state)
{
    // The record is brought up to date before either notification, so a parent that reads the
    // title inside EN_UPDATE or EN_CHANGE finds the new text. The parent may also send messages
    // back from there, so callers finish their own changes to the state first.
    mirror_text(edit, state);
    notify_parent(edit, EN_UPDATE);
    show_changed(edit);
    notify_parent(edit, EN_CHANGE);
}

// What typing puts in: letters in the case the style asks.
std::string as_typed(HWND edit, std::string text)
{
    // Casing goes byte by byte. The lambdas take unsigned char because toupper and tolower are
    // undefined for the negative values a plain char can have. ES_UPPERCASE wins when both styles
    // are set.
    DWORD style = style_of(edit);
    if (style & ES_UPPERCASE)
        std::ranges::transform(text, text.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    else if (style & ES_LOWERCASE)
        std::ranges::transform(text, text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// Inserts what fits under the limit; EN_MAXTEXT when some did not fit. Whether anything changed.
bool insert_within_limit(HWND edit, EditState &state, std::string inserted)
{
    const EditBuffer &buffer = state.buffer;
    // The selection is about to go, so its characters do not count against the limit. With a limit
    // of 10, a text of 9 and 3 of them selected, kept is 6 and room is 4, so "abcdef" goes in as
    // "abcd".
    std::size_t kept = buffer.text().size() - (buffer.selection_end() - buffer.selection_start());
    // A text the program set may already be longer than the limit. The subtraction would then wrap
    // round to a huge room, so room is 0 instead.
    std::size_t room = state.limit > kept ? state.limit - kept : 0;
    if (inserted.size() > room) {
        inserted.resize(room);
        notify_parent(edit, EN_MAXTEXT);
    }
    // Nothing to put in and nothing to take out leaves the text as it was, and the caller then
    // sends no EN_CHANGE. With a selection an empty insertion still counts, as it deletes the
    // selected text.
    if (inserted.empty() && !buffer.has_selection())
        return false;
    state.buffer.replace_selection(inserted);
    return true;
}

// The way in for typed and pasted text alike: first the style's case, then the limit.
// EM_REPLACESEL goes through replace_selection instead, which leaves the case alone.
void insert_typed(HWND edit, EditState &state, const std::string &inserted)
{
    if (insert_within_limit(edit, state, as_typed(edit, inserted))) {
        // Set before the parent is told, so that EM_GETMODIFY already answers TRUE inside
        // EN_CHANGE.
        state.modified = true;
        changed_text(edit, state);
    }
}

// With nothing selected it returns before touching the clipboard, so what was there stays.
void copy_selection(HWND edit, const EditState &state)
{
    // A password never leaves its box.
    if ((style_of(edit) & ES_PASSWORD) || !state.buffer.has_selection())
        return;
    put_clipboard_text(state.buffer.selected());
}

// Serves WM_CLEAR and the second half of a cut. Unlike erase, it takes nothing when there is no
// selection.
void clear_selection(HWND edit, EditState &state)
{
    if (is_read_only(edit) || !state.buffer.has_selection())
        return;
    state.buffer.replace_selection("");
    state.modified = true;
    changed_text(edit, state);
}

// A password box stops here, before the deletion: copy_selection would quietly refuse, and
// clear_selection would then destroy text that reached no clipboard. A read-only control goes
// through both calls, and since the second does nothing there, its cut is a plain copy.
void cut_selection(HWND edit, EditState &state)
{
    if (style_of(edit) & ES_PASSWORD)
        return;
    copy_selection(edit, state);
    clear_selection(edit, state);
}

// A single-line control takes a pasted text up to its first line break.
void paste(HWND edit, EditState &state)
{
    if (is_read_only(edit))
        return;
    std::string text = clipboard_text();
    // find_first_of stops at either character, so a lone '\n' ends the text too: "one\ntwo" goes
    // in as "one". With no break it answers npos, and substr keeps the whole text.
    if (!is_multi_line(edit))
        text = text.substr(0, text.find_first_of("\r\n"));
    insert_typed(edit, state, text);
}

// Asked by type_character alone, so ES_NUMBER does not filter a paste. The cast keeps bytes above
// 0x7F from reaching isdigit as negative values.
bool refuses_character(HWND edit, char typed)
{
    return (style_of(edit) & ES_NUMBER) && !std::isdigit(static_cast<unsigned char>(typed));
}

// Backspace and Delete share this. The buffer removes the selection if there is one, else one
// character on the side asked for. At the text's edge it answers false, and then nothing is marked
// modified and the parent hears nothing.
void erase(HWND edit, EditState &state, bool back)
{
    if (is_read_only(edit))
        return;
    if (back ? state.buffer.erase_back() : state.buffer.erase_on()) {
        state.modified = true;
        changed_text(edit, state);
    }
}

void type_character(HWND edit, EditState &state, char typed)
{
    // These come before the read-only test because Ctrl+C must work in a read-only control too;
    // the actions behind the others test read-only themselves. WM_CHAR brings Ctrl+C, Ctrl+V and
    // Ctrl+X as the codes 3, 22 and 24, not as letters.
    switch (typed) {
    case control_copy:
        copy_selection(edit, state);
        return;
    case control_cut:
        cut_selection(edit, state);
        return;
    case control_paste:
        paste(edit, state);
        return;
    case '\b':
        erase(edit, state, true);
        return;
    default:
        break;
    }
    if (is_read_only(edit))
        return;
    // Enter becomes the two-character break by which the buffer counts lines. In a single-line
    // control '\r' and '\t' fail the last test, being below the space, and insert nothing.
    bool multi_line = is_multi_line(edit);
    if (typed == '\r' && multi_line)
        insert_typed(edit, state, "\r\n");
    else if (typed == '\t' && multi_line)
        insert_typed(edit, state, "\t");
    else if (static_cast<unsigned char>(typed) >= ' ' && !refuses_character(edit, typed))
        insert_typed(edit, state, std::string(1, typed));
}

// The arrows, Home and End move the caret, with Shift the selection's moving end.
bool move_caret(HWND edit, EditBuffer &buffer, WPARAM key, bool shift, bool control)
{
    // False for a key that moves nothing, which sends press_key on to the editing keys. A
    // single-line control takes Up as Left and Down as Right, and its Home and End go to the ends
    // of the whole text, as Ctrl makes them do in a multi-line one.
    bool multi_line = is_multi_line(edit);
    switch (key) {
    case VK_LEFT:
        buffer.move_back(shift);
        return true;
    case VK_RIGHT:
        buffer.move_on(shift);
        return true;
    case VK_UP:
        multi_line ? buffer.move_line(-1, shift) : buffer.move_back(shift);
        return true;
    case VK_DOWN:
        multi_line ? buffer.move_line(1, shift) : buffer.move_on(shift);
        return true;
    case VK_HOME:
        buffer.move_to(control || !multi_line ? 0 : buffer.line_start(buffer.line_of(buffer.caret())), shift);
        return true;
    case VK_END:
        buffer.move_to(control || !multi_line ? buffer.text().size() : buffer.line_end_at(buffer.caret()), shift);
        return true;
    default:
        return false;
    }
}

void press_key(HWND edit, EditState &state, WPARAM key)
{
    bool shift = key_is_down(VK_SHIFT);
    bool control = key_is_down(VK_CONTROL);
    // Movement ends in a redraw with no notification, since the text is the same.
    if (move_caret(edit, state.buffer, key, shift, control)) {
        show_changed(edit);
        return;
    }
    // Shift+Delete is tested before the plain Delete, which would otherwise take it and delete
    // without copying.
    if (key == VK_DELETE && shift)
        cut_selection(edit, state);
    else if (key == VK_DELETE)
        erase(edit, state, false);
    else if (key == VK_INSERT && shift)
        paste(edit, state);
    else if (key == VK_INSERT && control)
        copy_selection(edit, state);
}

void set_text(HWND edit, EditState &state, LPCSTR text)
{
    // A null text counts as empty. The caret goes back to the start, and the modified mark is
    // cleared before the parent can ask for it inside EN_CHANGE.
    state.buffer.assign(text ? text : "");
    state.modified = false;
    // A multi-line control tells nothing of a text the program sets.
    if (is_multi_line(edit)) {
        mirror_text(edit, state);
        show_changed(edit);
        return;
    }
    changed_text(edit, state);
}

// EM_GETSEL: both ends through the pointers given, and packed in the answer while they fit.
LRESULT get_selection(const EditState &state, WPARAM start, LPARAM end)
{
    // The ends come out in order, whichever of them the caret is at. The packed answer has 16 bits
    // for each, so 2 and 5 give 0x00050002, while an end at 70000 gives -1 with the pointers still
    // filled in.
    auto first = static_cast<DWORD>(state.buffer.selection_start());
    auto last = static_cast<DWORD>(state.buffer.selection_end());
    if (start != 0)
        *reinterpret_cast<DWORD *>(start) = first;
    if (end != 0)
        *reinterpret_cast<DWORD *>(end) = last;
    if (first > 0xFFFF || last > 0xFFFF)
        return -1;
    return MAKELONG(first, last);
}

// EM_SETSEL: a start of -1 drops the selection; an end of -1 or past the text is the text's end.
LRESULT set_selection(HWND edit, EditState &state, WPARAM start, LPARAM end)
{
    auto first = static_cast<INT_PTR>(start);
    std::size_t size = state.buffer.text().size();
    if (first == -1) {
        // The caret stays where it is and the anchor comes to it.
        state.buffer.move_to(state.buffer.caret(), false);
    } else {
        // A negative value becomes the text's size, so 0 and -1 select the whole text with the
        // caret after its last character. The start becomes the anchor and the end the caret, even
        // when the start is the larger.
        auto clamp = [size](INT_PTR value) { return value < 0 ? size : std::min<std::size_t>(value, size); };
        state.buffer.select(clamp(first), clamp(end));
    }
    show_changed(edit);
    return 0;
}

// Inserts whatever the read-only style says, since that style holds back the user and not the
// program. A null text deletes the selection.
LRESULT replace_selection(HWND edit, EditState &state, LPCSTR text)
{
    if (insert_within_limit(edit, state, text ? text : "")) {
        state.modified = true;
        changed_text(edit, state);
    }
    return 0;
}

LRESULT set_limit(HWND edit, EditState &state, WPARAM limit)
{
    // 0 asks for the widest limit this kind of control has. Text already there is not shortened:
    // if it exceeds the new limit it stays, and insert_within_limit finds no room beyond what a
    // selection frees.
    if (limit == 0)
        limit = is_multi_line(edit) ? widest_multi_line_limit : widest_single_line_limit;
    state.limit = limit;
    return 0;
}

LRESULT set_password_char(HWND edit, EditState &state, WPARAM shown)
{
    // A multi-line control has no password form.
    if (is_multi_line(edit))
        return 0;
    // A nonzero character turns ES_PASSWORD on and 0 turns it off. The style must change before
    // mirror_text reads it: turning it on empties the record's copy, and turning it off puts the
    // text back there.
    state.password_char = static_cast<char>(shown);
    DWORD style = style_of(edit);
    SetWindowLongPtrA(edit, GWL_STYLE, shown ? style | ES_PASSWORD : style & ~ES_PASSWORD);
    mirror_text(edit, state);
    show_changed(edit);
    return 0;
}

LRESULT set_read_only(HWND edit, WPARAM read_only)
{
    // The style bit is all there is to it; is_read_only reads it afresh at the next edit.
    DWORD style = style_of(edit);
    SetWindowLongPtrA(edit, GWL_STYLE, read_only ? style | ES_READONLY : style & ~ES_READONLY);
    show_changed(edit);
    return TRUE;
}

// EM_LINEINDEX and EM_LINEFROMCHAR: -1 asks about the caret's line.
LRESULT line_index(const EditState &state, WPARAM line)
{
    const EditBuffer &buffer = state.buffer;
    std::size_t wanted = static_cast<INT_PTR>(line) == -1 ? buffer.line_of(buffer.caret()) : line;
    std::size_t start = buffer.line_start(wanted);
    // A line past the last has no start, and -1 tells the caller so.
    return start == std::string::npos ? -1 : static_cast<LRESULT>(start);
}

LRESULT line_from_char(const EditState &state, WPARAM place)
{
    const EditBuffer &buffer = state.buffer;
    // A place past the text has all the breaks before it and so answers the last line.
    return static_cast<LRESULT>(buffer.line_of(static_cast<INT_PTR>(place) == -1 ? buffer.caret() : place));
}

// EM_LINELENGTH of -1: what the selection leaves unselected on the lines it spans.
LRESULT line_length(const EditState &state, WPARAM place)
{
    const EditBuffer &buffer = state.buffer;
    // A place past the text is brought back to its end and so answers for the last line.
    if (static_cast<INT_PTR>(place) != -1)
        return static_cast<LRESULT>(buffer.line_length_at(std::min<std::size_t>(place, buffer.text().size())));
    if (!buffer.has_selection())
        return static_cast<LRESULT>(buffer.line_length_at(buffer.caret()));
    // In "hello\r\nworld" with 2 to 9 selected, before is 2 for "he" and after is 12 - 9 = 3 for
    // "rld", so the answer is 5.
    std::size_t before = buffer.selection_start() - buffer.line_start(buffer.line_of(buffer.selection_start()));
    std::size_t after = buffer.line_end_at(buffer.selection_end()) - buffer.selection_end();
    return static_cast<LRESULT>(before + after);
}

// EM_GETLINE: the buffer's first WORD holds its size; the line is copied with no terminator.
LRESULT get_line(HWND edit, const EditState &state, WPARAM line, LPARAM buffer)
{
    if (buffer == 0)
        return 0;
    const EditBuffer &text = state.buffer;
    // A single-line control ignores the line asked for and answers from the start of its text.
    std::size_t start = is_multi_line(edit) ? text.line_start(line) : 0;
    if (start == std::string::npos)
        return 0;
    // The size must be read before the copy, which writes over it. memcpy is used because the
    // caller's buffer need not be aligned for a WORD. With room for 4, the line "window" gives
    // "wind" and the answer 4.
    WORD room = 0;
    std::memcpy(&room, reinterpret_cast<void *>(buffer), sizeof room);
    std::size_t copied = std::min<std::size_t>(text.line_end_at(start) - start, room);
    std::memcpy(reinterpret_cast<void *>(buffer), text.text().data() + start, copied);
    return static_cast<LRESULT>(copied);
}

// Tells the dialog manager which keys to leave to the control. Without DLGC_WANTALLKEYS Enter
// would go to the dialog's default button and not reach type_character as a line break.
LRESULT dialog_code(HWND edit)
{
    LRESULT code = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
    DWORD style = style_of(edit);
    if ((style & ES_MULTILINE) && (style & ES_WANTRETURN))
        code |= DLGC_WANTALLKEYS;
    return code;
}

// Runs at WM_NCCREATE, ahead of DefWindowProcA. The name given at creation goes straight into the
// buffer, past the limit and with no notification.
void start(HWND edit, EditState &state, const CREATESTRUCTA *create)
{
    if (create == nullptr)
        return;
    if (create->lpszName)
        state.buffer.assign(create->lpszName);
    if ((create->style & ES_PASSWORD) && !(create->style & ES_MULTILINE))
        state.password_char = default_password_char;
}

LRESULT focus_changed(HWND edit, WORD notification)
{
    show_changed(edit);
    notify_parent(edit, notification);
    return 0;
}

LRESULT handle(HWND edit, EditState &state, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_SETFONT:
        return set_font(edit, state.font, wParam, lParam);
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(state.font);
    case WM_NCCREATE: {
        start(edit, state, reinterpret_cast<const CREATESTRUCTA *>(lParam));
        LRESULT created = DefWindowProcA(edit, message, wParam, lParam);
        // Comes after DefWindowProcA, which may store the creation name in the record itself. The
        // other way round, a password given as the name could be left there.
        mirror_text(edit, state);
        return created;
    }
    case WM_SETTEXT:
        set_text(edit, state, reinterpret_cast<LPCSTR>(lParam));
        return TRUE;
    // Answered from the buffer, since the record's copy is not kept for a password.
    case WM_GETTEXT:
        return copy_text(state.buffer.text(), wParam, reinterpret_cast<LPSTR>(lParam));
    case WM_GETTEXTLENGTH:
        return static_cast<LRESULT>(state.buffer.text().size());
    case WM_CHAR:
        type_character(edit, state, static_cast<char>(wParam));
        return 0;
    case WM_KEYDOWN:
        press_key(edit, state, wParam);
        return 0;
    case WM_LBUTTONDOWN:
        if (GetFocus() != edit)
            SetFocus(edit);
        return 0;
    case WM_SETFOCUS:
        return focus_changed(edit, EN_SETFOCUS);
    case WM_KILLFOCUS:
        return focus_changed(edit, EN_KILLFOCUS);
    case WM_COPY:
        copy_selection(edit, state);
        return 0;
    case WM_CUT:
        cut_selection(edit, state);
        return 0;
    case WM_PASTE:
        paste(edit, state);
        return 0;
    case WM_CLEAR:
        clear_selection(edit, state);
        return 0;
    case WM_GETDLGCODE:
        return dialog_code(edit);
    case EM_GETSEL:
        return get_selection(state, wParam, lParam);
    case EM_SETSEL:
        return set_selection(edit, state, wParam, lParam);
    case EM_REPLACESEL:
        return replace_selection(edit, state, reinterpret_cast<LPCSTR>(lParam));
    case EM_GETMODIFY:
        return state.modified;
    case EM_SETMODIFY:
        state.modified = wParam != 0;
        return 0;
    case EM_SETREADONLY:
        return set_read_only(edit, wParam);
    case EM_SETLIMITTEXT:
        return set_limit(edit, state, wParam);
    case EM_GETLIMITTEXT:
        return static_cast<LRESULT>(state.limit);
    case EM_SETPASSWORDCHAR:
        return set_password_char(edit, state, wParam);
    case EM_GETPASSWORDCHAR:
        // The cast keeps a character above 0x7F positive: 0x95 answers 149, where a signed char
        // would give a negative value.
        return static_cast<unsigned char>(state.password_char);
    case EM_GETLINECOUNT:
        // A single-line control answers 1 even when the program set a text with breaks in it.
        return is_multi_line(edit) ? static_cast<LRESULT>(state.buffer.line_count()) : 1;
    case EM_LINEINDEX:
        return line_index(state, wParam);
    case EM_LINEFROMCHAR:
        return line_from_char(state, wParam);
    case EM_LINELENGTH:
        return line_length(state, wParam);
    case EM_GETLINE:
        return get_line(edit, state, wParam, lParam);
    case EM_SCROLLCARET:
        show_changed(edit);
        return TRUE;
    default:
        return DefWindowProcA(edit, message, wParam, lParam);
    }
}

} // namespace

namespace win32::ui {

// control_procedure makes the state at WM_NCCREATE before handle first runs, and deals with
// WM_NCDESTROY itself, so handle does not see that message.
const SystemClass edit_class{"Edit", CS_DBLCLKS | CS_PARENTDC, control_procedure<EditState, handle>};

} // namespace win32::ui
