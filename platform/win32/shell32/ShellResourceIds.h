// The numbers of shell32.dll's own resources. Its icons are held by the system image list
// in this order, from index 0.
#pragma once

#define IDI_SHELL_FILE 1
#define IDI_SHELL_PROGRAM 2
#define IDI_SHELL_FOLDER 3
#define IDI_SHELL_OPEN_FOLDER 4
#define IDI_SHELL_REMOVABLE_DRIVE 5
#define IDI_SHELL_FIXED_DRIVE 6
#define IDI_SHELL_CD_DRIVE 7
#define IDI_SHELL_NETWORK_DRIVE 8
#define IDI_SHELL_CONTAINER 9
#define IDI_SHELL_FIRST IDI_SHELL_FILE

// The folder browser's template and controls.
#define IDD_BROWSE_FOLDER 100
#define IDC_BROWSE_TITLE 0x3742
#define IDC_BROWSE_STATUS 0x3743
#define IDC_BROWSE_FOLDERS 0x3744
