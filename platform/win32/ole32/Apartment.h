// The COM state of the calling thread: a thread may create objects only between CoInitialize
// and its last CoUninitialize.
#pragma once

namespace win32::com {

bool thread_is_initialized();

} // namespace win32::com
