/*
 * Finds a drive's name by a route chosen from its type: removable drives go through the USB device
 * locator, fixed ones through the product id in the storage descriptor, and other types get no
 * name. The volume serial is read independently, so either can be missing.
 */
#include "engine/DriveNameAndSerial.h"

#include "engine/DriverClient.h"
#include "engine/UsbDeviceLocator.h"

#include <windows.h>

#include <cstring>

// As large as the descriptor the storage drivers return with their strings behind it.
static const DWORD DescriptorBufferBytes = 551;
static const DWORD UsbNameBytes = 1024;

CString DescriptorProductId(const BYTE *descriptor, DWORD size)
{
    if (size < sizeof(STORAGE_DEVICE_DESCRIPTOR))
        return CString();
    // Copied into a structure of its own because the byte buffer promises no alignment.
    STORAGE_DEVICE_DESCRIPTOR header;
    std::memcpy(&header, descriptor, sizeof header);
    DWORD offset = header.ProductIdOffset;
    if (offset == 0 || offset >= size)
        return CString();
    const char *text = reinterpret_cast<const char *>(descriptor + offset);
    // The length is bounded by the bytes returned, so a text without its NUL ends at the end of
    // the descriptor.
    return CString(text, static_cast<int>(strnlen(text, size - offset)));
}

CString UsbDriveName(LPCSTR driveRoot)
{
    char name[UsbNameBytes] = "";
    FindUsbDeviceName(driveRoot, name);
    return name;
}

BOOL ReadDriveProductId(LPCSTR driveRoot, CString &productId, STORAGE_BUS_TYPE *bus)
{
    BYTE descriptor[DescriptorBufferBytes] = {};
    DWORD size = sizeof descriptor;
    productId.Empty();
    if (!QueryStorageDescriptor(driveRoot, descriptor, &size) || size < sizeof(STORAGE_DEVICE_DESCRIPTOR))
        return FALSE;
    STORAGE_DEVICE_DESCRIPTOR header;
    std::memcpy(&header, descriptor, sizeof header);
    *bus = header.BusType;
    productId = DescriptorProductId(descriptor, size);
    // An empty product id still counts as success, because the bus type was read.
    return TRUE;
}

BOOL GetDriveNameAndSerial(LPCSTR driveRoot, CString &name, DWORD &serial)
{
    name.Empty();
    serial = 0;
    UINT type = GetDriveTypeA(driveRoot);
    STORAGE_BUS_TYPE bus = BusTypeUnknown;
    if (type == DRIVE_REMOVABLE)
        name = UsbDriveName(driveRoot);
    else if (type == DRIVE_FIXED)
        ReadDriveProductId(driveRoot, name, &bus);
    BOOL serialRead = GetVolumeInformationA(driveRoot, NULL, 0, &serial, NULL, NULL, NULL, 0);
    return !name.IsEmpty() || serialRead;
}
