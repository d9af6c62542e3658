// Display texts of drives: paths without their kernel prefix, sizes, drive and partition types.
#include "engine/DriverClient.h"
#include "engine/DriverMessages.h"

#include <cstdio>

CString StripToDrivePath(LPCSTR path)
{
    CString text = path;
    int colon = text.Find(':');
    if (colon > 1)
        return text.Mid(colon - 1);
    return text;
}

// "%.2f" of the value, or its whole number when it has no fraction to show.
static CString FormatWithUnit(double value, ULONGLONG whole, LPCSTR unit)
{
    CString text;
    text.Format("%.2f %s", value, unit);
    // The test runs on the formatted text: 5242880 bytes give "5.00 MB" and then "5 MB", while
    // "1.50 MB" stays as it is.
    if (text.Find(".00", 1) > 0)
        text.Format("%d %s", static_cast<int>(whole), unit);
    return text;
}

CString FormatSizeText(ULONGLONG size)
{
    if (size == 0)
        return CString();
    ULONGLONG mebibytes = size / 1048576;
    // The units are powers of 1024, and the limit lets 1024 itself stay in the smaller one:
    // exactly 1 GiB reads "1024 MB", while 1536 MiB reads "1.50 GB".
    if (mebibytes < 1025)
        return FormatWithUnit(static_cast<double>(size) / 1048576.0, mebibytes, "MB");
    // Computed from whole mebibytes, so a rest below one mebibyte is dropped here.
    double gibibytes = static_cast<double>(mebibytes) / 1024.0;
    return FormatWithUnit(gibibytes, mebibytes / 1024, "GB");
}

CString GetDriveTypeName(LPCSTR driveRoot)
{
    switch (GetDriveTypeA(driveRoot)) {
    case DRIVE_REMOVABLE:
        return LoadEngineString(IDS_DRIVE_REMOVABLE);
    case DRIVE_FIXED:
        return LoadEngineString(IDS_DRIVE_FIXED);
    case DRIVE_CDROM:
        return LoadEngineString(IDS_DRIVE_CDROM);
    // Network and RAM drives and roots that do not exist get an empty text.
    default:
        return CString();
    }
}

struct PartitionTypeName {
    BYTE Type;
    LPCSTR Name;
};

// Searched from the top for an exact match, so the order has no effect as long as each type
// appears once.
static const PartitionTypeName PartitionTypeNames[] = {
    {0x00, "Empty/unused"},
    {0x01, "FAT12"},
    {0x02, "Xenix"},
    {0x03, "Xenix"},
    {0x04, "FAT16"},
    {0x05, "Extended"},
    {0x07, "NTFS"},
    {0x08, "DELL (spanning)"},
    {0x0A, "OS/2 BM"},
    {0x0B, "FAT32"},
    {0x0C, "FAT32"},
    {0x0F, "Extended"},
    {0x11, "Hidden FAT"},
    {0x12, "Config/diagnostics"},
    {0x14, "Hidden FAT"},
    {0x16, "Hidden FAT"},
    {0x17, "Hidden NTFS"},
    {0x1B, "Hidden FAT"},
    {0x1C, "Hidden FAT"},
    {0x1E, "Hidden FAT"},
    {0x3C, "PMagic recovery"},
    {0x3D, "Hidden NetWare"},
    {0x41, "Linux/MINIX"},
    {0x42, "SFS/LDM/Linux Swap"},
    {0x43, "Linux"},
    {0x51, "Novell"},
    {0x55, "EZ-Drive"},
    {0x63, "UNIX"},
    {0x64, "Novell"},
    {0x65, "Novell"},
    {0x66, "Novell"},
    {0x67, "Novell"},
    {0x68, "Novell"},
    {0x69, "Novell"},
    {0x74, "Scramdisk"},
    {0x78, "XOSL FS"},
    {0x80, "MINIX"},
    {0x81, "MINIX"},
    {0x82, "Linux Swap"},
    {0x83, "Linux"},
    {0x86, "NTFS volume set"},
    {0x87, "NTFS volume set"},
    {0x93, "Hidden Linux"},
    {0x9F, "BSD/OS"},
    {0xA0, "Hibernation"},
    {0xA1, "Hibernation"},
    {0xA5, "BSD"},
    {0xA8, "Mac OS-X"},
    {0xA9, "NetBSD"},
    {0xAB, "Mac OS-X Boot"},
    {0xB8, "BSDI BSD/386 swap"},
    {0xC2, "Hidden Linux"},
    {0xC3, "Hidden Linux swap"},
    {0xFB, "VMware"},
    {0xFC, "VMware swap"},
    {0xFD, "Linux RAID"},
    {0xFE, "WinNT hidden"},
};

// Handled before the table, because its text also carries the number: "Unformatted (0x06)".
static const BYTE UnformattedPartitionType = 0x06;

CString GetPartitionTypeName(BYTE type)
{
    CString text;
    if (type == UnformattedPartitionType) {
        text.Format("Unformatted (0x%02X)", type);
        return text;
    }
    for (const PartitionTypeName &entry : PartitionTypeNames) {
        if (entry.Type == type)
            return entry.Name;
    }
    // A type without an entry is still shown, as its bare number: 0xEE gives "0xEE".
    text.Format("0x%02X", type);
    return text;
}
