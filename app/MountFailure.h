// What the user is told when a mount of the main window's passes fails.
#pragma once

#include "engine/DriverClient.h"

void ShowMountFailure(CDriverClient &client);
