// Formatting a drive with the system's formatting library: NTFS on a new volume's temporary
// mount, FAT or FAT32 on a removable drive that has no readable file system.
#pragma once

#include <fmifs.h>
#include <windef.h>

class CDriverClient;

BOOL FormatNTFS(int Drive, ULONG SectorsPerCluster);
// The client measures the drive.
BOOL FormatDriveFmifs(CDriverClient *Client, int Drive);
BOOLEAN WINAPI FormatExCallback(FMIFS_PACKET_TYPE PacketType, ULONG PacketLength, PVOID PacketData);
