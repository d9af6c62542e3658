// Zeroing that the compiler may not drop, for key material and passwords.
#pragma once

#include <cstddef>

void WipeMemory(void *Buffer, size_t Length);
