// How long a 1 MiB write-through write takes on this machine, measured once and kept in the
// settings; the wipe methods' time estimates scale with it.
#pragma once

#include <windows.h>

// Reads the stored time, or measures it with a probe file of its own in the system folder and
// stores it. The probe is removed whatever happens.
void MeasureWriteSpeed();

// Milliseconds per MiB; 0 until measured.
ULONGLONG GetWriteTimeMs();
