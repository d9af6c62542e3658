// How the peer of a combo box reports a pick from its dropped list. The list is the peer's to
// show; the model keeps whether it is down and which item is chosen. A click on item N of the
// shown list comes as `deliver_input(combo, combo_list_pick, N, 0)`; the model then tells the
// parent what Windows tells it of a mouse pick: CBN_SELCHANGE (when the item is another),
// CBN_SELENDOK and CBN_CLOSEUP. A click outside the list comes as WM_LBUTTONDOWN on the combo
// (a cancel while it is down), and the keyboard as WM_KEYDOWN, as a person's input does.
#pragma once

#include <windows.h>

namespace win32::ui {

// A message of the model's own, in the range the system keeps, so no program's message meets it.
constexpr UINT combo_list_pick = 0x0347;

} // namespace win32::ui
