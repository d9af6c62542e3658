// What a drive is called and how it is known: the device's own name and the volume serial,
// for the registered-drive list, the saved-volume store and the creation worker.
#pragma once

#include <afx.h>
#include <ntddstor.h>

// The product-id text of a storage device descriptor as the driver returned it; empty when the
// descriptor names none or points past what was returned.
CString DescriptorProductId(const BYTE *descriptor, DWORD size);

// The friendly name of the USB device behind a removable drive; empty when none is found.
CString UsbDriveName(LPCSTR driveRoot);
// The product id of the drive's storage device and the bus it hangs on; FALSE when the
// descriptor cannot be read.
BOOL ReadDriveProductId(LPCSTR driveRoot, CString &productId, STORAGE_BUS_TYPE *bus);

// Name and serial start empty and 0; TRUE when either was found.
BOOL GetDriveNameAndSerial(LPCSTR driveRoot, CString &name, DWORD &serial);
