// The program's own string-array type for its lists of paths, roots and names.
#pragma once

#include <afx.h>

class CSortStringArray : public CStringArray {};
