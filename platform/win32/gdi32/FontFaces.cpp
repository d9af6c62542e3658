#include "win32/gdi32/FontFaces.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <utility>

namespace gdi {
namespace {

constexpr int pixels_per_inch = 96;
constexpr int points_per_inch = 72;

// Liberation's faces share Arial's, Times New Roman's and Courier New's widths; DejaVu Sans
// is Bitstream Vera grown, drawn to Verdana's proportions, and the nearest we have to Tahoma.
// MS Shell Dlg is the alias Windows resolves to MS Sans Serif, whose widths Arial's follow.
// IPA Gothic is a Japanese sans-serif face, as MS UI Gothic is, with the kana and kanji.
constexpr std::array<std::pair<std::string_view, std::string_view>, 11> faces{{
    {"ms ui gothic", "IPAGothic"},
    {"ms sans serif", "Liberation Sans"},
    {"ms shell dlg", "Liberation Sans"},
    {"ms shell dlg 2", "DejaVu Sans"},
    {"tahoma", "DejaVu Sans"},
    {"verdana", "DejaVu Sans"},
    {"arial", "Liberation Sans"},
    {"system", "Liberation Sans"},
    {"", "Liberation Sans"},
    {"times new roman", "Liberation Serif"},
    {"courier new", "Liberation Mono"},
}};

std::string lower(std::string_view text)
{
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
    return out;
}

} // namespace

std::string installed_face(std::string_view windows_face)
{
    std::string key = lower(windows_face);
    for (const auto &[windows, installed] : faces)
        if (key == windows)
            return std::string(installed);
    return std::string(windows_face);
}

LONG height_of_points(int points)
{
    // Rounded to nearest, as MulDiv rounds.
    return -((points * pixels_per_inch + points_per_inch / 2) / points_per_inch);
}

} // namespace gdi
