#include "win32/HandleTable.h"

#include <windows.h>

using namespace win32;

namespace {

template <typename Transfer>
BOOL transfer(HANDLE handle, LPDWORD done, Transfer &&run)
{
    if (done)
        *done = 0;
    auto object = find_handle(handle);
    if (!object) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    auto result = run(*object);
    if (!result) {
        SetLastError(result.error());
        return FALSE;
    }
    if (done)
        *done = result.value();
    return TRUE;
}

HANDLE handle_of(HFILE file)
{
    return reinterpret_cast<HANDLE>(static_cast<INT_PTR>(file));
}

} // namespace

BOOL WINAPI WriteFile(HANDLE hFile, LPCVOID lpBuffer, DWORD nNumberOfBytesToWrite, LPDWORD lpNumberOfBytesWritten,
                      LPVOID)
{
    return transfer(hFile, lpNumberOfBytesWritten,
                    [&](HandleObject &object) { return object.write(lpBuffer, nNumberOfBytesToWrite); });
}

BOOL WINAPI ReadFile(HANDLE hFile, LPVOID lpBuffer, DWORD nNumberOfBytesToRead, LPDWORD lpNumberOfBytesRead,
                     LPVOID)
{
    return transfer(hFile, lpNumberOfBytesRead,
                    [&](HandleObject &object) { return object.read(lpBuffer, nNumberOfBytesToRead); });
}

UINT WINAPI _lwrite(HFILE hFile, LPCSTR lpBuffer, UINT uBytes)
{
    DWORD written = 0;
    if (!WriteFile(handle_of(hFile), lpBuffer, uBytes, &written, nullptr))
        return static_cast<UINT>(HFILE_ERROR);
    return written;
}

UINT WINAPI _lread(HFILE hFile, LPVOID lpBuffer, UINT uBytes)
{
    DWORD read = 0;
    if (!ReadFile(handle_of(hFile), lpBuffer, uBytes, &read, nullptr))
        return static_cast<UINT>(HFILE_ERROR);
    return read;
}

BOOL WINAPI CloseHandle(HANDLE hObject)
{
    if (!remove_handle(hObject)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return TRUE;
}
