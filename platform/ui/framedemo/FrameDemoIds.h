// The ids of FrameDemo.rc, shared by the script, the program and its tests. The framework's own
// commands carry the numbers its headers give them.
#pragma once

#include <afxres.h>

#define IDR_MAINFRAME 128
#define IDR_TRAY 129
#define IDB_WATERMARK 132
#define IDB_HEADER 133
#define IDD_TREE_PANE 130
#define IDD_LIST_PANE 131
#define IDD_WIZARD_WELCOME 140
#define IDD_WIZARD_TERMS 141
#define IDD_WIZARD_NAME 142
#define IDD_WIZARD_DONE 143

#define IDC_TREE 1001
#define IDC_LIST 1002
#define IDC_AGREE 1003
#define IDC_NAME 1004

#define ID_FILE_BROWSE 32771
#define ID_TOOLS_WIZARD 32772
#define ID_TRAY_SHOW 32773

#define IDS_WIZARD_CAPTION 3100
#define IDS_TERMS_TITLE 3101
#define IDS_TERMS_SUBTITLE 3102
#define IDS_NAME_TITLE 3103
#define IDS_NAME_SUBTITLE 3104
#define IDS_TREE_TITLE 3105
#define IDS_LIST_TITLE 3106
