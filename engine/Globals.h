// Process-wide variables shared by the UI thread and the volume-creation worker.
#pragma once

#include <atomic>

// While 1, the engine shows no message boxes: the caller reports the outcome itself.
extern std::atomic<int> DriverQuietFlag;
