// tooltips_class32: a small window of text that shows when the mouse rests on a tool (a
// rectangle of a window, or a whole window with TTF_IDISHWND) and goes when it leaves, is
// pressed, or has shown long enough. The tip hears the mouse through TTM_RELAYEVENT or by
// subclassing the tool's window (TTF_SUBCLASS); the delays run on the window's timers, so the
// process's clock decides when a tip shows and pops.
#include "win32/comctl32/ToolSubclass.h"
#include "win32/user32/controls/Control.h"
#include "win32/user32/controls/ControlStates.h"
#include "win32/user32/controls/SystemClasses.h"

#include <commctrl.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

using namespace win32::ui;

namespace {

// Windows' defaults follow the double-click time, 500 ms unless changed.
constexpr int default_initial_delay = 500;
// With the default of 500 ms a tip shows for 5000 ms, and the divisor below makes the reshow delay
// 100 ms.
constexpr int autopop_per_initial = 10;
constexpr int initial_per_reshow = 5;
constexpr UINT_PTR show_timer = 1;
constexpr UINT_PTR pop_timer = 2;
// Where a tip stands from the mouse, and the room round its text.
constexpr int below_pointer = 20;
constexpr int text_margin = 2;
// What TTM_GETTEXT may write when the program gives no size, as before the size was asked.
constexpr std::size_t old_text_room = 80;
constexpr std::size_t callback_text_room = sizeof(NMTTDISPINFOA::szText);

// A tool is known by its window and id together. Its text comes from one of three places, which
// text_of tries in this order: text_resource, callback, then text. A TTF_IDISHWND tool makes no
// use of rect.
struct Tool {
    UINT flags = 0;
    HWND window = nullptr;
    UINT_PTR id = 0;
    RECT rect{};
    HINSTANCE module = nullptr;
    std::string text;
    UINT text_resource = 0; // a string table id, when the text names one
    bool callback = false;
    LPARAM param = 0;
};

// hovered is an index and not a pointer because adding a tool may move the vector's storage;
// delete_tool keeps it in step when an earlier tool goes.
struct TipState {
    std::vector<Tool> tools;
    bool active = true;
    int initial = default_initial_delay;
    int autopop = default_initial_delay * autopop_per_initial;
    int reshow = default_initial_delay / initial_per_reshow;
    int max_width = -1;
    std::optional<std::size_t> hovered; // the tool under the mouse
    bool pressed = false;                // the mouse went down on the hovered tool: no tip till it leaves
    bool shown = false;
    POINT pointer{}; // in screen coordinates
    std::string text; // what the shown tip says
};

bool same_tool(const Tool &tool, HWND window, UINT_PTR id)
{
    return tool.window == window && tool.id == id;
}

std::optional<std::size_t> find_tool(const TipState &state, HWND window, UINT_PTR id)
{
    for (std::size_t at = 0; at < state.tools.size(); ++at)
        if (same_tool(state.tools[at], window, id))
            return at;
    return std::nullopt;
}

// A TTF_IDISHWND tool is the whole of the window its id names.
HWND area_window(const Tool &tool)
{
    return (tool.flags & TTF_IDISHWND) ? reinterpret_cast<HWND>(tool.id) : tool.window;
}

bool tool_holds(const Tool &tool, HWND window, POINT point)
{
    if (area_window(tool) != window)
        return false;
    if (tool.flags & TTF_IDISHWND)
        return true;
    // The right and bottom edges lie outside: a tool from left 10 to right 50 holds x = 10 and x =
    // 49 but not 50, so tools that touch share no pixel.
    return point.x >= tool.rect.left && point.x < tool.rect.right && point.y >= tool.rect.top &&
           point.y < tool.rect.bottom;
}

// Where tools overlap, the one added first wins.
std::optional<std::size_t> tool_at(const TipState &state, HWND window, POINT point)
{
    for (std::size_t at = 0; at < state.tools.size(); ++at)
        if (tool_holds(state.tools[at], window, point))
            return at;
    return std::nullopt;
}

// SendMessageA returns only after the tool's window has answered, and that window may meanwhile
// add or delete tools or destroy the tip, so callers must check again what they use afterwards.
// header may be the head of a larger structure, as with NMTTDISPINFOA.
LRESULT notify_tool(HWND tip, const Tool &tool, NMHDR &header, UINT code)
{
    header.hwndFrom = tip;
    header.idFrom = tool.id;
    header.code = code;
    return SendMessageA(tool.window, WM_NOTIFY, tool.id, reinterpret_cast<LPARAM>(&header));
}

std::string string_resource(HINSTANCE module, UINT id)
{
    char buffer[1024] = {};
    int length = LoadStringA(module, id, buffer, sizeof buffer);
    return std::string(buffer, static_cast<std::size_t>(std::max(0, length)));
}

// The tool's text, asked of its window when it is a callback.
std::string text_of(HWND tip, Tool &tool)
{
    if (tool.text_resource)
        return string_resource(tool.module, tool.text_resource);
    if (!tool.callback)
        return tool.text;
    NMTTDISPINFOA asked{};
    asked.lParam = tool.param;
    asked.uFlags = tool.flags;
    // The window may write into szText, or point lpszText at a string of its own or at a resource
    // id, so the pointer starts at the buffer and is compared with it afterwards.
    asked.lpszText = asked.szText;
    // Copied before the message goes out, because tool refers into the vector and may dangle once
    // the tool's window has changed the list.
    HWND window = tool.window;
    UINT_PTR id = tool.id;
    notify_tool(tip, tool, asked.hdr, TTN_GETDISPINFOA);
    std::string answer;
    // The order matters: the callback marker is not a readable address and a resource id is a
    // small number in a pointer's place, so both are sorted out before a string is read.
    if (asked.lpszText == nullptr || asked.lpszText == LPSTR_TEXTCALLBACKA)
        answer.clear();
    else if (IS_INTRESOURCE(asked.lpszText))
        answer = string_resource(asked.hinst, static_cast<UINT>(reinterpret_cast<ULONG_PTR>(asked.lpszText)));
    else if (asked.lpszText == asked.szText)
        answer.assign(asked.szText, strnlen(asked.szText, callback_text_room));
    else
        answer = asked.lpszText;
    // The tool may have gone while its window was asked; only one still here keeps the text.
    auto state = states_of<TipState>().find(tip);
    // With TTF_DI_SETITEM the answer is kept: the tool becomes one with plain text and its window
    // is not asked again. Without it, the next showing asks afresh.
    if (!state || !(asked.uFlags & TTF_DI_SETITEM))
        return answer;
    if (auto still = find_tool(*state, window, id)) {
        state->tools[*still].text = answer;
        state->tools[*still].callback = false;
    }
    return answer;
}

// The tip's size for its text, the lines broken at the maximum width when one is set.
SIZE tip_size(HWND tip, const TipState &state)
{
    // A memory DC is enough to measure with. The font and the line-breaking flags have to match
    // those in paint, or the text would not fit the window sized here.
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ previous = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    RECT box{0, 0, state.max_width > 0 ? state.max_width : 0, 0};
    UINT format = DT_CALCRECT | DT_NOPREFIX | (state.max_width > 0 ? DT_WORDBREAK : DT_SINGLELINE);
    DrawTextA(dc, state.text.c_str(), static_cast<int>(state.text.size()), &box, format);
    SelectObject(dc, previous);
    DeleteDC(dc);
    // The margin counts on both sides: text of 60 by 13 makes a tip of 64 by 17.
    return {box.right - box.left + 2 * text_margin, box.bottom - box.top + 2 * text_margin};
}

void pop(HWND tip, TipState &state)
{
    KillTimer(tip, pop_timer);
    if (!state.shown)
        return;
    // Cleared before the tool's window is told, so a pop that comes in while TTN_POP is handled
    // ends at the test above.
    state.shown = false;
    ShowWindow(tip, SW_HIDE);
    // hovered must still name the tool whose tip is going, which is why hover and delete_tool pop
    // before they change the index or the list.
    if (state.hovered && *state.hovered < state.tools.size()) {
        NMHDR header{};
        notify_tool(tip, state.tools[*state.hovered], header, TTN_POP);
    }
}

// The initial delay is over: the hovered tool's text shows below the pointer, unless the tool
// has none to give.
void show(HWND tip, TipState &state)
{
    // A Windows timer repeats until it is killed, and this one is to fire once per hover.
    KillTimer(tip, show_timer);
    if (!state.active || !state.hovered || state.pressed)
        return;
    std::size_t index = *state.hovered;
    std::string text = text_of(tip, state.tools[index]);
    // IsWindow is tested first, since asking for a callback text may have destroyed the tip, and
    // its state must not be read then. A changed hovered means that the mouse or the list moved on
    // during the question.
    if (!IsWindow(tip) || state.hovered != index || text.empty())
        return;
    state.text = text;
    SetWindowTextA(tip, text.c_str());
    NMHDR header{};
    // A nonzero answer means the tool's window placed the tip itself.
    if (notify_tool(tip, state.tools[index], header, TTN_SHOW) == 0 && IsWindow(tip)) {
        SIZE size = tip_size(tip, state);
        SetWindowPos(tip, HWND_TOPMOST, state.pointer.x, state.pointer.y + below_pointer, size.cx, size.cy,
                     SWP_NOACTIVATE);
    }
    if (!IsWindow(tip))
        return;
    state.shown = true;
    ShowWindow(tip, SW_SHOWNOACTIVATE);
    show_changed(tip);
    // The showing time counts from here. When it runs out, pop hides the tip but leaves hovered
    // set, so the tip stays away until the mouse enters another tool, or leaves and returns.
    SetTimer(tip, pop_timer, static_cast<UINT>(state.autopop), nullptr);
}

// The tool already hovered ends it at once, so moves within one tool neither restart the delay nor
// clear pressed. nullopt stands for no tool.
void hover(HWND tip, TipState &state, std::optional<std::size_t> tool)
{
    if (tool == state.hovered)
        return;
    // Read before pop clears it: going straight from a shown tip to another tool waits the short
    // reshow delay, 100 ms by default, instead of 500.
    bool was_shown = state.shown;
    pop(tip, state);
    state.hovered = tool;
    state.pressed = false;
    KillTimer(tip, show_timer);
    if (tool && state.active)
        SetTimer(tip, show_timer, static_cast<UINT>(was_shown ? state.reshow : state.initial), nullptr);
}

LRESULT relay(HWND tip, TipState &state, const MSG *message)
{
    if (message == nullptr)
        return 0;
    POINT point{GET_X_LPARAM(message->lParam), GET_Y_LPARAM(message->lParam)};
    switch (message->message) {
    case WM_MOUSEMOVE: {
        // The tool is looked up while point is still in the window's client coordinates, as the
        // tools' rectangles are; only then is it turned into screen coordinates for placing the
        // tip.
        auto tool = tool_at(state, message->hwnd, point);
        ClientToScreen(message->hwnd, &point);
        state.pointer = point;
        hover(tip, state, tool);
        return 0;
    }
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP:
        KillTimer(tip, show_timer);
        pop(tip, state);
        state.pressed = true;
        return 0;
    default:
        return 0;
    }
}

Tool tool_from(const TTTOOLINFOA &info)
{
    Tool tool;
    tool.flags = info.uFlags;
    tool.window = info.hwnd;
    tool.id = info.uId;
    tool.rect = info.rect;
    tool.module = info.hinst;
    // The marker is tested first because it can't be read as a string. A null text is kept out of
    // the resource test, where it would pass for id 0, and gives a tool with empty text.
    if (info.lpszText == LPSTR_TEXTCALLBACKA)
        tool.callback = true;
    else if (info.lpszText && IS_INTRESOURCE(info.lpszText))
        tool.text_resource = static_cast<UINT>(reinterpret_cast<ULONG_PTR>(info.lpszText));
    else if (info.lpszText)
        tool.text = info.lpszText;
    if (info.cbSize >= TTTOOLINFOA_V2_SIZE)
        tool.param = info.lParam;
    return tool;
}

bool usable(const TTTOOLINFOA *info)
{
    return info != nullptr && info->cbSize >= TTTOOLINFOA_V1_SIZE;
}

LRESULT add_tool(HWND tip, TipState &state, const TTTOOLINFOA *info)
{
    if (!usable(info) || find_tool(state, info->hwnd, info->uId))
        return FALSE;
    state.tools.push_back(tool_from(*info));
    if (info->uFlags & TTF_SUBCLASS)
        relay_mouse_of(area_window(state.tools.back()), tip);
    return TRUE;
}

// Asked after a tool is erased, because several tools may share one window and the relaying must
// last as long as one of them needs it.
bool still_listened(const TipState &state, HWND window)
{
    return std::any_of(state.tools.begin(), state.tools.end(),
                       [&](const Tool &tool) { return (tool.flags & TTF_SUBCLASS) && area_window(tool) == window; });
}

LRESULT delete_tool(HWND tip, TipState &state, const TTTOOLINFOA *info)
{
    if (!usable(info))
        return 0;
    auto found = find_tool(state, info->hwnd, info->uId);
    if (!found)
        return 0;
    // Leaving the tool comes before the erase, so that TTN_POP still finds it. Otherwise an index
    // above the erased one moves down: with tool 3 hovered and tool 1 deleted, hovered becomes 2.
    if (state.hovered == found)
        hover(tip, state, std::nullopt);
    else if (state.hovered && *state.hovered > *found)
        --*state.hovered;
    Tool gone = state.tools[*found];
    state.tools.erase(state.tools.begin() + static_cast<long>(*found));
    if ((gone.flags & TTF_SUBCLASS) && !still_listened(state, area_window(gone)))
        stop_relaying(area_window(gone), tip);
    return 0;
}

LRESULT update_text(HWND tip, TipState &state, const TTTOOLINFOA *info)
{
    if (!usable(info))
        return 0;
    auto found = find_tool(state, info->hwnd, info->uId);
    if (!found)
        return 0;
    // tool_from sorts the text into its three kinds, and only the text's own fields are taken
    // over; flags, rectangle and lParam stay. The empty fields are written too, or an old resource
    // id would win over a new string.
    Tool changed = tool_from(*info);
    Tool &tool = state.tools[*found];
    tool.text = changed.text;
    tool.text_resource = changed.text_resource;
    tool.callback = changed.callback;
    tool.module = changed.module;
    if (state.shown && state.hovered == found) {
        state.text = text_of(tip, tool);
        SetWindowTextA(tip, state.text.c_str());
        show_changed(tip);
    }
    return 0;
}

LRESULT new_rect(TipState &state, const TTTOOLINFOA *info)
{
    if (!usable(info))
        return 0;
    if (auto found = find_tool(state, info->hwnd, info->uId))
        state.tools[*found].rect = info->rect;
    return 0;
}

// TTM_GETTEXT: wParam is the room in lpszText, or 0 from programs older than the size.
LRESULT get_text(HWND tip, TipState &state, WPARAM room, TTTOOLINFOA *info)
{
    if (!usable(info) || info->lpszText == nullptr)
        return 0;
    auto found = find_tool(state, info->hwnd, info->uId);
    std::string text = found ? text_of(tip, state.tools[*found]) : std::string();
    copy_text(text, room ? room : old_text_room, info->lpszText);
    return 0;
}

LRESULT get_tool_info(const TipState &state, TTTOOLINFOA *info)
{
    if (!usable(info))
        return FALSE;
    auto found = find_tool(state, info->hwnd, info->uId);
    if (!found)
        return FALSE;
    const Tool &tool = state.tools[*found];
    info->uFlags = tool.flags;
    info->rect = tool.rect;
    info->hinst = tool.module;
    if (tool.callback)
        info->lpszText = LPSTR_TEXTCALLBACKA;
    if (info->cbSize >= TTTOOLINFOA_V2_SIZE)
        info->lParam = tool.param;
    return TRUE;
}

LRESULT set_delay(TipState &state, WPARAM which, LPARAM value)
{
    // The low word is read as signed, so -1 (0xFFFF) restores the default and the longest delay is
    // 32767 ms.
    int delay = static_cast<SHORT>(LOWORD(value));
    bool restore = delay < 0;
    switch (which) {
    // One number sets all three delays: 200 gives initial 200, autopop 2000 and reshow 40 ms,
    // while -1 gives 500, 5000 and 100.
    case TTDT_AUTOMATIC: {
        int initial = restore ? default_initial_delay : delay;
        state.initial = initial;
        state.autopop = initial * autopop_per_initial;
        state.reshow = initial / initial_per_reshow;
        break;
    }
    case TTDT_INITIAL:
        state.initial = restore ? default_initial_delay : delay;
        break;
    case TTDT_AUTOPOP:
        state.autopop = restore ? default_initial_delay * autopop_per_initial : delay;
        break;
    case TTDT_RESHOW:
        state.reshow = restore ? default_initial_delay / initial_per_reshow : delay;
        break;
    default:
        break;
    }
    return 0;
}

LRESULT get_delay(const TipState &state, WPARAM which)
{
    switch (which) {
    case TTDT_AUTOPOP:
        return state.autopop;
    case TTDT_RESHOW:
        return state.reshow;
    default:
        return state.initial;
    }
}

// Switching off stops a waiting tip and hides a shown one. The mouse is still followed, since
// relay calls hover either way; hover just starts no timer.
LRESULT activate(HWND tip, TipState &state, bool on)
{
    state.active = on;
    if (!on) {
        KillTimer(tip, show_timer);
        pop(tip, state);
    }
    return 0;
}

void paint(HWND tip, const TipState &state)
{
    PAINTSTRUCT paint{};
    HDC dc = BeginPaint(tip, &paint);
    RECT client{};
    GetClientRect(tip, &client);
    FillRect(dc, &client, GetSysColorBrush(COLOR_INFOBK));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(COLOR_INFOTEXT));
    HGDIOBJ previous = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    RECT text = {client.left + text_margin, client.top + text_margin, client.right - text_margin,
                 client.bottom - text_margin};
    UINT format = DT_NOPREFIX | (state.max_width > 0 ? DT_WORDBREAK : DT_SINGLELINE);
    DrawTextA(dc, state.text.c_str(), static_cast<int>(state.text.size()), &text, format);
    SelectObject(dc, previous);
    EndPaint(tip, &paint);
}

LRESULT handle_tools(HWND tip, TipState &state, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto *info = reinterpret_cast<TTTOOLINFOA *>(lParam);
    switch (message) {
    case TTM_ADDTOOLA:
        return add_tool(tip, state, info);
    case TTM_DELTOOLA:
        return delete_tool(tip, state, info);
    case TTM_UPDATETIPTEXTA:
        return update_text(tip, state, info);
    case TTM_NEWTOOLRECTA:
        return new_rect(state, info);
    case TTM_GETTEXTA:
        return get_text(tip, state, wParam, info);
    case TTM_GETTOOLINFOA:
        return get_tool_info(state, info);
    case TTM_GETTOOLCOUNT:
        return static_cast<LRESULT>(state.tools.size());
    default:
        return DefWindowProcA(tip, message, wParam, lParam);
    }
}

LRESULT handle(HWND tip, TipState &state, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case TTM_RELAYEVENT:
        return relay(tip, state, reinterpret_cast<const MSG *>(lParam));
    case TTM_ACTIVATE:
        return activate(tip, state, wParam != 0);
    case TTM_POP:
        KillTimer(tip, show_timer);
        pop(tip, state);
        return 0;
    case TTM_SETDELAYTIME:
        return set_delay(state, wParam, lParam);
    case TTM_GETDELAYTIME:
        return get_delay(state, wParam);
    case TTM_SETMAXTIPWIDTH: {
        int previous = state.max_width;
        state.max_width = static_cast<int>(lParam);
        return previous;
    }
    case TTM_GETMAXTIPWIDTH:
        return state.max_width;
    case WM_TIMER:
        if (wParam == show_timer)
            show(tip, state);
        else if (wParam == pop_timer)
            pop(tip, state);
        return 0;
    case WM_PAINT:
        paint(tip, state);
        return 0;
    // Lets the mouse through to a window of the same thread beneath; a tip lying over its own tool
    // would otherwise take the mouse messages the tool needs.
    case WM_NCHITTEST:
        return HTTRANSPARENT;
    case WM_DESTROY:
        // Done while the tip is going, so that subclassed windows do not keep relaying to a window
        // that no longer exists.
        stop_relaying_all(tip);
        return 0;
    default:
        return handle_tools(tip, state, message, wParam, lParam);
    }
}

} // namespace

namespace win32::ui {

const SystemClass tool_tip_class{TOOLTIPS_CLASSA, CS_HREDRAW | CS_VREDRAW | CS_SAVEBITS, control_procedure<TipState, handle>};

} // namespace win32::ui
