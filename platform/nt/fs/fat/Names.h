#pragma once

#include "nt/fs/fat/Layout.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace nt::fs::fat {

using ShortName = std::array<char, short_name_length>; // blank-padded base and extension, as on disk

// The checksum each long-name entry carries of the short name it belongs to.
u8 long_name_checksum(const ShortName &name);

// "NAME.EXT" of an entry's short name, uppercase as stored.
std::u16string short_name_text(const ShortName &name);

// A label entry's name: all eleven characters, no dot, trailing blanks gone.
std::u16string label_text(const ShortName &name);

// The short name as Windows shows it when no long name goes with it: the case bits applied.
std::u16string displayed_short_name(const ShortName &name, u8 case_flags);

// A short name and what it keeps of the name it stands for.
struct ShortForm {
    ShortName name;  // upper case, as the entry holds it
    bool whole;      // the entry and its case bits give the name back: no long name goes with it
    u8 case_flags;   // those case bits, when whole
};

// The short name of a name that is an 8.3 name once upper-cased: characters a short name allows,
// nothing dropped or replaced. A name with both cases within its base or its extension needs its
// long name beside the short entry; any other is held by the short entry and its case bits.
std::optional<ShortForm> fitting_short_name(std::u16string_view name);

// The first alias Windows would try for a long name, with the numeric tail made of the number.
ShortName alias_for(std::u16string_view long_name, unsigned number);

// A component a FAT directory can hold as a long name.
bool valid_long_name(std::u16string_view name);

// Windows' wildcard match without case: * and ?, and the DOS forms < > " of them.
bool wildcard_match(std::u16string_view pattern, std::u16string_view name);

} // namespace nt::fs::fat
