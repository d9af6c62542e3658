// The test handler's resource numbers and names, shared by its script, its code and its tests.
#pragma once

#define IDS_HANDLER_ITEM 105
#define IDB_HANDLER_ITEM 209

#define HANDLER_NAME "KorvTestHandler"
#define HANDLER_ITEM_TEXT "Test Handler Item"
// Where the handler writes what it was invoked on: a value of HKCU, the paths with '|' between.
#define HANDLER_RECORD_KEY "Software\\KorvTestHandler"
#define HANDLER_RECORD_VALUE "Invoked"
#define HANDLER_CLSID_TEXT "{6A3C2F4E-8B1D-4C7A-9E52-1F0B7D3A5C91}"
#define HANDLER_FILE_NAME "KorvTestHandler.dll"
