// PropertySheetA: the sheet is made whole before any window exists (every page's template read,
// the bitmaps loaded), so a sheet that cannot be shown fails with -1 and leaves nothing behind.
// A modal sheet runs the dialog manager's own loop; a modeless one is the program's to destroy
// once PSM_GETCURRENTPAGEHWND answers null.
#include "win32/comctl32/PropertySheet.h"
#include "win32/user32/Dialogs.h"

namespace win32::ui::sheet {
namespace {

constexpr std::size_t caption_room = 256;
constexpr INT_PTR failed = -1;

// The records of PSH_PROPSHEETPAGE lie one after another, each as long as its own dwSize says.
bool take_records(Sheet &sheet, const PROPSHEETHEADERA &header)
{
    const auto *at = reinterpret_cast<const std::uint8_t *>(header.ppsp);
    for (UINT i = 0; i < header.nPages; ++i) {
        const auto *record = reinterpret_cast<const PROPSHEETPAGEA *>(at);
        auto page = make_page(*record);
        if (!page)
            return false;
        // The step is in bytes, which is why the cursor is a byte pointer: records of different
        // lengths may follow one another.
        at += record->dwSize;
        sheet.pages.push_back({std::move(page)});
    }
    return true;
}

// The sheet takes the pages it is handed and destroys them with itself, shown or not.
bool take_handles(Sheet &sheet, const PROPSHEETHEADERA &header)
{
    bool whole = true;
    for (UINT i = 0; i < header.nPages; ++i) {
        // Ownership is taken before anything is checked, and the loop goes on past a null handle,
        // so the handles after it are also destroyed with the sheet.
        std::unique_ptr<_PSP> page(header.phpage[i]);
        whole = whole && page != nullptr;
        if (page)
            sheet.pages.push_back({std::move(page)});
    }
    return whole;
}

HBITMAP bitmap_of(HINSTANCE instance, bool given, HBITMAP handle, LPCSTR name, bool &owned)
{
    // A bitmap loaded here belongs to the sheet, while a handle the program supplied stays the
    // program's.
    owned = !given;
    return given ? handle : LoadBitmapA(instance, name);
}

void take_bitmaps(Sheet &sheet, const PROPSHEETHEADERA &header)
{
    // The bitmap fields lie beyond the first version of the header, so a shorter structure must
    // not be read for them.
    if (!sheet.wizard97() || header.dwSize < PROPSHEETHEADERA_V2_SIZE)
        return;
    if (header.dwFlags & PSH_WATERMARK)
        sheet.watermark = bitmap_of(header.hInstance, header.dwFlags & PSH_USEHBMWATERMARK, header.hbmWatermark,
                                    header.pszbmWatermark, sheet.owns_watermark);
    if (header.dwFlags & PSH_HEADER)
        sheet.header = bitmap_of(header.hInstance, header.dwFlags & PSH_USEHBMHEADER, header.hbmHeader,
                                 header.pszbmHeader, sheet.owns_header);
}

std::string caption_of(const PROPSHEETHEADERA &header)
{
    std::string caption;
    // A null caption also counts as an integer resource, so it comes this way and stays empty. A
    // string that fails to load leaves the zeroed buffer, again an empty caption.
    if (IS_INTRESOURCE(header.pszCaption)) {
        char loaded[caption_room] = {};
        if (header.pszCaption)
            LoadStringA(header.hInstance, static_cast<UINT>(reinterpret_cast<std::uintptr_t>(header.pszCaption)),
                        loaded, sizeof loaded);
        caption = loaded;
    } else {
        caption = header.pszCaption;
    }
    if (header.dwFlags & PSH_PROPTITLE && !(header.dwFlags & (PSH_WIZARD | PSH_WIZARD97)))
        caption += " Properties";
    return caption;
}

std::unique_ptr<Sheet> make_sheet(const PROPSHEETHEADERA &header)
{
    auto sheet = std::make_unique<Sheet>();
    sheet->flags = header.dwFlags;
    sheet->instance = header.hInstance;
    // The flag tells which kind of page list the header carries: records to be read, or handles to
    // be taken over.
    bool whole = header.dwFlags & PSH_PROPSHEETPAGE ? take_records(*sheet, header) : take_handles(*sheet, header);
    if (!whole)
        return nullptr;
    take_bitmaps(*sheet, header);
    return sheet;
}

int start_page(const Sheet &sheet, const PROPSHEETHEADERA &header)
{
    int index = header.dwFlags & PSH_USEPSTARTPAGE ? index_of_id(sheet, reinterpret_cast<LPARAM>(header.pStartPage))
                                                   : static_cast<int>(header.nStartPage);
    // An unknown page id gives -1 and a start page of 7 in a sheet of 5 is past the end; both open
    // page 0.
    return index >= 0 && static_cast<std::size_t>(index) < sheet.pages.size() ? index : 0;
}

bool header_is_sound(const PROPSHEETHEADERA *header)
{
    // The size is tested before the later fields are read, and the page list is tested through the
    // member the flag selects.
    return header && header->dwSize >= PROPSHEETHEADERA_V1_SIZE && header->nPages > 0 &&
           (header->dwFlags & PSH_PROPSHEETPAGE ? header->ppsp != nullptr : header->phpage != nullptr);
}

// Until adopt is called the local pointer owns the sheet, so an early return frees it; afterwards
// it lives as long as its window.
INT_PTR show_sheet(const PROPSHEETHEADERA &header)
{
    auto sheet = make_sheet(header);
    if (!sheet)
        return failed;
    DialogTemplate dialog = sheet_template(*sheet, caption_of(header));
    // A child window cannot own another window, so its top-level ancestor is used instead.
    HWND owner = header.hwndParent ? GetAncestor(header.hwndParent, GA_ROOT) : nullptr;
    // This plain pointer stays good after the move into adopt, because the Sheet itself does not
    // change address. It is also what the dialog procedure receives at creation.
    Sheet *made = sheet.get();
    HWND window = create_dialog(dialog, header.hInstance, owner, sheet_procedure, reinterpret_cast<LPARAM>(made));
    if (!window)
        return failed;
    adopt(std::move(sheet));
    // Direction 1 means that a page which declines to be shown passes the turn to the one after
    // it. If none accepts, destroying the window ends the sheet too, so made must not be used
    // after that.
    if (!set_current(*made, start_page(*made, header), 1)) {
        DestroyWindow(window);
        return failed;
    }
    if (made->modeless()) {
        ShowWindow(window, SW_SHOWNORMAL);
        // A modeless sheet answers with its window handle straight away, whereas a modal one
        // answers with the result its dialog ended with.
        return reinterpret_cast<INT_PTR>(window);
    }
    return run_modal_dialog(window, owner ? std::vector<HWND>{owner} : std::vector<HWND>{});
}

} // namespace
} // namespace win32::ui::sheet

INT_PTR WINAPI PropertySheetA(LPCPROPSHEETHEADERA lppsph)
{
    // The header is dereferenced for show_sheet after this test has ruled out null.
    if (!win32::ui::sheet::header_is_sound(lppsph)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return -1;
    }
    return win32::ui::sheet::show_sheet(*lppsph);
}
