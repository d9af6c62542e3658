// A property sheet as comctl32 keeps it: the sheet is a dialog of the dialog class with its own
// buttons; each page a child dialog of its own template, made the first time it is shown.
#pragma once

#include "win32/user32/DialogTemplate.h"

#include <commctrl.h>

#include <memory>
#include <string>
#include <vector>

// A page as CreatePropertySheetPageA gives it: the program's record and the template it names,
// read when the page is made so that a missing template fails before any window exists.
struct _PSP {
    PROPSHEETPAGEA record{};
    win32::DialogTemplate dialog;
};

namespace win32::ui::sheet {

// The template of a page, or nothing when it names no dialog the module has.
std::unique_ptr<_PSP> make_page(const PROPSHEETPAGEA &page);

struct Page {
    std::unique_ptr<_PSP> page;
    HWND window = nullptr;
    bool changed = false;
};

// Where the parts of a sheet are, in the sheet's client pixels.
struct Layout {
    RECT area{};        // the page area: a whole-area page (exterior, or any page of a plain wizard) fills it
    RECT interior{};    // where an interior page goes, below the header
    RECT header{};      // the band of an interior page's titles and header bitmap
    LONG buttons_line = 0; // the etched line above the buttons
    POINT title_at{};
    POINT subtitle_at{};
};

struct Sheet {
    Sheet() = default;
    Sheet(const Sheet &) = delete;
    Sheet &operator=(const Sheet &) = delete;
    ~Sheet();

    DWORD flags = 0;
    HWND window = nullptr;
    HINSTANCE instance = nullptr;
    std::vector<Page> pages;
    int current = -1;
    Layout layout;
    HBITMAP watermark = nullptr;
    HBITMAP header = nullptr;
    bool owns_watermark = false;
    bool owns_header = false;
    HFONT title_font = nullptr;
    // Finish or Cancel has ended it: a modeless sheet then answers PSM_GETCURRENTPAGEHWND with null.
    bool finished = false;

    bool wizard() const { return flags & (PSH_WIZARD | PSH_WIZARD97 | PSH_WIZARD_LITE); }
    bool wizard97() const { return flags & (PSH_WIZARD97 | PSH_WIZARD_LITE); }
    bool modeless() const { return flags & PSH_MODELESS; }
    // An exterior page of a Wizard97 sheet fills the page area and wears the watermark.
    bool exterior(const Page &page) const;
    HWND current_window() const { return current >= 0 ? pages[static_cast<std::size_t>(current)].window : nullptr; }
};

// The sheet's dialog template: its page area sized for its largest page and its buttons.
DialogTemplate sheet_template(const Sheet &sheet, const std::string &caption);
// The parts' places once the sheet's window and font exist.
Layout layout_of(const Sheet &sheet);
// Keeps the sheet alive as long as its window; forgotten at WM_NCDESTROY.
void adopt(std::unique_ptr<Sheet> sheet);
Sheet *sheet_of(HWND window);
void forget(HWND window);

// The dialog procedure of every sheet.
INT_PTR CALLBACK sheet_procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Page changes, each asking the pages as Windows does; false when a page kept the sheet where it was.
bool set_current(Sheet &sheet, int index, int direction);
void press_back(Sheet &sheet);
void press_next(Sheet &sheet);
void press_finish(Sheet &sheet);
void press_cancel(Sheet &sheet);
void press_ok(Sheet &sheet);
void press_apply(Sheet &sheet);
void press_help(Sheet &sheet);
int index_of_page(const Sheet &sheet, HWND page);
int index_of_id(const Sheet &sheet, LPARAM id);

// What the wizard's buttons show for PSM_SETWIZBUTTONS's flags.
void show_wizard_buttons(Sheet &sheet, DWORD flags);
void show_finish_text(Sheet &sheet, const char *text);
void cancel_to_close(Sheet &sheet);

// The header of an interior page and the lines, painted on the sheet; the watermark on an
// exterior page, painted on the page.
void paint_sheet(Sheet &sheet, HDC dc);
void dress_exterior_page(HWND page);
// The header's title and subtitle of a page, its resource ids read from its module.
std::string header_text(const PROPSHEETPAGEA &page, DWORD flag, LPCSTR text);

} // namespace win32::ui::sheet
