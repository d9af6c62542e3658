// The ids of Frame.rc, shared by the script and the frame tests. The framework's own commands
// carry the numbers its headers give them.
#pragma once

#define IDR_MAINFRAME 128
#define IDR_REFUSING 129
#define IDD_VOLUMES 130
#define IDC_VOLUME_LIST 1001
#define IDC_REFRESH 1002

#define ID_FILE_NEW 0xE100
#define ID_FILE_OPEN 0xE101
#define ID_VOLUME_MOUNT 32771
#define ID_VOLUME_DISMOUNT 32772
#define ID_INDICATOR_CAPS 0xE701
#define AFX_IDS_IDLEMESSAGE 0xE001
