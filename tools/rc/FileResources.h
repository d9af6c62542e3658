// The resources whose bytes come from a file beside the script: BITMAP (the .bmp without its
// file header), ICON (each image an RT_ICON, the directory an RT_GROUP_ICON) and user-defined
// types such as AVI, embedded as they are.
#pragma once

#include "rc/CompiledResource.h"
#include "rc/StatementReader.h"

#include <filesystem>
#include <vector>

namespace rc {

// Finds a script's files: in the script's own folder, then along the include path. Every file
// found is remembered for the build's dependencies.
class FileFinder {
public:
    FileFinder(std::filesystem::path script_folder, std::vector<std::filesystem::path> include_dirs)
        : folders_{std::move(script_folder)}
    {
        folders_.insert(folders_.end(), include_dirs.begin(), include_dirs.end());
    }

    Parsed<std::string> read(const std::string &name, const SourcePlace &place);
    const std::vector<std::filesystem::path> &files_read() const { return files_read_; }

private:
    std::vector<std::filesystem::path> folders_;
    std::vector<std::filesystem::path> files_read_;
};

Parsed<std::string> bitmap_bytes(std::string file, const SourcePlace &place);

// The RT_ICON resources of an .ico file and its RT_GROUP_ICON; the images take ids from
// `next_icon_id` on, which counts across the module.
Parsed<std::vector<CompiledResource>> icon_resources(const std::string &file, const CompiledResource &group,
                                                     unsigned &next_icon_id);

} // namespace rc
