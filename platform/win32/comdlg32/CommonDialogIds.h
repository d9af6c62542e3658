// The common dialogs' templates and the ids of their controls, the numbers Windows gives the
// same controls so that code which finds them by id finds them here too.
#pragma once

#define IDD_OPEN_FILE 1536

#define IDC_READ_ONLY 0x0410 // chx1
#define IDC_FILE_TYPE_LABEL 0x0441 // stc2
#define IDC_FILE_NAME_LABEL 0x0442 // stc3
#define IDC_LOOK_IN_LABEL 0x0443 // stc4
#define IDC_FILES 0x0460 // lst1
#define IDC_FILE_TYPE 0x0470 // cmb1
#define IDC_LOOK_IN 0x0471 // cmb2
#define IDC_FILE_NAME 0x0480 // edt1
#define IDC_UP 0x0401
