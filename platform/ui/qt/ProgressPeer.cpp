/*
 * Shows a progress control as a QProgressBar, reading the range and position from the control by
 * message whenever show_state runs.
 */
#include "ui/qt/ProgressPeer.h"

#include "ui/qt/ControlPeer.h"

#include <commctrl.h>

#include <QProgressBar>

#include <algorithm>

namespace ui::qt {
namespace {

// Windows' bar shows no figure; PBS_VERTICAL fills from the bottom.
class ProgressPeer final : public QProgressBar, public ShowsControlState {
public:
    ProgressPeer(DWORD style, QWidget *parent) : QProgressBar(parent)
    {
        setTextVisible(false);
        setOrientation(style & PBS_VERTICAL ? Qt::Vertical : Qt::Horizontal);
    }

    void show_state(HWND bar) override
    {
        PBRANGE range{};
        SendMessageA(bar, PBM_GETRANGE, TRUE, reinterpret_cast<LPARAM>(&range));
        // The range goes before the value because QProgressBar ignores a value outside its range.
        // A reversed range collapses to its low end: 50 to 10 becomes 50 to 50.
        setRange(range.iLow, std::max(range.iLow, range.iHigh));
        setValue(static_cast<int>(SendMessageA(bar, PBM_GETPOS, 0, 0)));
    }
};

} // namespace

std::unique_ptr<QWidget> make_progress_peer(DWORD style, QWidget *parent)
{
    return std::make_unique<ProgressPeer>(style, parent);
}

} // namespace ui::qt
