// What the user is told when a mount of the main window's passes fails.
#pragma once

#include "engine/DriverClient.h"

// The string id for a driver result of a failed mount.
UINT MountFailureText(int result);
void ShowMountFailure(CDriverClient &client);
