// The smallest driver image: its entry point is all the service manager needs to find.
#include <ntddk.h>

extern "C" NTSTATUS DriverEntry(PDRIVER_OBJECT, PUNICODE_STRING)
{
    return STATUS_SUCCESS;
}
