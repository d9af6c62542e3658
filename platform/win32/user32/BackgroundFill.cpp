/*
 * Passes each background fill to the function last installed, kept in one atomic pointer that
 * threads may read while it is replaced; while it is null, nothing is drawn.
 */
#include "win32/user32/BackgroundFill.h"

#include <atomic>

namespace win32::ui {
namespace {

std::atomic<BrushFiller> installed_filler{nullptr};

} // namespace

void set_brush_filler(BrushFiller filler)
{
    installed_filler.store(filler, std::memory_order_release);
}

void fill_with_brush(HDC dc, const RECT &area, HBRUSH brush)
{
    if (BrushFiller filler = installed_filler.load(std::memory_order_acquire))
        filler(dc, area, brush);
}

} // namespace win32::ui
