// The system's own icons for LoadIconA(NULL, IDI_...): drawn here pixel by pixel, each a shape
// with a symbol on it, edges smoothed by sampling every pixel several times, kept as 32-bit
// icons with alpha so that they sit on any background.
#include "win32/gdi32/Bitmaps.h"
#include "win32/gdi32/Icons.h"
#include "win32/gdi32/Pixels.h"

#include <windows.h>

#include <array>
#include <cmath>
#include <functional>
#include <mutex>
#include <string_view>

namespace gdi {
namespace {

// Where a point lies is asked in units of the icon's side, (0, 0) its top left, (1, 1) its
// bottom right.
using Inside = std::function<bool(double x, double y)>;

struct Layer {
    Inside inside;
    COLORREF colour;
};

constexpr int samples_per_side = 4;

bool in_circle(double x, double y)
{
    constexpr double radius = 0.46;
    return (x - 0.5) * (x - 0.5) + (y - 0.5) * (y - 0.5) <= radius * radius;
}

bool in_triangle(double x, double y)
{
    constexpr double top = 0.06;
    constexpr double bottom = 0.92;
    constexpr double half_base = 0.46;
    return y >= top && y <= bottom && std::abs(x - 0.5) <= (y - top) / (bottom - top) * half_base;
}

bool in_window(double x, double y)
{
    return x >= 0.06 && x <= 0.94 && y >= 0.12 && y <= 0.88;
}

bool in_title_bar(double x, double y)
{
    return in_window(x, y) && y <= 0.3;
}

bool in_window_pane(double x, double y)
{
    return x >= 0.12 && x <= 0.88 && y >= 0.34 && y <= 0.82;
}

// A symbol as rows of a small grid, '#' filled, set in the middle of the icon.
Inside glyph(std::array<std::string_view, 7> rows, double top = 0.2)
{
    return [rows, top](double x, double y) {
        constexpr double left = 0.33;
        constexpr double cell = 0.068;
        int column = static_cast<int>(std::floor((x - left) / cell));
        int row = static_cast<int>(std::floor((y - top) / (cell * 1.4)));
        if (column < 0 || column >= 5 || row < 0 || row >= 7)
            return false;
        return rows[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)] == '#';
    };
}

bool in_cross(double x, double y)
{
    constexpr double half_width = 0.075;
    if (x < 0.28 || x > 0.72 || y < 0.28 || y > 0.72)
        return false;
    return std::abs(x - y) < half_width * std::sqrt(2.0) || std::abs(x + y - 1) < half_width * std::sqrt(2.0);
}

// The IDI_ numbers of the icons drawn here.
constexpr int application_icon = 32512;
constexpr int error_icon = 32513;
constexpr int question_icon = 32514;
constexpr int warning_icon = 32515;
constexpr int information_icon = 32516;

std::vector<Layer> layers_of(int id)
{
    const COLORREF white = RGB(255, 255, 255);
    switch (id) {
    case error_icon:
        return {{in_circle, RGB(200, 30, 30)}, {in_cross, white}};
    case question_icon:
        return {{in_circle, RGB(40, 90, 200)},
                {glyph({".###.", "#...#", "....#", "...#.", "..#..", ".....", "..#.."}), white}};
    case warning_icon:
        return {{in_triangle, RGB(240, 200, 30)},
                {glyph({"..#..", "..#..", "..#..", "..#..", ".....", "..#..", "....."}, 0.32), RGB(0, 0, 0)}};
    case information_icon:
        return {{in_circle, RGB(40, 90, 200)},
                {glyph({"..#..", ".....", ".##..", "..#..", "..#..", "..#..", ".###."}), white}};
    default: // the application's: a window
        return {{in_window, RGB(90, 90, 90)}, {in_title_bar, RGB(30, 60, 150)}, {in_window_pane, white}};
    }
}

// Each layer covers what is under it; the alpha is how much of the pixel any layer covers.
void paint_pixel(BYTE *pixel, LONG x, LONG y, LONG side, const std::vector<Layer> &layers)
{
    std::array<double, 3> sum{};
    int covered = 0;
    for (int sy = 0; sy < samples_per_side; ++sy)
        for (int sx = 0; sx < samples_per_side; ++sx) {
            double u = (x + (sx + 0.5) / samples_per_side) / side;
            double v = (y + (sy + 0.5) / samples_per_side) / side;
            const Layer *top = nullptr;
            for (const Layer &layer : layers)
                if (layer.inside(u, v))
                    top = &layer;
            if (!top)
                continue;
            ++covered;
            sum[0] += GetBValue(top->colour);
            sum[1] += GetGValue(top->colour);
            sum[2] += GetRValue(top->colour);
        }
    constexpr int all = samples_per_side * samples_per_side;
    for (std::size_t c = 0; c < 3; ++c)
        pixel[c] = covered ? static_cast<BYTE>(std::lround(sum[c] / covered)) : 0;
    pixel[3] = static_cast<BYTE>(covered * 255 / all);
}

Icon draw_stock_icon(int id)
{
    Icon icon;
    icon.colour = *make_dib(icon_side, -icon_side, 32, {});
    icon.mask = *make_device_bitmap(icon_side, icon_side, 1);
    std::vector<Layer> layers = layers_of(id);
    for (LONG y = 0; y < icon_side; ++y)
        for (LONG x = 0; x < icon_side; ++x)
            paint_pixel(&icon.colour.bits[static_cast<std::size_t>(y * icon.colour.stride + x * 4)], x, y, icon_side,
                        layers);
    // The mask marks what is fully transparent, for callers that draw with it alone.
    Pixels colour = icon.colour.pixels();
    Pixels mask = icon.mask.pixels();
    for (LONG y = 0; y < icon_side; ++y)
        for (LONG x = 0; x < icon_side; ++x)
            write_pixel(mask, x, y, icon.colour.bits[static_cast<std::size_t>(y * colour.stride + x * 4 + 3)] == 0
                                        ? RGB(255, 255, 255)
                                        : RGB(0, 0, 0));
    icon.alpha = true;
    icon.hotspot = {icon_side / 2, icon_side / 2};
    return icon;
}

constexpr int first_stock_icon = application_icon;
constexpr int stock_icon_count = information_icon - application_icon + 1;

} // namespace

HICON stock_icon(int id)
{
    static std::once_flag made;
    static std::array<HICON, stock_icon_count> icons{};
    if (id < first_stock_icon || id >= first_stock_icon + stock_icon_count)
        return nullptr;
    std::call_once(made, [] {
        for (int i = 0; i < stock_icon_count; ++i)
            icons[static_cast<std::size_t>(i)] =
                static_cast<HICON>(insert_object(draw_stock_icon(first_stock_icon + i), true));
    });
    return icons[static_cast<std::size_t>(id - first_stock_icon)];
}

} // namespace gdi
