// Resource ids of Korvana.rc, shared by the program's code and its resource script.
#pragma once

// The frame's menu, accelerators and icon, and the document string of its template.
#define IDR_MAINFRAME                      128

// Shown when OLE cannot be started; the string table has no text for it.
#define IDP_OLE_INIT_FAILED                100

// Strings
#define IDS_WIZ_PARAMS_TITLE               136
#define IDS_WIZ_PARAMS_SUBTITLE            137
// The pairs change order: the parameters page has its title at 136 and its subtitle at 137, while
// the password and confirm pages have the subtitle first, at 138 and 140. Use the names, not one
// id plus or minus one.
#define IDS_WIZ_PASSWORD_SUBTITLE          138
#define IDS_WIZ_PASSWORD_TITLE             139
#define IDS_WIZ_CONFIRM_SUBTITLE           140
#define IDS_WIZ_CONFIRM_TITLE              141
#define IDS_PROGRAM_FILE                   144
// Cipher names and their descriptions have no common distance: Twofish has 145 and 209, AES 182
// and 211, Blowfish 304 and 305. Adding a fixed offset to a name's id would load an unrelated
// text.
#define IDS_CIPHER_TWOFISH                 145
#define IDS_DRIVER_LOAD_FAILED             146
#define IDS_DRIVER_ACCESS_FAILED           147
#define IDS_DRIVER_NOT_FOUND               148
#define IDS_SERVICE_ACCESS_DENIED          149
#define IDS_SERVICE_MANAGER_FAILED         150
// The column headings are 151, 153 to 155, 166, 216, 217 and 302. A loop over a range would run
// into other texts, such as the drive types from 156.
#define IDS_COLUMN_DRIVE                   151
#define IDS_COLUMN_SIZE                    153
#define IDS_COLUMN_CIPHER                  154
#define IDS_COLUMN_TYPE                    155
// These ids can't be computed from GetDriveType's result. DRIVE_REMOVABLE is 2 and DRIVE_FIXED is
// 3, so adding 154 gives 156 and 157, but DRIVE_CDROM is 5 and would give 159, not 158.
#define IDS_DRIVE_REMOVABLE                156
#define IDS_DRIVE_FIXED                    157
#define IDS_DRIVE_CDROM                    158
#define IDS_CONFIRM_FORCE_UNMOUNT          160
#define IDS_UNMOUNT_FAILED                 161
#define IDS_SELECT_DRIVE                   162
#define IDS_UNMOUNTED                      163
#define IDS_DRIVER_FILE                    165
#define IDS_COLUMN_FORMAT                  166
#define IDS_YES                            169
#define IDS_NO                             170
#define IDS_ALREADY_MOUNTED                171
#define IDS_MOUNT_FAILED                   172
#define IDS_MOUNTED_VOLUME                 173
#define IDS_HEADING_MOUNTED                174
#define IDS_SELECT_TARGET_DRIVE            176
#define IDS_HEADING_VOLUMES                177
#define IDS_VOLUME_INFO_SAVED              181
#define IDS_CIPHER_AES                     182
#define IDS_SIZE_INVALID                   183
#define IDS_VOLUME_INFO_EXISTS             184
#define IDS_PASSWORD_MISMATCH              185
#define IDS_PASSWORD_INVALID               186
#define IDS_PASSWORD_TOO_SHORT             187
// The third kind, IDS_KIND_DEVICE, stands apart at 267, so the kinds are not a range.
#define IDS_KIND_DRIVE                     188
#define IDS_KIND_FILE                      189
#define IDS_HEADING_REMOVABLE              190
#define IDS_PASSWORD_CHANGED               192
#define IDS_ENTER_VOLUME_PASSWORD          195
#define IDS_LABEL_RENAMED                  197
#define IDS_WIZ_START                      198
#define IDS_VOLUME_CREATED                 199
#define IDS_DOSDEV_LINK_FAILED             200
#define IDS_DEVICE_OPEN_FAILED             201
// MountCreatedVolume appends the volume's path directly to this text and the drive's root directly
// to the next. A space or colon in between has to be part of the strings themselves. The same
// summary opens with 199 and closes with 230.
#define IDS_SUMMARY_VOLUME                 202
#define IDS_SUMMARY_DRIVE                  203
#define IDS_DEVICE_WRITE_FAILED            204
#define IDS_NTFS_NO_DRIVE_LETTER           206
#define IDS_PASSWORD_BAD_CHARACTERS        207
#define IDS_NTFS_MOUNT_FAILED              208
#define IDS_CIPHER_TWOFISH_INFO            209
#define IDS_NTFS_FORMAT_FAILED             210
#define IDS_CIPHER_AES_INFO                211
#define IDS_HEADING_SEARCH                 213
#define IDS_TRAY_TIP                       214
#define IDS_SELECT_DIRECTORY               215
#define IDS_COLUMN_REMOVABLE_DRIVE         216
#define IDS_COLUMN_SERIAL                  217
#define IDS_AUTOLOAD_NO_DRIVE_LETTER       219
#define IDS_NO_DRIVE_LETTER                220
#define IDS_SIZE_TOO_LARGE                 221
#define IDS_AVAILABLE_SPACE                222
#define IDS_SUMMARY_REMEMBER               230
#define IDS_ALREADY_REGISTERED             232
#define IDS_CONFIRM_UNREGISTER             233
#define IDS_MOUNTED_TO                     234
#define IDS_KORVANA_ICON_LATER             235
#define IDS_ENTER_PASSWORD_FOR             236
#define IDS_WIZ_DEVICE_TITLE               237
#define IDS_WIZ_DEVICE_SUBTITLE            238
#define IDS_LABEL_RENAME_FAILED            239
#define IDS_MOUNTED_LABEL                  240
#define IDS_NO_REMOVABLE_DRIVE             241
#define IDS_TREE_ROOT                      243
#define IDS_TREE_DRIVES                    244
#define IDS_TREE_MOUNTED                   245
#define IDS_TREE_VOLUMES                   246
#define IDS_TREE_REGISTERED                247
#define IDS_TREE_SEARCH                    248
#define IDS_FLOPPY_TYPE                    249
#define IDS_SELECT_VOLUME                  250
// This run of places ends at 257, and 258 is already IDS_SEARCH_STOP, so a further place needs a
// number elsewhere.
#define IDS_LOOK_IN_LOCAL_DRIVES           251
#define IDS_LOOK_IN_BROWSE                 252
#define IDS_LOOK_IN_DOCUMENTS              253
#define IDS_LOOK_IN_PICTURES               254
#define IDS_LOOK_IN_MUSIC                  255
#define IDS_LOOK_IN_DESKTOP                256
#define IDS_LOOK_IN_COMPUTER               257
#define IDS_SEARCH_STOP                    258
#define IDS_SEARCH_START                   259
#define IDS_TYPE_KIVELED                   260
#define IDS_CONFIRM_PERMIT_ALL             261
#define IDS_NTFS_TOO_SMALL                 264
#define IDS_CONFIRM_CANCEL_CREATE          265
#define IDS_HEADING_OVERVIEW               266
#define IDS_KIND_DEVICE                    267
#define IDS_CONFIRM_FULL_SIZE              269
#define IDS_NO_ROOM_FOR_DEVICE             270
#define IDS_CONFIRM_DELETE_LOST_DRIVE      271
#define IDS_SYSTEM_ICON_LATER              272
#define IDS_WIZ_DEVICE_TYPE_TITLE          273
#define IDS_WIZ_DEVICE_TYPE_SUBTITLE       274
#define IDS_REINSERT_DISK                  275
#define IDS_SELECT_MOUNTED_DRIVE           276
#define IDS_CONFIRM_CLEAR_LOG              277
#define IDS_ENTER_LOG_PASSWORD             278
#define IDS_SET_LOG_PASSWORD               279
#define IDS_LOG_VOLUME_CREATED             280
#define IDS_LOG_EMPTY                      281
#define IDS_APP_PASSWORD_NOT_SET           282
#define IDS_LINK_MOUNT                     283
#define IDS_LINK_MOUNT_DESCRIPTION         284
#define IDS_LINK_UNMOUNT                   285
#define IDS_LINK_UNMOUNT_DESCRIPTION       286
#define IDS_LOST_DRIVE_FATAL               287
#define IDS_CONFIRM_REPLACE_SAVED_DRIVE    288
#define IDS_CONFIRM_REPLACE_DEVICE_DRIVE   289
#define IDS_CONFIRM_REPLACE_VOLUME_FILES   290
#define IDS_CONFIRM_REPLACE_MOUNTED_DRIVE  291
#define IDS_CONFIRM_FORMAT_DRIVE           292
#define IDS_CONFIRM_PERMIT_ONLY_REGISTERED 293
#define IDS_ENTER_PASSWORD                 294
#define IDS_CONFIRM_DELETE_LOG             295
#define IDS_CONFIRM_CANCEL_PASSWORD_SETUP  296
#define IDS_ENTER_HINT                     297
#define IDS_SELECT_SAVED_VOLUME            298
#define IDS_SELECT_DRIVE_FROM_LIST         299
#define IDS_LOG_PASSWORD_CHANGED           301
#define IDS_COLUMN_MOUNT_STATUS            302
#define IDS_LOG_PASSWORD_CREATED           303
#define IDS_CIPHER_BLOWFISH                304
#define IDS_CIPHER_BLOWFISH_INFO           305
// Each quick format follows its full one: FAT is 307 and 308, NTFS 309 and 310. These are texts to
// show; the creation code tests a file system against WIZARD_FS_NTFS, not against these ids.
#define IDS_FS_AUTO                        306
#define IDS_FS_FAT                         307
#define IDS_FS_QUICK_FAT                   308
#define IDS_FS_NTFS                        309
#define IDS_FS_QUICK_NTFS                  310
// InitInstance shows this when the program's key under HKEY_CURRENT_USER can't be opened with full
// access, and then ends the run.
#define IDS_NEED_ADMINISTRATOR             311
#define IDS_PASSWORD_NOT_STORED            312
#define IDS_VOLUME_PASSWORD_TOO_LONG       313

// The framework takes the application title, and so the main window's title, from this id.
#define IDS_APP_TITLE                      57344

// Commands; the ones on the toolbar have a prompt in the string table of the same id.
#define ID_CREATE_VOLUME                   32777
// The prompt of a toolbar command is the string with the command's own number, so a string for
// another purpose must not take a number from this block.
#define ID_UNINSTALL_VOLUME                32778
#define ID_MOUNT                           32779
#define ID_UNMOUNT                         32781
#define ID_MOUNT_ALL                       32782
#define ID_UNMOUNT_ALL                     32784
#define ID_RENAME_LABEL                    32787
#define ID_CHANGE_PASSWORD                 32788
#define ID_SEARCH_UNSAVED                  32790
#define ID_DRIVE_PROPERTY                  32791
#define ID_REGISTER_DRIVE                  32796
#define ID_DYNAMIC_DETECTION               32797
#define ID_OPTIONS                         32798
#define ID_TRAY_OPEN                       32805
// The tray's mount-all and unmount-all have their own numbers beside 32782 and 32784. A
// message-map entry for one doesn't catch the other.
#define ID_TRAY_MOUNT_ALL                  32806
#define ID_TRAY_UNMOUNT_ALL                32807
#define ID_SAVE_VOLUME_INFO                32810
// The four views from here run from 32811 to 32814, but the activity log is apart at 32834. A
// command range over the four leaves it out.
#define ID_VIEW_DRIVE_LIST                 32811
#define ID_VIEW_MOUNTED                    32812
#define ID_VIEW_VOLUME_LIST                32813
#define ID_VIEW_SEARCH                     32814
#define ID_CTX_UNREGISTER_DRIVE            32815
#define ID_VIEW_REFRESH                    32818
// The ID_CTX_ commands for save, delete, unmount, property and mount are twins of other commands
// with separate numbers, such as 32821 beside 32810 and 32828 beside 32781. Handling or disabling
// one has no effect on its twin.
#define ID_CTX_SAVE_VOLUME_INFO            32821
#define ID_DELETE_VOLUME_INFO              32822
#define ID_CTX_DELETE_VOLUME_INFO          32824
#define ID_TRAY_EXIT                       32825
#define ID_CTX_UNMOUNT                     32828
#define ID_CTX_PROPERTY                    32829
#define ID_CTX_MOUNT                       32831
#define ID_OPEN_HELP                       32833
#define ID_VIEW_ACTIVITY_LOG               32834

// The password dialogs and prompts. Some control ids serve a different field in each template.
#define IDD_VOLUME_PASSWORD                141
#define IDD_APP_PASSWORD                   170
#define IDD_CHANGE_PASSWORD                171
#define IDD_CHECK_PASSWORD                 200
// Windows' own IDABORT has this number. CDialog closes by itself on IDOK and IDCANCEL but not on
// 3, so the dialog needs a handler for the button.
#define IDC_SKIP                           3
#define IDC_VOLUME_PROMPT                  1008
#define IDC_HINT_LINE                      1039
#define IDC_NEW_PASSWORD                   1042
#define IDC_CONFIRM_PASSWORD               1043
#define IDC_APPPSW_HINT                    1044
// The same number as IDC_APPPSW_HINT. A template with the current password at 1044 can't use that
// id for its hint too, and reading 1044 in the wrong dialog gets the other field.
#define IDC_CURRENT_PASSWORD               1044
#define IDC_CHPSW_HINT                     1045
#define IDC_PASSWORD_HEADING               1046
#define IDC_TYPED_PASSWORD                 1048
#define IDC_HINT_BUTTON                    1062
// GetDlgItem can't tell statics with this id apart, so one that code has to find, such as
// IDC_DIALOG_TITLE, needs its own number.
#define IDC_STATIC                         -1

// The Mount and Unmount Volume, Drive list, Property and Rename dialogs.
// Shared dialog pictures: background bitmap 144, list icons 142 and 161; the bold title static.
#define IDB_DIALOG_BACKGROUND              144
// IDI_PANE_FIRST and IDI_PANE_SECOND name the same two icons, 142 and 161. A changed picture
// therefore shows wherever either pair of names is used.
#define IDI_KIVELED_DRIVE                  142
#define IDI_PLAIN_DRIVE                    161
// CVolumeDialogLook finds the title by this id, to set its font and to draw it in black. In a
// dialog without such a control the font step is skipped.
#define IDC_DIALOG_TITLE                   1006

// The Options dialog.
#define IDD_OPTIONS                        147
#define IDC_OPT_AUTOMOUNT_ENABLE           1024
#define IDC_OPT_AUTOMOUNT_DISABLE          1025
#define IDC_OPT_SYSTEM_LABEL               1026
#define IDC_OPT_KORVANA_LABEL              1027
// The icon pair runs opposite to the label pair: here Korvana comes first, at 1043, with the
// system at 1044, while the labels have the system at 1026 and Korvana at 1027.
#define IDC_OPT_KORVANA_ICON               1043
#define IDC_OPT_SYSTEM_ICON                1044
#define IDC_OPT_UNMOUNT_AT_LOGOFF          1017
#define IDC_OPT_UNMOUNT_AT_CLOSE           1013
#define IDC_OPT_UNMOUNT_WHEN_IDLE          1009
// 1048 is also the typed password, the log text and the new label. A control id has to be unique
// just within its own dialog, but a control copied to another template may need a new number.
#define IDC_OPT_IDLE_MINUTES               1048
#define IDC_OPT_IDLE_SPIN                  1041
#define IDC_OPT_AUTOSAVE_ENABLE            1028
// Two above its partner, not one, unlike the automount pair at 1024 and 1025 and the tray pair at
// 1037 and 1038.
#define IDC_OPT_AUTOSAVE_DISABLE           1030
#define IDC_OPT_TRAY_ENABLE                1037
#define IDC_OPT_TRAY_DISABLE               1038
#define IDC_OPT_PERMIT_REGISTERED          1057
#define IDC_OPT_ACTIVITY_LOG               1011
#define IDC_OPT_HELP                       1049

// The activity-log viewer.
#define IDD_VIEW_LOG                       205
#define IDC_LOG_TEXT                       1048

// The Uninstall Volume dialog and the Select Drive dialog it opens.
#define IDD_VOLUME_UNINSTALL               224
#define IDC_UNINSTALL_DRIVE                1042
// Windows' IDRETRY has this number. As with 3, CDialog takes no action of its own on it.
#define IDC_UNINSTALL_SELECT               4
#define IDC_UNINSTALL_PROGRESS             1010
#define IDD_SELECT_UNFORMATTED_DRIVE       206
#define IDC_SELECT_DRIVE_LIST              1047

// The Register Drive dialog.
#define IDD_REGISTER_DRIVE                 185
#define IDC_REGISTER_SUBTITLE              1007
#define IDC_REGISTER_PROMPT                1008
#define IDC_REGISTER_LIST                  1055
// 1062 is also the hint button and the mount-all and unmount-all buttons, so code shared between
// dialogs can't tell what was pressed from the number alone.
#define IDC_REGISTER_UNREGISTER            1062

// The Options dialog's refusal of idle minutes outside what the idle unmount accepts.
#define IDS_IDLE_MINUTES_RANGE             3200
// The main window: its toolbar and pictures, the tray icon and menu, the splash and the About box.
#define IDR_TOOLBAR                        130
#define IDR_TRAY_MENU                      146
// This one goes to SetPressedImages, while LoadTrueColorImages takes the normal (186), hot (172)
// and disabled (173) pictures in that order. The pressed picture stands in for the hot one while
// the left button is down, so both need the same buttons in the same places.
#define IDB_TOOLBAR_PRESSED                135
#define IDB_TOOLBAR_HOT                    172
#define IDB_TOOLBAR_DISABLED               173
#define IDB_SPLASH                         175
#define IDB_TOOLBAR_NORMAL                 186
#define IDD_ABOUTBOX                       100
#define IDD_SPLASH                         176
#define IDI_TRAY                           210
#define IDI_TRAY_XP                        311
#define IDC_ABOUT_VERSION                  1001
#define IDC_ABOUT_PUBLISHER                1002
#define IDC_ABOUT_RIGHTS                   1003
// The framework's next and previous pane commands, on F6 and Shift+F6.
#ifndef ID_NEXT_PANE
#define ID_NEXT_PANE                       57680
// Defined together with the next-pane id, because the guard tests that one alone. The values are
// the framework's own, 0xE150 and 0xE151, which its splitter views already answer.
#define ID_PREV_PANE                       57681
#endif
// The framework's About command, sent by the Help menu.
#ifndef ID_APP_ABOUT
#define ID_APP_ABOUT 0xE140
#endif
// The Mount and Unmount Volume dialogs.
#define IDD_UNMOUNT_VOLUME                 190
// The dialogs 190 and 207 share their numbers with the menus IDR_MENU_UNREGISTER and
// IDR_MENU_SEARCH_RESULT. Windows finds a resource by type and number together, so equal numbers
// clash just within one type.
#define IDD_MOUNT_VOLUME                   207
#define IDD_DRIVE_LIST                     168
#define IDD_RENAME_LABEL                   169
#define IDD_DRIVE_PROPERTY                 211
#define IDC_BROWSE_CONTAINER               3
#define IDC_MOUNT_VOLUME_LIST              1014
#define IDC_TARGET_DRIVE                   1017
#define IDC_MOUNTED_DRIVES                 1033
#define IDC_SELECTED_VOLUME                1042
#define IDC_TARGET_DRIVE_LABEL             1053
#define IDC_MOUNT_ALL                      1062
#define IDC_UNMOUNT_ALL                    1062
#define IDC_DRIVE_LIST                     1055
#define IDC_DRIVE_ICON                     1040
// The property fields fill 1049 to 1056, numbers that have other uses elsewhere: 1053 is the label
// of the target drive, and 1055 is a list in the register, drive list and volume list templates.
#define IDC_PROPERTY_FILE_SYSTEM           1049
#define IDC_PROPERTY_SIZE                  1050
#define IDC_PROPERTY_DRIVE                 1051
#define IDC_PROPERTY_LOCATION              1052
#define IDC_PROPERTY_CIPHER                1053
#define IDC_PROPERTY_TYPE                  1054
#define IDC_PROPERTY_LABEL                 1055
#define IDC_PROPERTY_KIVELED               1056
#define IDC_NEW_LABEL                      1048
// 1017 is also the target drive and the log-off choice in the Options dialog.
#define IDC_RENAME_DRIVE                   1017
// The panes: the view tree, the volume list, their menus and pictures, and the search.
#define IDD_LEFT_PANE                      132
#define IDD_RIGHT_PANE                     133
#define IDD_SEARCH                         183
#define IDC_VIEW_TREE                      1065
#define IDC_VOLUME_LIST                    1055
#define IDC_SEARCH_LOCATION                1020
#define IDC_SEARCH_ANIMATION               1034
#define IDR_MENU_UNREGISTER                190
#define IDR_MENU_DELETE_VOLUME             198
#define IDR_MENU_SAVE_VOLUME               199
#define IDR_MENU_SEARCH_RESULT             207
#define IDB_TREE_ROOT                      156
#define IDB_TREE_DRIVES                    157
#define IDB_TREE_MOUNTED                   158
#define IDB_TREE_VOLUMES                   159
// The pictures don't follow the order of the tree's texts. The texts have registered drives at 247
// and search at 248, while here search is 160 and registered drives are 188. Counting up from 156
// in the order of the texts would give the fifth item the search picture.
#define IDB_TREE_SEARCH                    160
#define IDB_TREE_REGISTERED                188
#define IDI_PANE_FIRST                     142
#define IDI_PANE_SECOND                    161
#define IDI_SEARCH_FOLDER                  167
// The resource itself; the control for it in the search dialog is IDC_SEARCH_ANIMATION, 1034.
#define IDR_SEARCH_ANIMATION               193
