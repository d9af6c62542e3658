// What the drawing calls need of a device context: finding it, its coordinates and its
// selected objects resolved for the canvas.
#pragma once

#include "win32/gdi32/Objects.h"

namespace gdi {

// A device context found for a call; `dc` stays valid while `holder` is held.
struct Target {
    std::shared_ptr<Entry> holder;
    DeviceContext *dc = nullptr;
    explicit operator bool() const { return dc != nullptr; }
};

Target find_dc(HDC hdc);

POINT to_device(const DeviceContext &dc, POINT logical);
RECT to_device(const DeviceContext &dc, const RECT &logical);

// Bits per pixel of the surface a device context draws on: its bitmap's for a memory one.
WORD depth_of(const DeviceContext &dc);
// The pixels of a memory device context's bitmap; null for one over a window.
std::optional<Pixels> selected_pixels(const DeviceContext &dc);

PenSpec pen_of(const DeviceContext &dc);
// No colour for a hollow brush.
std::optional<COLORREF> brush_of(const DeviceContext &dc);
std::optional<COLORREF> brush_colour(HBRUSH brush);
FontSpec font_of(const DeviceContext &dc);
FontSpec font_spec(const LOGFONTA &log);

bool empty(const RECT &rect);
RECT intersection(const RECT &a, const RECT &b);

} // namespace gdi
