/*
 * Turns a kernel status into text by a search through a fixed table, with the number itself as the
 * fallback.
 */
#include "machine/StatusWords.h"

#include <ntstatus.h>

#include <cstdio>

namespace tools {
namespace {

struct StatusWords {
    NTSTATUS status;
    const char *words;
};

// Searched from the top by words_of, so the first row with a status decides. Two statuses may
// share their words, as the sharing violation and the busy device do.
constexpr StatusWords known[] = {
    {STATUS_OBJECT_NAME_NOT_FOUND, "no such file"},
    {STATUS_OBJECT_PATH_NOT_FOUND, "no such folder"},
    {STATUS_NO_SUCH_FILE, "no such file"},
    {STATUS_ACCESS_DENIED, "access denied"},
    {STATUS_SHARING_VIOLATION, "in use by another program"},
    {STATUS_DEVICE_BUSY, "in use by another program"},
    {STATUS_OBJECT_NAME_COLLISION, "already plugged in"},
    {STATUS_NO_SUCH_DEVICE, "no such device"},
    {STATUS_NO_MEDIA_IN_DEVICE, "no medium in the drive"},
    {STATUS_UNRECOGNIZED_VOLUME, "no file system the machine knows"},
    {STATUS_INSUFFICIENT_RESOURCES, "out of resources"},
    {STATUS_DISK_FULL, "the disk is full"},
    {STATUS_MEDIA_WRITE_PROTECTED, "write-protected"},
    {STATUS_INVALID_PARAMETER, "not accepted"},
};

} // namespace

std::string words_of(NTSTATUS status)
{
    for (const StatusWords &entry : known)
        if (entry.status == status)
            return entry.words;
    // The longest text is 16 characters, 8 hex digits and the terminator, 25 bytes in all, so it
    // fits.
    char number[32];
    std::snprintf(number, sizeof number, "kernel status 0x%08X", static_cast<unsigned>(status));
    return number;
}

} // namespace tools
