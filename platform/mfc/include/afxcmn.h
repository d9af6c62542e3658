// The common controls as framework classes.
#pragma once

#include "afxwin.h"

#include <commctrl.h>

#include "afximagelist.h"
