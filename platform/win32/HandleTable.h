// The process's handle table: every HANDLE a program holds names one object here.
#pragma once

#include "base/Result.h"

#include <windef.h>

#include <memory>

namespace win32 {

template <typename T>
using Result = platform::Result<T, DWORD>;

// What a handle can stand for. An object answers the calls it supports; the others fail the
// way Windows fails them on a handle of the wrong kind.
class HandleObject {
public:
    virtual ~HandleObject() = default;
    virtual Result<DWORD> write(const void *data, DWORD length);
    virtual Result<DWORD> read(void *data, DWORD length);
};

HANDLE insert_handle(std::shared_ptr<HandleObject> object);
std::shared_ptr<HandleObject> find_handle(HANDLE handle);
// Drops the table's reference; the object goes when the last call using it returns.
bool remove_handle(HANDLE handle);

} // namespace win32
