// The numbers of the shell's own icons in its module's resources; the system image list holds
// them in this order, from index 0.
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
