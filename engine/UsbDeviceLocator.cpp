// The walk of the device tree that finds the removable device behind a drive and its name. The
// configuration manager is bound at run time so that the program starts where it is missing.
#include "engine/UsbDeviceLocator.h"

#include <cstring>

static const int DeviceNameLength = 1024;
static const int WalkNameLength = 512;

// Inner codes of the walk; callers see every one but the first as "no match".
static const int WalkOk = 0;
static const int WalkNotBound = 3;
static const int WalkNothingMatched = 4;
static const int WalkNotRemovable = 5;
static const int WalkHasProblem = 6;
static const int WalkStatusFailed = 8;
static const int WalkIdSizeFailed = 9;
static const int WalkIdFailed = 10;
static const int WalkChildFailed = 11;
static const int WalkSiblingFailed = 12;
static const int WalkRootFailed = 13;

// The last name the walk has seen, kept from one walk to the next, and the name of the last match.
static char LastDeviceName[DeviceNameLength];
// Both buffers are shared by the whole process, so two lookups must not run at the same time.
static char ResultDeviceName[DeviceNameLength];

// Cuts the name at 1023 characters and always terminates it; the target must hold DeviceNameLength
// bytes.
static void CopyName(char *target, const char *name)
{
    size_t length = strnlen(name, DeviceNameLength - 1);
    memcpy(target, name, length);
    target[length] = '\0';
}

// Leaves m_state at 0 when the library is at hand, 1 when the Windows version is below 5, and 2
// when the library cannot be loaded, with the system's error in m_lastError. A missing export does
// not change m_state; Locate finds that out itself.
UsbDeviceLocator::UsbDeviceLocator(BOOL listAll, BOOL verbose)
    : m_state(0), m_lastError(0), m_listAll(listAll), m_verbose(verbose), m_library(NULL), m_loadedHere(FALSE),
      m_locateDevNode(NULL), m_getChild(NULL), m_getSibling(NULL), m_getDevNodeStatus(NULL), m_getDeviceIdSize(NULL),
      m_getDeviceId(NULL), m_requestDeviceEject(NULL)
{
    if (!IsWindowsMajorVersion(5, TRUE)) {
        m_state = 1;
        return;
    }
    // A module that is already loaded is used without taking a reference, so m_loadedHere lets the
    // destructor free only a load made here.
    m_library = GetModuleHandleA("setupapi.dll");
    if (m_library == NULL) {
        m_library = LoadLibraryA("setupapi.dll");
        m_loadedHere = m_library != NULL;
    }
    if (m_library == NULL) {
        m_state = 2;
        m_lastError = GetLastError();
        return;
    }
    BindFunctions();
}

UsbDeviceLocator::~UsbDeviceLocator()
{
    if (m_loadedHere)
        FreeLibrary(m_library);
}

// A missing export leaves the pointer NULL, which AllBound checks before the first call through
// any of them.
template <typename Function> static void Bind(HMODULE library, LPCSTR name, Function *function)
{
    // Through the generic function type: the export's own type is the library's contract.
    *function = reinterpret_cast<Function>(reinterpret_cast<void (*)()>(GetProcAddress(library, name)));
}

void UsbDeviceLocator::BindFunctions()
{
    Bind(m_library, "CM_Locate_DevNodeA", &m_locateDevNode);
    Bind(m_library, "CM_Get_Child", &m_getChild);
    Bind(m_library, "CM_Get_Sibling", &m_getSibling);
    Bind(m_library, "CM_Get_DevNode_Status", &m_getDevNodeStatus);
    Bind(m_library, "CM_Get_Device_ID_Size", &m_getDeviceIdSize);
    Bind(m_library, "CM_Get_Device_IDA", &m_getDeviceId);
    Bind(m_library, "CM_Request_Device_EjectA", &m_requestDeviceEject);
}

BOOL UsbDeviceLocator::AllBound() const
{
    return m_locateDevNode != NULL && m_getChild != NULL && m_getSibling != NULL && m_getDevNodeStatus != NULL &&
           m_getDeviceIdSize != NULL && m_getDeviceId != NULL && m_requestDeviceEject != NULL;
}

// Walks the whole tree from its root and counts the devices whose instance ID fits the pattern. A
// null or empty pattern matches nothing and still ends in WalkOk. The error is written only when a
// configuration manager call fails, so the caller sets it beforehand.
int UsbDeviceLocator::Locate(LPCSTR pattern, DWORD *error, int *matchCount)
{
    *matchCount = 0;
    if (!AllBound())
        return WalkNotBound;
    DEVINST root = 0;
    CONFIGRET result = m_locateDevNode(&root, NULL, CM_LOCATE_DEVNODE_NORMAL);
    if (result != CR_SUCCESS) {
        *error = result;
        return WalkRootFailed;
    }
    int code = WalkDevices(NULL, matchCount, pattern, root, error);
    if (code == WalkOk && pattern != NULL && pattern[0] != '\0' && *matchCount == 0)
        return WalkNothingMatched;
    return code;
}

// Decides whether a matched device counts as removable. If it lacks DN_REMOVABLE itself, the
// search climbs the chain to the nearest ancestor that has it, and that ancestor's problem code is
// the one tested. With the flag first found on the grandparent, the device's and the parent's
// problem codes play no part.
int UsbDeviceLocator::MatchDevice(const DeviceAncestor *chain, int *matchCount, DEVINST device, ULONG status,
                                  ULONG problem, const char *name)
{
    // At major version 6 the matched device's own name is taken, even an empty one. At other
    // versions LastDeviceName still holds the name of a device visited earlier.
    if (IsWindowsMajorVersion(6, FALSE))
        CopyName(LastDeviceName, name);
    (*matchCount)++;
    ULONG targetStatus = status, targetProblem = problem;
    const DeviceAncestor *ancestor = chain;
    while ((targetStatus & DN_REMOVABLE) == 0 && ancestor != NULL) {
        targetStatus = ancestor->Status;
        targetProblem = ancestor->Problem;
        ancestor = ancestor->Parent;
    }
    // This code, like the next, ends the whole walk, so later devices are not tried.
    if ((targetStatus & DN_REMOVABLE) == 0)
        return WalkNotRemovable;
    if (targetProblem != 0)
        return WalkHasProblem;
    // A match without a name leaves the name of an earlier match in place.
    if (LastDeviceName[0] != '\0')
        CopyName(ResultDeviceName, LastDeviceName);
    return WalkOk;
}

// Examines one device. Status and problem go straight into the caller's chain link, where the
// device's children later read them as those of an ancestor.
int UsbDeviceLocator::VisitDevice(const DeviceAncestor *chain, int *matchCount, LPCSTR pattern, DEVINST device,
                                  ULONG *status, ULONG *problem, DWORD *error)
{
    *status = 0;
    *problem = 0;
    CONFIGRET result = m_getDevNodeStatus(status, problem, device, 0);
    // A node reported as missing is no failure here; the visit goes on to its ID.
    if (result != CR_SUCCESS && result != CR_NO_SUCH_DEVNODE) {
        *error = result;
        return WalkStatusFailed;
    }
    ULONG length = 0;
    if ((result = m_getDeviceIdSize(&length, device, 0)) != CR_SUCCESS) {
        *error = result;
        return WalkIdSizeFailed;
    }
    // The size reported does not count the terminator, hence the extra byte.
    char *id = new char[length + 1];
    memset(id, 0, length + 1);
    result = m_getDeviceId(device, id, length + 1, 0);
    char name[WalkNameLength] = {0};
    if (result == CR_SUCCESS)
        GetDeviceFriendlyName(id, name, sizeof name);
    int code = WalkOk;
    if (result != CR_SUCCESS) {
        *error = result;
        code = WalkIdFailed;
    } else if (pattern != NULL && pattern[0] != '\0' && WildcardMatch(id, pattern)) {
        code = MatchDevice(chain, matchCount, device, *status, *problem, name);
    }
    delete[] id;
    // The name is remembered only after the match has been handled, so that a match still finds
    // the name of the device before it.
    if (code == WalkOk && name[0] != '\0')
        CopyName(LastDeviceName, name);
    return code;
}

// Goes depth first: recursion takes the children, the loop takes the siblings, so the stack grows
// with the depth of the tree and not with its width. Any code other than WalkOk unwinds all levels
// at once. A successful match does not stop the walk, so with several matches the last named one
// gives the result.
int UsbDeviceLocator::WalkDevices(const DeviceAncestor *chain, int *matchCount, LPCSTR pattern, DEVINST first,
                                  DWORD *error)
{
    DEVINST device = first;
    for (;;) {
        // The link lives on this stack frame and is valid only during the recursion below it.
        // Siblings share the same chain, and only the children are handed a link to this device.
        DeviceAncestor link = {chain, device, 0, 0};
        int code = VisitDevice(chain, matchCount, pattern, device, &link.Status, &link.Problem, error);
        if (code != WalkOk)
            return code;
        DEVINST child = 0;
        CONFIGRET result = m_getChild(&child, device, 0);
        if (result == CR_SUCCESS) {
            code = WalkDevices(&link, matchCount, pattern, child, error);
            if (code != WalkOk)
                return code;
        } else if (result != CR_NO_SUCH_DEVNODE) {
            *error = result;
            return WalkChildFailed;
        }
        DEVINST sibling = 0;
        result = m_getSibling(&sibling, device, 0);
        // Running out of siblings is the normal end of a level.
        if (result == CR_NO_SUCH_DEVNODE)
            return WalkOk;
        if (result != CR_SUCCESS) {
            *error = result;
            return WalkSiblingFailed;
        }
        device = sibling;
    }
}

// Uses only the first character of the drive, so "E:\" and "E" both look up "E:". The instance ID
// found there becomes the pattern of the walk, and a matched name is left in ResultDeviceName.
int LocateRemovableDevice(LPCSTR drive)
{
    char letterColon[3] = {drive[0], ':', '\0'};
    char instanceId[DeviceNameLength];
    if (!GetMountedDevicesInstanceId(letterColon, instanceId, sizeof instanceId))
        return USB_LOOKUP_NO_MOUNTED_DEVICE;
    UsbDeviceLocator locator(FALSE, FALSE);
    int code = USB_LOOKUP_FOUND;
    if (locator.m_state != 0) {
        code = USB_LOOKUP_NO_CONFIG_MANAGER;
    } else {
        DWORD error = 0;
        int matches = 0;
        if (locator.Locate(instanceId, &error, &matches) != WalkOk)
            code = USB_LOOKUP_NO_MATCH;
    }
    return code;
}

// The buffer is written only when a name was found, so the caller sets it beforehand and gives it
// room for 1024 bytes. Code and name are separate answers: a match without a name returns
// USB_LOOKUP_FOUND with the buffer untouched, and a walk that fails after a match still delivers
// the name.
int FindUsbDeviceName(LPCSTR drive, char *buffer)
{
    // Cleared so that a name from an earlier lookup cannot pass for this one's.
    ResultDeviceName[0] = '\0';
    int code = LocateRemovableDevice(drive);
    if (ResultDeviceName[0] != '\0')
        strcpy(buffer, ResultDeviceName);
    return code;
}
