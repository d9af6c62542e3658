// Resource ids of Lumivex.rc, shared by the extension's code and its resource script.
#pragma once

// The command: its menu text and bitmap, the caption and question of its confirmation, and the
// refusal for a drive root or the Start Menu folder.
#define IDS_CAPTION                        100
#define IDS_CONFIRM_DELETE                 101
#define IDS_DELETE_COMPLETE                104
#define IDS_MENU_TEXT                      105
#define IDS_REFUSE_ITEM                    167
#define IDB_MENU_ITEM                      209

// The wipe methods' levels.
#define IDS_LEVEL_LOW                      110
#define IDS_LEVEL_MEDIUM                   111
#define IDS_LEVEL_HIGH                     112

// The wipe methods, row by row: name, description and third text.
#define IDS_SKIP64_NAME                    119
#define IDS_SKIP64_DESCRIPTION             120
#define IDS_SKIP64_THIRD                   121
#define IDS_SKIP32_NAME                    113
#define IDS_SKIP32_THIRD                   115
#define IDS_SKIP32_DESCRIPTION             116
#define IDS_ZERO_NAME                      122
#define IDS_ZERO_DESCRIPTION               123
#define IDS_ZERO_THIRD                     124
#define IDS_RANDOM_PASSES_NAME             172
#define IDS_RANDOM_PASSES_DESCRIPTION      173
#define IDS_RANDOM_PASSES_THIRD            174
#define IDS_RANDOM_ZERO_NAME               126
#define IDS_RANDOM_ZERO_DESCRIPTION        127
#define IDS_RANDOM_ZERO_THIRD              128
#define IDS_ALTERNATE4_NAME                134
#define IDS_ALTERNATE4_DESCRIPTION         135
#define IDS_ALTERNATE4_THIRD               136
#define IDS_RANDOM2_ZERO_NAME              130
#define IDS_RANDOM2_ZERO_DESCRIPTION       131
#define IDS_RANDOM2_ZERO_THIRD             132
#define IDS_ZERO_ONES_RANDOM_NAME          137
#define IDS_ZERO_ONES_RANDOM_DESCRIPTION   138
#define IDS_ZERO_ONES_RANDOM_THIRD         139
#define IDS_SEVEN_PASS_NAME                140
#define IDS_SEVEN_PASS_DESCRIPTION         141
#define IDS_SEVEN_PASS_THIRD               142
#define IDS_ONES_VERIFY_A_NAME             175
#define IDS_ONES_VERIFY_A_DESCRIPTION      176
#define IDS_ONES_VERIFY_A_THIRD            177
#define IDS_ONES_VERIFY_B_NAME             180
#define IDS_ONES_VERIFY_B_DESCRIPTION      181
#define IDS_ONES_VERIFY_B_THIRD            182
#define IDS_ZERO_ONES_BYTE_NAME            183
#define IDS_ZERO_ONES_BYTE_DESCRIPTION     184
#define IDS_ZERO_ONES_BYTE_THIRD           185
#define IDS_GUTMANN_NAME                   144
#define IDS_GUTMANN_DESCRIPTION            145
#define IDS_GUTMANN_THIRD                  146
#define IDS_GUTMANN_PLUS_NAME              156
#define IDS_GUTMANN_PLUS_DESCRIPTION       157
#define IDS_GUTMANN_PLUS_THIRD             158

// The status line of each kind of pass; each takes the path, 149 the byte value as well.
#define IDS_STATUS_BLOCKS                  117
#define IDS_STATUS_ZEROS                   125
#define IDS_STATUS_RANDOM                  129
#define IDS_STATUS_ONES                    133
#define IDS_STATUS_RANDOM_BYTE             143
#define IDS_STATUS_PATTERN_55              147
#define IDS_STATUS_PATTERN_AA              148
#define IDS_STATUS_PATTERN_BYTE            149
#define IDS_STATUS_PATTERN_ROTATING        150
#define IDS_STATUS_ONES_SECOND             178
#define IDS_STATUS_ONES_THIRD              179

// The progress dialog and what the deletion reports.
#define IDS_ELAPSED_TIME                   151
#define IDS_FILES_DONE                     154
#define IDS_READ_ONLY_MEDIA                161
#define IDS_CANCEL_QUESTION                162
#define IDS_DELETE_FAILED                  166
#define IDS_RENAME_FAILED                  171
#define IDS_FOLDER_FAILED                  186
#define IDS_FOLDER_NOTE                    187

// The product's key under HKEY_CURRENT_USER\Software\QORB.
#define IDS_SETTINGS_KEY                   168

// The progress dialog.
#define IDD_DELETE_PROGRESS                202
#define IDC_DELETE_PROGRESS                202
#define IDC_DELETE_STATUS                  204
#define IDC_DELETE_COUNT                   205
#define IDC_ELAPSED_TIME                   1039

// The dialog's label, which no code names.
#ifndef IDC_STATIC
#define IDC_STATIC                         (-1)
#endif
