// The numbers of the menu tests' script, shared by the script and the tests.
#pragma once

#define IDR_MAIN 1
#define IDR_EXTENDED 2
#define IDR_KEYS 3
#define ID_OPEN 100
#define ID_SAVE 101
#define ID_EXIT 102
#define ID_REFRESH 103
#define ID_DELETE 104
#define ID_SHOW_BAR 105
#define ID_LARGE 110
#define ID_SMALL 111
#define ID_LIST 112
#define ID_ABOUT 120
#define ID_QUESTION 121
#define ID_EX_FIRST 200
#define ID_EX_SECOND 201
// How many keys IDR_KEYS names.
#define KEYS_IN_TABLE 5
