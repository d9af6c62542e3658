#include "engine/Globals.h"

std::atomic<int> DriverQuietFlag{0};
