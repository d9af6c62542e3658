/*
 * Finds out how long the machine needs to write 1 MiB. MeasureWriteSpeed takes the time from the
 * settings or else times a probe file, and leaves it in write_time_ms. GetWriteTimeMs only returns
 * that variable, so the measurement has to run first.
 */
#include "WriteSpeed.h"

#include "DeleteSettings.h"
#include "WipeMethod.h"

namespace {

const char delete_time_key[] = "Delete Time";
const char delete_time_value[] = "Time";
const char probe_name[] = "Qdntest123";
const ULONGLONG probe_bytes = 1048576;

ULONGLONG write_time_ms = 0;

BOOL WriteZerosToNewFile(CWipeWriter &writer, const CString &path)
{
    HANDLE file = CreateFileA(path, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL | FILE_FLAG_WRITE_THROUGH, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return FALSE;
    const BYTE zero = 0x00;
    BOOL written = writer.WritePattern(&zero, 1, file, probe_bytes, nullptr);
    CloseHandle(file);
    return written;
}

} // namespace

ULONGLONG GetWriteTimeMs()
{
    return write_time_ms;
}

void MeasureWriteSpeed()
{
    DWORD stored = g_DeleteSettings.GetDword(delete_time_key, delete_time_value, 0);
    // A stored 0 counts as not measured, so a probe too quick for the clock is repeated on the
    // next call.
    if (stored != 0) {
        write_time_ms = stored;
        return;
    }
    char system[MAX_PATH] = {};
    if (GetSystemDirectoryA(system, MAX_PATH) == 0)
        return;
    CString probe = CString(system) + "\\" + probe_name;
    CWipeWriter writer;
    // The first write only makes the file's clusters; the second, over them, is the one timed.
    BOOL measured = WriteZerosToNewFile(writer, probe);
    DWORD started = GetTickCount();
    measured = measured && WriteZerosToNewFile(writer, probe);
    // Unsigned subtraction stays right even if the tick count wraps between the readings.
    DWORD elapsed = GetTickCount() - started;
    DeleteFileA(probe);
    if (!measured)
        return;
    write_time_ms = elapsed;
    g_DeleteSettings.SetDword(delete_time_key, delete_time_value, elapsed);
}
