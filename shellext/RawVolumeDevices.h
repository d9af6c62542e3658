// The two devices behind RAW_VOLUME_OPS; OpenRawVolume picks one by the platform.
#pragma once

#include <windef.h>

// Opens "\\.\X:" and selects the NT operations; TRUE when the device's sector size is known too.
BOOL OpenNtVolumeDevice(LPCSTR DriveRoot);

// Opens the VWIN32 device and selects the 9x operations for the FAT type of FatState.
BOOL OpenVwin32Device();
