// A page of a property sheet, as the program describes it: its record is copied as far as the
// program's size says, and its template is read at once.
#include "win32/comctl32/PropertySheet.h"
#include "win32/user32/Dialogs.h"

#include <algorithm>
#include <cstring>

namespace win32::ui::sheet {
namespace {

std::optional<DialogTemplate> template_of(const PROPSHEETPAGEA &page)
{
    if (!(page.dwFlags & PSP_DLGINDIRECT))
        return load_dialog_template(page.hInstance, page.pszTemplate);
    if (!page.pResource)
        return std::nullopt;
    auto dialog = read_template_in_memory(page.pResource);
    if (!dialog)
        return std::nullopt;
    return std::move(dialog.value());
}

} // namespace

std::unique_ptr<_PSP> make_page(const PROPSHEETPAGEA &page)
{
    if (page.dwSize < PROPSHEETPAGEA_V1_SIZE) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto made = std::make_unique<_PSP>();
    std::memcpy(&made->record, &page, std::min<std::size_t>(page.dwSize, sizeof(PROPSHEETPAGEA)));
    made->record.dwSize = static_cast<DWORD>(std::min<std::size_t>(page.dwSize, sizeof(PROPSHEETPAGEA)));
    auto dialog = template_of(made->record);
    if (!dialog) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return nullptr;
    }
    made->dialog = std::move(*dialog);
    return made;
}

} // namespace win32::ui::sheet

HPROPSHEETPAGE WINAPI CreatePropertySheetPageA(LPCPROPSHEETPAGEA constPropSheetPagePointer)
{
    if (!constPropSheetPagePointer) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return win32::ui::sheet::make_page(*constPropSheetPagePointer).release();
}

BOOL WINAPI DestroyPropertySheetPage(HPROPSHEETPAGE hPSPage)
{
    std::unique_ptr<_PSP> page(hPSPage);
    return page != nullptr;
}
