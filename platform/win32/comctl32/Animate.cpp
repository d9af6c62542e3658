// SysAnimate32: a silent AVI clip shown frame by frame on the control's own timer, so the
// process's clock sets the pace. The clip comes from an "AVI" resource or a file; the parent
// hears ACN_START and ACN_STOP as the clip starts and stops playing.
#include "win32/comctl32/AviClip.h"
#include "win32/user32/controls/Control.h"
#include "win32/user32/controls/ControlStates.h"
#include "win32/user32/controls/SystemClasses.h"

#include <commctrl.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

using namespace win32::ui;

namespace {

constexpr UINT_PTR frame_timer = 1;
// A repeat count of -1 never runs out; any lower count is refused by play.
constexpr int play_forever = -1;
// As the end of a play this means the clip's last frame, whatever its number.
constexpr WORD last_frame = 0xFFFF;
constexpr const char *avi_resource_type = "AVI";

// The clip's frames are spans into bytes, so bytes must not change while the clip or its painter
// is in use. Members are destroyed in reverse order, which takes the painter and clip away before
// the bytes.
struct AnimateState {
    std::vector<BYTE> bytes; // what the clip's frames point into
    std::optional<avi::Clip> clip;
    std::unique_ptr<avi::FramePainter> painter;
    RGBQUAD key{}; // the colour ACS_TRANSPARENT leaves out: the first frame's top-left pixel
    bool playing = false;
    // The range being played, both ends included.
    std::size_t from = 0;
    std::size_t to = 0;
    // Rounds still to play, the current one included; play_forever is never counted down.
    int repeats_left = 0;
};

std::optional<std::vector<BYTE>> resource_bytes(HMODULE module, LPCSTR name)
{
    HRSRC found = FindResourceA(module, name, avi_resource_type);
    if (!found)
        return std::nullopt;
    HGLOBAL loaded = LoadResource(module, found);
    auto *data = static_cast<const BYTE *>(LockResource(loaded));
    if (!data)
        return std::nullopt;
    // Copied so that a resource and a file end up alike, as bytes the control owns.
    return std::vector<BYTE>(data, data + SizeofResource(module, found));
}

std::optional<std::vector<BYTE>> file_bytes(LPCSTR path)
{
    HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return std::nullopt;
    std::vector<BYTE> bytes;
    BYTE block[4096];
    DWORD read = 0;
    // A failed read ends the loop just as the end of the file does. What was read until then is
    // returned, and read_clip judges whether it is complete.
    while (ReadFile(file, block, sizeof block, &read, nullptr) && read > 0)
        bytes.insert(bytes.end(), block, block + read);
    CloseHandle(file);
    return bytes;
}

// A name is a resource of the module first; a text that names none is a file.
std::optional<std::vector<BYTE>> clip_bytes(HWND control, HINSTANCE module, LPCSTR name)
{
    // Without a module from the caller, the resource is looked for in the one that created the
    // control.
    if (!module)
        module = reinterpret_cast<HINSTANCE>(GetWindowLongPtrA(control, GWLP_HINSTANCE));
    if (auto found = resource_bytes(module, name))
        return found;
    // An integer id is not a pointer to text, so it cannot be tried as a path.
    if (IS_INTRESOURCE(name))
        return std::nullopt;
    return file_bytes(name);
}

void stop(HWND control, AnimateState &state)
{
    KillTimer(control, frame_timer);
    // The exchange makes ACN_STOP go out once for each play, however often stop is called. The
    // flag is already down when the parent hears, so a new play started from its handler is not
    // undone here.
    if (!std::exchange(state.playing, false))
        return;
    notify_parent(control, ACN_STOP);
}

void close(HWND control, AnimateState &state)
{
    stop(control, state);
    // Released from the user to the used: the painter, the clip, then the bytes the frames point
    // into.
    state.painter.reset();
    state.clip.reset();
    state.bytes.clear();
    InvalidateRect(control, nullptr, TRUE);
    show_changed(control);
}

bool show_frame(HWND control, AnimateState &state, std::size_t frame)
{
    if (!state.painter->show(frame))
        return false;
    // Nothing is erased, because paint covers the whole client area. A frame that cannot be
    // decoded returns before this and leaves the window as it is.
    InvalidateRect(control, nullptr, FALSE);
    show_changed(control);
    return true;
}

LRESULT play(HWND control, AnimateState &state, int repeat, WORD from, WORD to)
{
    if (!state.clip || repeat == 0 || repeat < play_forever)
        return FALSE;
    std::size_t count = state.clip->frames.size();
    // An opened clip has at least one frame, so count - 1 cannot wrap. With 10 frames, 0xFFFF
    // becomes 9, while a range of 3 to 12 is refused and leaves a running play alone.
    std::size_t last = to == last_frame ? count - 1 : to;
    if (from >= count || last >= count || from > last)
        return FALSE;
    // A play under way is replaced without an ACN_STOP; the parent hears only the new ACN_START.
    KillTimer(control, frame_timer);
    state.playing = false;
    if (!show_frame(control, state, from))
        return FALSE;
    // One frame once is a seek: shown, and nothing plays.
    if (from == last && repeat == 1)
        return TRUE;
    // All state is in place before ACN_START goes out, so a parent that asks or stops from its
    // handler meets a running play.
    state.from = from;
    state.to = last;
    state.repeats_left = repeat;
    state.playing = true;
    // The timer counts milliseconds: 66667 microseconds give 66, and anything under 1000 is raised
    // to 1.
    UINT interval = std::max<UINT>(1, state.clip->frame_microseconds / 1000);
    SetTimer(control, frame_timer, interval, nullptr);
    notify_parent(control, ACN_START);
    return TRUE;
}

void next_frame(HWND control, AnimateState &state)
{
    // KillTimer leaves a WM_TIMER that is already queued, so a tick can still arrive after the
    // stop.
    if (!state.playing || !state.painter)
        return;
    std::size_t next = state.painter->shown() + 1;
    if (next > state.to) {
        // Past the end, one round is used up. Playing 0 to 4 twice, the first overrun takes 2 to 1
        // and returns to 0, the second takes 1 to 0 and stops on frame 4. The play_forever test
        // comes first, so -1 is never decremented.
        if (state.repeats_left != play_forever && --state.repeats_left == 0) {
            stop(control, state);
            return;
        }
        next = state.from;
    }
    // A frame that cannot be read ends the play with the last good one shown.
    if (!show_frame(control, state, next))
        stop(control, state);
}

LRESULT open(HWND control, AnimateState &state, HINSTANCE module, LPCSTR name)
{
    // The old clip goes first, whatever becomes of the new one. A null name asks for no more than
    // that and succeeds.
    close(control, state);
    if (name == nullptr)
        return TRUE;
    auto bytes = clip_bytes(control, module, name);
    if (!bytes)
        return FALSE;
    // Moved into the state before parsing, so that the spans read_clip returns point at memory the
    // control keeps.
    state.bytes = std::move(*bytes);
    auto clip = avi::read_clip(state.bytes);
    if (!clip) {
        state.bytes.clear();
        return FALSE;
    }
    state.clip = std::move(*clip);
    // Built on the clip in the state and not on the local one, which has just been moved from.
    state.painter = std::make_unique<avi::FramePainter>(*state.clip);
    // The first frame is decoded at once: a clip that cannot show it is closed again, and the key
    // colour below needs its pixels.
    if (!state.painter->show(0)) {
        close(control, state);
        return FALSE;
    }
    state.key = state.painter->pixels().front();
    // Unless the clip is to be centred, the control takes the clip's size. The height is negative
    // for a top-down clip, hence the abs.
    if (!(style_of(control) & ACS_CENTER))
        SetWindowPos(control, nullptr, 0, 0, state.clip->width, std::abs(state.clip->height),
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    InvalidateRect(control, nullptr, TRUE);
    show_changed(control);
    if (style_of(control) & ACS_AUTOPLAY)
        play(control, state, play_forever, 0, last_frame);
    return TRUE;
}

// The parent's brush for the control's background, as for a static control.
HBRUSH background_brush(HWND control, HDC dc)
{
    auto given = reinterpret_cast<HBRUSH>(SendMessageA(GetParent(control), WM_CTLCOLORSTATIC,
                                                       reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(control)));
    return given ? given : GetSysColorBrush(COLOR_BTNFACE);
}

RGBQUAD quad_of(COLORREF colour)
{
    // RGBQUAD runs blue, green, red, so RGB(255, 0, 0) becomes {0, 0, 255, 0}.
    return {GetBValue(colour), GetGValue(colour), GetRValue(colour), 0};
}

bool same_colour(RGBQUAD left, RGBQUAD right)
{
    // The reserved byte carries no colour and is left out of the comparison.
    return left.rgbRed == right.rgbRed && left.rgbGreen == right.rgbGreen && left.rgbBlue == right.rgbBlue;
}

void draw_frame(HWND control, AnimateState &state, HDC dc, HBRUSH background)
{
    LONG width = state.clip->width;
    LONG height = std::abs(state.clip->height);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    // The painter's pixels are top-down whichever way the clip stores its rows, so the bitmap is
    // always made top-down too.
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void *bits = nullptr;
    HBITMAP frame = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!frame)
        return;
    // A copy, because the key colour is replaced in it while the painter needs its own pixels
    // unchanged for the frames that follow.
    std::vector<RGBQUAD> pixels = state.painter->pixels();
    if (style_of(control) & ACS_TRANSPARENT) {
        LOGBRUSH brush{};
        GetObjectA(background, sizeof brush, &brush);
        std::replace_if(pixels.begin(), pixels.end(), [&](RGBQUAD pixel) { return same_colour(pixel, state.key); },
                        quad_of(brush.lbColor));
    }
    // At 32 bits a row has no padding, so the whole picture can be copied in one piece.
    std::memcpy(bits, pixels.data(), pixels.size() * sizeof(RGBQUAD));
    RECT client{};
    GetClientRect(control, &client);
    int x = 0, y = 0;
    if (style_of(control) & ACS_CENTER) {
        // A client 200 wide puts a clip of 120 at 40. A clip wider than the client gets a negative
        // offset and loses about the same on both sides.
        x = (client.right - width) / 2;
        y = (client.bottom - height) / 2;
    }
    HDC source = CreateCompatibleDC(dc);
    HGDIOBJ previous = SelectObject(source, frame);
    BitBlt(dc, x, y, width, height, source, 0, 0, SRCCOPY);
    // A bitmap still selected into a context cannot be deleted, so the old one goes back first.
    SelectObject(source, previous);
    DeleteDC(source);
    DeleteObject(frame);
}

// Common controls paint into the context WM_PAINT's wParam gives, when it gives one.
LRESULT paint(HWND control, AnimateState &state, HDC given)
{
    PAINTSTRUCT painting{};
    HDC dc = given ? given : BeginPaint(control, &painting);
    RECT client{};
    GetClientRect(control, &client);
    HBRUSH background = background_brush(control, dc);
    // Fills all of the client area, which covers the margins around a centred clip and the control
    // that has no clip open.
    FillRect(dc, &client, background);
    if (state.painter)
        draw_frame(control, state, dc, background);
    // EndPaint answers only a BeginPaint made here; a context handed in belongs to the sender.
    if (!given)
        EndPaint(control, &painting);
    return 0;
}

LRESULT handle(HWND control, AnimateState &state, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case ACM_OPENA:
        return open(control, state, reinterpret_cast<HINSTANCE>(wParam), reinterpret_cast<LPCSTR>(lParam));
    case ACM_PLAY:
        return play(control, state, static_cast<int>(wParam), LOWORD(lParam), HIWORD(lParam));
    case ACM_STOP:
        stop(control, state);
        return TRUE;
    case ACM_ISPLAYING:
        return state.playing;
    case WM_TIMER:
        if (wParam == frame_timer)
            next_frame(control, state);
        return 0;
    case WM_PAINT:
        return paint(control, state, reinterpret_cast<HDC>(wParam));
    case WM_ERASEBKGND:
        // Reported as erased though nothing is drawn, since paint fills the background itself and
        // erasing first would flicker.
        return TRUE;
    case WM_NCHITTEST:
        // Lets mouse input pass to the window underneath, as if the control were not there.
        return HTTRANSPARENT;
    case WM_DESTROY:
        // The window is going away, so the play ends without ACN_STOP.
        KillTimer(control, frame_timer);
        state.playing = false;
        return 0;
    default:
        return DefWindowProcA(control, message, wParam, lParam);
    }
}

} // namespace

namespace win32::ui {

const SystemClass animate_class{ANIMATE_CLASSA, CS_DBLCLKS, control_procedure<AnimateState, handle>};

} // namespace win32::ui
