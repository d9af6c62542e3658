// What a shell offers for a drive from the [autorun] section of its autorun.inf: `open=` is what
// AutoPlay and a double-click run, each `shell\VERB\command=` a verb of the drive's menu labelled
// by `shell\VERB=`, and `shell=VERB` makes that verb the default in open's place, described by
// `action=`. Keys match without case and blanks around keys and values do not count.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tools {

struct AutorunEntry {
    std::string verb;    // "open" for the open= line
    std::string label;   // the menu text; the verb itself when the file gives none
    std::string command; // as written: "Korvana.exe /loadremovable dyndtc.qvd"
    bool is_default = false;
};

struct AutorunOffer {
    std::vector<AutorunEntry> entries; // the default first, then the others in file order
    std::string action;                // the default's AutoPlay description, when given
};

AutorunOffer read_autorun(std::string_view inf_text);

// One line an entry, "VERB<TAB>LABEL<TAB>COMMAND", the default marked with " (default)" after its
// verb, and the AutoPlay description on a line of its own first when there is one.
std::string describe_autorun(const AutorunOffer &offer);

} // namespace tools
