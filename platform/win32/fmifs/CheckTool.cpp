#include "win32/fmifs/CheckTool.h"

#include "win32/fmifs/FormatTool.h"

#include <vector>

namespace win32::fmifs {
namespace {

// fsck.fat answers 0 for a clean volume and 1 for one it found errors on, fixed or not; 2 and
// above mean it could not check at all. ntfsfix answers 0 when the volume is (now) sound.
constexpr int clean_status = 0;
constexpr int errors_found_status = 1;

std::vector<std::string> repair_command(FileSystemKind file_system, const std::string &image_path)
{
    if (file_system == FileSystemKind::ntfs)
        // -d: the dirty flag is cleared, not set for a later check; this is that check.
        return {"ntfsfix", "-d", image_path};
    return {"fsck.fat", "-a", "-w", image_path};
}

std::vector<std::string> verify_command(FileSystemKind file_system, const std::string &image_path)
{
    if (file_system == FileSystemKind::ntfs)
        return {"ntfsfix", "-n", image_path};
    return {"fsck.fat", "-n", image_path};
}

} // namespace

FormatStep repair_image(FileSystemKind file_system, const std::string &image_path)
{
    auto status = run_tool_for_status(repair_command(file_system, image_path));
    if (!status)
        return platform::fail(status.error());
    // What was left unrepaired the verify pass finds.
    return std::monostate{};
}

FormatResult<bool> image_is_clean(FileSystemKind file_system, const std::string &image_path)
{
    auto status = run_tool_for_status(verify_command(file_system, image_path));
    if (!status)
        return platform::fail(status.error());
    if (status.value() != clean_status && status.value() != errors_found_status)
        return platform::fail(FormatError::tool_failed);
    return status.value() == clean_status;
}

} // namespace win32::fmifs
