// The views that are controls, under the header name programs include for them.
#pragma once

#include "afxlistview.h"
