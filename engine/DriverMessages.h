// The driver client's message boxes and the string-table entries it shows or uses. Nothing is
// shown while DriverQuietFlag is set: the caller reports the outcome itself.
#pragma once

#include <afxstr.h>
#include <windows.h>

enum DriverClientStringId {
    IDS_DC_PROGRAM_FILE = 144,        // "Korvana.exe"
    IDS_DC_CIPHER_TWOFISH = 145,      // "Two fish"
    IDS_DC_LOAD_FAILED = 146,         // "Failed to load the driver."
    IDS_DC_ACCESS_FAILED = 147,       // "Failed to access the driver."
    IDS_DC_DRIVER_MISSING = 148,      // "Could not find the driver. ..."
    IDS_DC_SERVICE_DENIED = 149,      // "Access denied on service operation. ..."
    IDS_DC_SERVICE_MANAGER = 150,     // "Failed to open Service Manager."
    IDS_DC_DRIVE_REMOVABLE = 156,     // "Removable"
    IDS_DC_DRIVE_FIXED = 157,         // "Fixed"
    IDS_DC_DRIVE_CDROM = 158,         // "CDROM"
    IDS_DC_FORCE_UNMOUNT = 160,       // "Files or folders are being used ... force unmount? "
    IDS_DC_DRIVER_FILE = 165,         // "Korvdrv.sys"
    IDS_DC_ALREADY_MOUNTED = 171,     // "The device is already mounted."
    IDS_DC_MOUNT_FAILED = 172,        // "Failed to mount the volume."
    IDS_DC_CIPHER_AES = 182,          // "Rijndael (AES)"
    IDS_DC_MOUNTED_LABEL = 240,       // "KV-Mounted"
    IDS_DC_CIPHER_BLOWFISH = 304,     // "Blowfish"
};

CString LoadEngineString(UINT id);
int ShowDriverMessage(UINT id, UINT type = MB_OK);
int ShowDriverText(LPCSTR text, UINT type = MB_OK);
