// The one table from the Windows faces the programs and their dialog templates name to the
// installed fonts whose metrics come closest.
#pragma once

#include <windef.h>

#include <string>
#include <string_view>

namespace gdi {

// A face the table does not know is handed on as named, for the font system to match.
std::string installed_face(std::string_view windows_face);
// The character height (negative, as LOGFONTA has it) of a point size at 96 pixels an inch.
LONG height_of_points(int points);

} // namespace gdi
