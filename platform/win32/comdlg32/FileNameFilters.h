// The file dialogs' filters: "Text files\0*.txt;*.log\0All files\0*.*\0\0" read into pairs, and
// names matched against a pattern list the way the dialogs match them, without case.
#pragma once

#include <windef.h>

#include <string>
#include <string_view>
#include <vector>

namespace win32::comdlg {

struct FileFilter {
    std::string description;
    std::vector<std::string> patterns; // "*.txt", "*.log"
};

std::vector<FileFilter> filters_of(LPCSTR filter_texts);
std::vector<std::string> patterns_of(std::string_view list);
bool matches_any(std::string_view name, const std::vector<std::string> &patterns);
bool has_wildcard(std::string_view name);

} // namespace win32::comdlg
