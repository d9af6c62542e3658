// Taking an unwanted drive's device out of the machine through the configuration manager.
#include "engine/RegisteredDrives.h"

#include <cfgmgr32.h>
#include <setupapi.h>
#include <storguids.h>
#include <winioctl.h>

#include <cstdlib>
#include <cstring>
#include <vector>

static const int EjectTries = 5;
static const DWORD EjectRetryPause = 1000;
static const DWORD MaxInterfaceDetail = 1024;
static const DWORD VetoNameLength = MAX_PATH;

// This number links a drive letter to its device: the volume opened by letter and the device
// interface of the same disk report the same one.
static BOOL QueryDeviceNumber(HANDLE device, DWORD *number)
{
    STORAGE_DEVICE_NUMBER answer;
    DWORD returned = 0;
    if (!DeviceIoControl(device, IOCTL_STORAGE_GET_DEVICE_NUMBER, NULL, 0, &answer, sizeof answer, &returned, NULL))
        return FALSE;
    *number = answer.DeviceNumber;
    return TRUE;
}

static const GUID *InterfaceClassOfDrive(UINT driveType, LPCSTR dosDeviceName)
{
    switch (driveType) {
    case DRIVE_REMOVABLE:
        // Windows reports floppies and USB sticks alike as removable, so the kernel name decides:
        // "\Device\Floppy0" contains "\Floppy" and selects the floppy class.
        return strstr(dosDeviceName, "\\Floppy") != NULL ? &GUID_DEVINTERFACE_FLOPPY : &GUID_DEVINTERFACE_DISK;
    case DRIVE_FIXED:
        return &GUID_DEVINTERFACE_DISK;
    case DRIVE_CDROM:
        return &GUID_DEVINTERFACE_CDROM;
    default:
        // Network, RAM and unknown drives have no class to search, which ends the ejection before
        // any request.
        return NULL;
    }
}

// The device instance of one interface when its device carries the number sought, else 0.
static DEVINST InstanceWithNumber(HDEVINFO set, SP_DEVICE_INTERFACE_DATA *face, DWORD deviceNumber)
{
    DWORD needed = 0;
    // This call is expected to fail; it only asks how many bytes the variable-length detail needs.
    SetupDiGetDeviceInterfaceDetailA(set, face, NULL, 0, &needed, NULL);
    if (needed == 0 || needed > MaxInterfaceDetail)
        return 0;
    std::vector<BYTE> buffer(needed);
    SP_DEVICE_INTERFACE_DETAIL_DATA_A *detail = (SP_DEVICE_INTERFACE_DETAIL_DATA_A *)buffer.data();
    // The size field takes the size of the fixed structure, not of the buffer; setupapi refuses
    // the second call otherwise.
    detail->cbSize = sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_A);
    SP_DEVINFO_DATA info;
    memset(&info, 0, sizeof info);
    info.cbSize = sizeof info;
    if (!SetupDiGetDeviceInterfaceDetailA(set, face, detail, needed, NULL, &info))
        return 0;
    // Access 0 is enough to ask for the device number and needs no read or write rights on the
    // device.
    HANDLE device = CreateFileA(detail->DevicePath, 0, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL, OPEN_EXISTING, 0,
                                NULL);
    if (device == INVALID_HANDLE_VALUE)
        return 0;
    DWORD number = 0;
    BOOL known = QueryDeviceNumber(device, &number);
    CloseHandle(device);
    return known && number == deviceNumber ? info.DevInst : 0;
}

// Device numbers are unique only within one kind of device: a disk and a CD drive can both be
// number 0. The search therefore stays within the interface class that fits the drive. The result
// is 0 when no present device matches.
DEVINST FindDeviceInstance(DWORD deviceNumber, UINT driveType, LPCSTR dosDeviceName)
{
    const GUID *interfaceClass = InterfaceClassOfDrive(driveType, dosDeviceName);
    if (interfaceClass == NULL)
        return 0;
    HDEVINFO set = SetupDiGetClassDevsA(interfaceClass, NULL, NULL, DIGCF_PRESENT | DIGCF_DEVICEINTERFACE);
    if (set == INVALID_HANDLE_VALUE)
        return 0;
    DEVINST found = 0;
    SP_DEVICE_INTERFACE_DATA face;
    memset(&face, 0, sizeof face);
    face.cbSize = sizeof face;
    for (DWORD index = 0; found == 0 && SetupDiEnumDeviceInterfaces(set, NULL, interfaceClass, index, &face); index++)
        found = InstanceWithNumber(set, &face, deviceNumber);
    SetupDiDestroyDeviceInfoList(set);
    return found;
}

static BOOL DeviceNumberOfLetter(char letter, DWORD *number)
{
    // Index 4 is the question mark, so letter E gives "\\.\E:".
    char volume[] = "\\\\.\\?:";
    volume[4] = letter;
    HANDLE device = CreateFileA(volume, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL,
                                OPEN_EXISTING, 0, NULL);
    if (device == INVALID_HANDLE_VALUE)
        return FALSE;
    BOOL known = QueryDeviceNumber(device, number);
    // The volume handle has to be closed before a removal is requested, since an open handle can
    // itself cause a veto.
    CloseHandle(device);
    return known;
}

// One request to take the device out; TRUE when nothing vetoed it.
static BOOL RequestRemoval(DEVINST instance, DEVINST parent, BOOL parentRemovable)
{
    PNP_VETO_TYPE veto = PNP_VetoTypeUnknown;
    WCHAR vetoName[VetoNameLength] = {0};
    // A removable parent, such as the USB device above its disk, is ejected as a whole; otherwise
    // only the disk's own subtree is removed. Passing the veto buffers also keeps Windows from
    // showing its own message about a refusal.
    CONFIGRET result = parentRemovable ? CM_Request_Device_EjectW(parent, &veto, vetoName, VetoNameLength, 0)
                                       : CM_Query_And_Remove_SubTreeW(instance, &veto, vetoName, VetoNameLength, 0);
    // The veto type was preset to unknown, so a value other than that means that something
    // objected, even beside a success code.
    return result == CR_SUCCESS && veto == PNP_VetoTypeUnknown;
}

// Takes a root with a capital letter and gives up silently at each step that fails, so the caller
// learns nothing about the outcome.
void EjectDrive(const CString &driveRoot)
{
    if (driveRoot.IsEmpty() || driveRoot[0] < 'A' || driveRoot[0] > 'Z')
        return;
    char letter = driveRoot[0];
    DWORD deviceNumber = 0;
    if (!DeviceNumberOfLetter(letter, &deviceNumber))
        return;
    UINT driveType = GetDriveTypeA(driveRoot);
    char letterColon[] = "?:";
    letterColon[0] = letter;
    char dosDeviceName[MAX_PATH] = {0};
    QueryDosDeviceA(letterColon, dosDeviceName, MAX_PATH);
    DEVINST instance = FindDeviceInstance(deviceNumber, driveType, dosDeviceName);
    if (instance == 0)
        return;
    DEVINST parent = 0;
    ULONG status = 0, problem = 0;
    CM_Get_Parent(&parent, instance, 0);
    // If the parent or its status cannot be read, status stays 0 and the drive is treated as
    // having no removable parent.
    CM_Get_DevNode_Status(&status, &problem, parent, 0);
    BOOL parentRemovable = (status & DN_REMOVABLE) != 0;
    // A veto is often brief, as when a program still has a file open. Five tries have four pauses
    // of one second between them, and none follows the last try.
    for (int attempt = 0; attempt < EjectTries; attempt++) {
        if (RequestRemoval(instance, parent, parentRemovable))
            return;
        if (attempt + 1 < EjectTries)
            Sleep(EjectRetryPause);
    }
}
