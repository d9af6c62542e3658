// The kinds of the rows of the program's drive lists: a drive, or a heading or separator row
// that only groups the drives beneath it and is never taken for one.
#pragma once

#define ROW_DRIVE 0
#define ROW_HEADING 1
#define ROW_SEPARATOR 2
