// DrawTextA: text laid out in a rectangle, aligned, wrapped at words, cut with an ellipsis,
// with the character after an ampersand underlined.
#include "win32/gdi32/DeviceContexts.h"
#include "win32/gdi32/Text.h"

#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Turns a string and a rectangle into placed lines of text. The ampersands come out first, then
// the remaining text is split into lines, which are cut if asked and either measured into the
// rectangle or drawn one by one. Each line remembers where it starts in the stripped text, so a
// single marked position can still be found after splitting. Breaking, cutting and alignment
// measure with one canvas and font, so their widths agree.
constexpr std::string_view ellipsis = "...";
constexpr std::size_t no_mark = std::string::npos;

struct Shown {
    std::string text;
    std::size_t underlined = no_mark; // the character an ampersand marked, in `text`
};

// "&&" shows one ampersand; the last single one marks the character after it.
Shown without_prefixes(std::string_view text)
{
    Shown shown;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '&') {
            shown.text += text[i];
            continue;
        }
        // An ampersand at the very end has nothing to mark and is dropped: "Save&" shows "Save"
        // with no underline.
        if (++i >= text.size())
            break;
        // The mark is taken before the character is appended, so the size is that character's
        // index: "E&xit" gives "Exit" with mark 1, while "A&&B" gives "A&B" with none.
        if (text[i] != '&')
            shown.underlined = shown.text.size();
        shown.text += text[i];
    }
    return shown;
}

struct Line {
    std::size_t start; // in the shown text
    std::string text;
};

// Keeps references to the canvas and the font, so both must outlive it. Lines are only ever
// appended, in reading order.
class Layout {
public:
    Layout(gdi::Canvas &canvas, const gdi::FontSpec &font) : canvas_(canvas), font_(font) {}

    LONG width_of(std::string_view text) const { return canvas_.measure(text, font_).cx; }

    // Words go on a line while they fit; a word wider than the whole line stands alone on it.
    void wrap(const std::string &text, std::size_t start, std::size_t end, LONG width)
    {
        std::size_t line_start = start;
        // `fitted` is the end of the last word accepted on the current line. With room for five
        // equal characters, "aa bb cc" accepts up to 2, then 5; reaching 8 is too wide, so "aa bb"
        // is added and the next line starts at 6.
        std::size_t fitted = start;
        std::size_t i = start;
        while (i < end) {
            // The search may run into a later paragraph or find nothing, so its result is capped
            // at this paragraph's end.
            std::size_t word_end = std::min(text.find(' ', i), end);
            // The first word of a line is accepted unmeasured, since breaking before it would only
            // add an empty line.
            if (fitted > line_start && width_of(std::string_view(text).substr(line_start, word_end - line_start)) > width) {
                add(text, line_start, fitted);
                line_start = fitted + 1;
            }
            fitted = word_end;
            i = word_end + 1;
        }
        // An empty paragraph skips the loop and still adds one empty line here, which keeps blank
        // lines in the height.
        add(text, line_start, std::max(fitted, line_start));
    }

    void add(const std::string &text, std::size_t start, std::size_t end) { lines.push_back({start, text.substr(start, end - start)}); }

    void cut_with_ellipsis(Line &line, LONG width) const
    {
        if (width_of(line.text) <= width)
            return;
        // The dots are measured together with what remains. If they alone are too wide, the loop
        // stops at empty text and they are shown anyway.
        while (!line.text.empty() && width_of(line.text + std::string(ellipsis)) > width)
            line.text.pop_back();
        line.text += ellipsis;
    }

    std::vector<Line> lines;

private:
    gdi::Canvas &canvas_;
    const gdi::FontSpec &font_;
};

void lay_out(Layout &layout, const std::string &text, UINT format, LONG width)
{
    // Line breaks stay in the text as characters, and DT_WORDBREAK has no effect on this path.
    if (format & DT_SINGLELINE) {
        layout.add(text, 0, text.size());
        return;
    }
    std::size_t start = 0;
    // The end itself is a valid start, so empty text gives one empty line and "a\n" gives two
    // lines.
    while (start <= text.size()) {
        std::size_t end = std::min(text.find('\n', start), text.size());
        // Drops the carriage return of a "\r\n" pair; the first test keeps an empty line from
        // looking at the character before it.
        std::size_t content_end = end > start && text[end - 1] == '\r' ? end - 1 : end;
        if (format & DT_WORDBREAK)
            layout.wrap(text, start, content_end, width);
        else
            layout.add(text, start, content_end);
        start = end + 1;
    }
}

LONG line_left(const RECT &r, LONG width, UINT format)
{
    if (format & DT_CENTER)
        return r.left + (r.right - r.left - width) / 2;
    if (format & DT_RIGHT)
        return r.right - width;
    return r.left;
}

LONG first_line_top(const RECT &r, LONG total_height, UINT format)
{
    if (!(format & DT_SINGLELINE))
        return r.top;
    if (format & DT_VCENTER)
        return r.top + (r.bottom - r.top - total_height) / 2;
    if (format & DT_BOTTOM)
        return r.bottom - total_height;
    return r.top;
}

void underline(gdi::DeviceContext &dc, const Layout &layout, const Line &line, std::size_t at, POINT cell,
               LONG ascent, const gdi::Clip &clip)
{
    // The character's edges are the widths of the text before it and of the text including it.
    LONG from = cell.x + layout.width_of(std::string_view(line.text).substr(0, at));
    LONG to = cell.x + layout.width_of(std::string_view(line.text).substr(0, at + 1));
    LONG y = cell.y + ascent + 1;
    dc.canvas->fill(clip, RECT{from, y, to, y + 1}, dc.state.text_colour, gdi::Raster::copy);
}

} // namespace

int WINAPI DrawTextA(HDC hdc, LPCSTR lpchText, int cchText, LPRECT lprc, UINT format)
{
    auto target = gdi::find_dc(hdc);
    if (!target)
        return 0;
    if (!lpchText || !lprc) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    gdi::DeviceContext &dc = *target.dc;
    std::string_view given = cchText < 0 ? std::string_view(lpchText) : std::string_view(lpchText, cchText);
    Shown shown = format & DT_NOPREFIX ? Shown{std::string(given)} : without_prefixes(given);
    gdi::FontSpec font = gdi::font_of(dc);
    gdi::FontMetrics metrics = dc.canvas->metrics(font);
    LONG line_height = metrics.ascent + metrics.descent;

    Layout layout(*dc.canvas, font);
    LONG width = lprc->right - lprc->left;
    lay_out(layout, shown.text, format, width);
    // Cutting comes before any placing or measuring, so alignment and DT_CALCRECT see the
    // shortened lines.
    if (format & DT_END_ELLIPSIS)
        for (Line &line : layout.lines)
            layout.cut_with_ellipsis(line, width);

    LONG total_height = line_height * static_cast<LONG>(layout.lines.size());
    LONG top = first_line_top(*lprc, total_height, format);
    if (format & DT_CALCRECT) {
        LONG widest = 0;
        for (const Line &line : layout.lines)
            widest = std::max(widest, layout.width_of(line.text));
        lprc->right = lprc->left + widest;
        lprc->bottom = lprc->top + total_height;
        return total_height;
    }

    RECT device_box = gdi::to_device(dc, *lprc);
    gdi::Clip clip = dc.state.clip;
    // An empty clip means no limit, so the box then becomes the whole clip.
    if (!(format & DT_NOCLIP))
        clip = clip ? gdi::intersection(*clip, device_box) : device_box;
    for (std::size_t i = 0; i < layout.lines.size(); ++i) {
        const Line &line = layout.lines[i];
        POINT cell = gdi::to_device(dc, POINT{line_left(*lprc, layout.width_of(line.text), format),
                                              top + line_height * static_cast<LONG>(i)});
        gdi::draw_text(dc, cell, line.text, clip);
        // A mark on a space swallowed by a line break lies in no line and is not drawn.
        if (shown.underlined != no_mark && shown.underlined >= line.start &&
            shown.underlined < line.start + line.text.size())
            underline(dc, layout, line, shown.underlined - line.start, cell, metrics.ascent, clip);
    }
    // Counts from the rectangle's top, including the gap above aligned text: 20 high, centred in
    // 100, returns 40 + 20 = 60.
    return top - lprc->top + total_height;
}
