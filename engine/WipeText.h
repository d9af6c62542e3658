// Texts that held a password or a pass phrase are cleared before their memory is given back.
#pragma once

#include <afx.h>

void WipeText(CString &text);
