// What a Wizard97 sheet draws itself: an interior page's header band (title in bold, subtitle
// indented below it, the header bitmap at the right) with an etched line under it, the etched
// line above the buttons, and on an exterior page the watermark down the left on a window-white
// page.
#include "win32/comctl32/PropertySheet.h"

#include <map>
#include <mutex>

namespace win32::ui::sheet {
namespace {

// Gap in pixels between the header bitmap and the right end of the band.
constexpr int header_bitmap_margin = 8;
// Size of the buffer for a string resource: at most 511 characters and the terminator, with
// anything longer cut off by LoadStringA.
constexpr std::size_t header_text_room = 512;

// The header bitmap and the watermark are drawn at their own size from a memory DC.
void draw_bitmap(HDC dc, HBITMAP bitmap, int x, int y, int stretch_to_height = 0)
{
    // A null or stale handle draws nothing, so callers may pass a sheet's bitmap without checking
    // it first.
    BITMAP size{};
    if (!bitmap || !GetObjectA(bitmap, sizeof size, &size))
        return;
    HDC memory = CreateCompatibleDC(dc);
    HGDIOBJ previous = SelectObject(memory, bitmap);
    // Stretching keeps the proportions: a bitmap 100 wide and 200 high, stretched to a height of
    // 300, is drawn 100 * 300 / 200 = 150 wide. A height of 0 means the bitmap's own size.
    if (stretch_to_height > 0)
        StretchBlt(dc, x, y, size.bmWidth * stretch_to_height / size.bmHeight, stretch_to_height, memory, 0, 0,
                   size.bmWidth, size.bmHeight, SRCCOPY);
    else
        BitBlt(dc, x, y, size.bmWidth, size.bmHeight, memory, 0, 0, SRCCOPY);
    // The bitmap has to leave the memory DC before the DC goes, since a bitmap can be selected
    // into only one DC at a time and is used again at the next paint.
    SelectObject(memory, previous);
    DeleteDC(memory);
}

// Made from the dialog's font at the first paint that needs it, then kept in the sheet, whose
// destructor deletes it. It stays null when the dialog has no font, and text_at then writes in
// whatever font the DC holds.
HFONT title_font(Sheet &sheet)
{
    if (sheet.title_font)
        return sheet.title_font;
    auto dialog_font = reinterpret_cast<HFONT>(SendMessageA(sheet.window, WM_GETFONT, 0, 0));
    LOGFONTA face{};
    if (dialog_font && GetObjectA(dialog_font, sizeof face, &face)) {
        face.lfWeight = FW_BOLD;
        sheet.title_font = CreateFontIndirectA(&face);
    }
    return sheet.title_font;
}

// An etched edge is two pixels high, hence y + 2; BF_TOP draws just the top side of that
// rectangle, which leaves a line.
void etched_line(HDC dc, LONG width, LONG y)
{
    RECT line{0, y, width, y + 2};
    DrawEdge(dc, &line, EDGE_ETCHED, BF_TOP);
}

void text_at(HDC dc, HFONT font, POINT at, const std::string &text)
{
    if (text.empty())
        return;
    HGDIOBJ previous = font ? SelectObject(dc, font) : nullptr;
    TextOutA(dc, at.x, at.y, text.c_str(), static_cast<int>(text.size()));
    if (previous)
        SelectObject(dc, previous);
}

void paint_header(Sheet &sheet, HDC dc, const PROPSHEETPAGEA &page)
{
    const Layout &layout = sheet.layout;
    FillRect(dc, &layout.header, GetSysColorBrush(COLOR_WINDOW));
    // The picture goes first: one as wide as the band lies under the texts instead of over them.
    BITMAP size{};
    if (sheet.header && GetObjectA(sheet.header, sizeof size, &size)) {
        LONG band = layout.header.bottom - layout.header.top;
        // Centred vertically in the band: a band from 0 to 60 with a bitmap 50 high puts it at y =
        // 5. With the band's right end at 500 and a width of 50, x is 500 - 8 - 50 = 442.
        draw_bitmap(dc, sheet.header, layout.header.right - header_bitmap_margin - size.bmWidth,
                    layout.header.top + (band - size.bmHeight) / 2);
    }
    // Without this each text would paint a background box over the picture beneath it.
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    text_at(dc, title_font(sheet), layout.title_at, header_text(page, PSP_USEHEADERTITLE, page.pszHeaderTitle));
    text_at(dc, reinterpret_cast<HFONT>(SendMessageA(sheet.window, WM_GETFONT, 0, 0)), layout.subtitle_at,
            header_text(page, PSP_USEHEADERSUBTITLE, page.pszHeaderSubTitle));
    etched_line(dc, layout.area.right, layout.header.bottom);
}

std::mutex dressed_lock;
std::map<HWND, WNDPROC> &dressed()
{
    static std::map<HWND, WNDPROC> procedures;
    return procedures;
}

// Finds the procedure a page had before dress_exterior_page. The lock is released on return,
// before the caller runs that procedure, which may well lead to further messages for the page. A
// page without an entry gets DefDlgProcA, the default for dialogs.
WNDPROC undressed_procedure(HWND page, bool leaving)
{
    std::lock_guard guard(dressed_lock);
    auto found = dressed().find(page);
    if (found == dressed().end())
        return DefDlgProcA;
    WNDPROC procedure = found->second;
    if (leaving)
        dressed().erase(found);
    return procedure;
}

// Answers TRUE so that WM_ERASEBKGND counts as handled and the page's own background isn't painted
// over the watermark.
LRESULT paint_watermark(HWND page, HDC dc)
{
    RECT client{};
    GetClientRect(page, &client);
    FillRect(dc, &client, GetSysColorBrush(COLOR_WINDOW));
    if (Sheet *sheet = sheet_of(GetParent(page)))
        draw_bitmap(dc, sheet->watermark, 0, 0, sheet->flags & PSH_STRETCHWATERMARK ? client.bottom : 0);
    return TRUE;
}

LRESULT CALLBACK exterior_page_procedure(HWND page, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_ERASEBKGND:
        return paint_watermark(page, reinterpret_cast<HDC>(wParam));
    // These colours match the white page; the usual dialog brush would leave grey boxes around the
    // texts. The system owns the brush, so nobody deletes it.
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
        SetBkColor(reinterpret_cast<HDC>(wParam), GetSysColor(COLOR_WINDOW));
        SetTextColor(reinterpret_cast<HDC>(wParam), GetSysColor(COLOR_WINDOWTEXT));
        return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_WINDOW));
    default:
        // WM_NCDESTROY is the last message a window gets. The entry is dropped with it, so a later
        // window that is given the same handle doesn't inherit an old procedure.
        return CallWindowProcA(undressed_procedure(page, message == WM_NCDESTROY), page, message, wParam, lParam);
    }
}

} // namespace

// Gives an empty string, which text_at skips, when the page lacks the flag, its record is too
// short to hold the header fields, or there is no text. A resource id is loaded from the page's
// own module; a failed load also ends up empty because the buffer starts zeroed.
std::string header_text(const PROPSHEETPAGEA &page, DWORD flag, LPCSTR text)
{
    if (!(page.dwFlags & flag) || page.dwSize < PROPSHEETPAGEA_V2_SIZE || !text)
        return {};
    if (!IS_INTRESOURCE(text))
        return text;
    char loaded[header_text_room] = {};
    LoadStringA(page.hInstance, static_cast<UINT>(reinterpret_cast<std::uintptr_t>(text)), loaded, sizeof loaded);
    return loaded;
}

void paint_sheet(Sheet &sheet, HDC dc)
{
    if (!sheet.wizard())
        return;
    HWND current = sheet.current_window();
    int index = index_of_page(sheet, current);
    // Only an interior page of a Wizard97 sheet with PSH_HEADER gets the band, while the line
    // above the buttons is drawn for every wizard. A negative index means that the current window
    // is not one of the pages.
    if (index >= 0 && sheet.wizard97() && (sheet.flags & PSH_HEADER)) {
        const Page &page = sheet.pages[static_cast<std::size_t>(index)];
        if (!sheet.exterior(page))
            paint_header(sheet, dc, page.page->record);
    }
    etched_line(dc, sheet.layout.area.right, sheet.layout.buttons_line);
}

// To be called once for a page window: a second call would record exterior_page_procedure as its
// own predecessor, and messages passed on would come back to it without end.
void dress_exterior_page(HWND page)
{
    auto previous = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(page, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(exterior_page_procedure)));
    std::lock_guard guard(dressed_lock);
    dressed()[page] = previous;
}

} // namespace win32::ui::sheet
