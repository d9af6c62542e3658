/*
 * Picks the widget for a window by its class name: the standard controls first, then the toolbar
 * and the extended combo box, and a WindowPeer for a name that matches none of them.
 * show_control_state later brings a control's widget up to date from its window.
 */
#include "ui/qt/PeerFactory.h"

#include "ui/qt/ButtonPeers.h"
#include "ui/qt/ComboBoxPeer.h"
#include "ui/qt/ControlFont.h"
#include "ui/qt/ControlPeer.h"
#include "ui/qt/EditPeer.h"
#include "ui/qt/ListBoxPeer.h"
#include "ui/qt/ListViewPeer.h"
#include "ui/qt/ProgressPeer.h"
#include "ui/qt/StaticPeer.h"
#include "ui/qt/ToolbarPeer.h"
#include "ui/qt/TreeViewPeer.h"
#include "ui/qt/UpDownPeer.h"
#include "ui/qt/WindowPeer.h"

#include <commctrl.h>

#include <strings.h>

namespace ui::qt {
namespace {

bool is_class(const std::string &name, const char *standard)
{
    return strcasecmp(name.c_str(), standard) == 0;
}

// Null means no name matched, and make_peer goes on to its other choices. Most makers need only
// the window's style; the list view's gets the window itself, since it reads rows and columns by
// message.
std::unique_ptr<QWidget> make_control_peer(const win32::ui::BackedWindow &window, QWidget *parent)
{
    if (is_class(window.class_name, "Button"))
        return make_button_peer(window.style, parent);
    if (is_class(window.class_name, "Edit"))
        return make_edit_peer(window.style, parent);
    if (is_class(window.class_name, "Static"))
        return make_static_peer(window.style, parent);
    if (is_class(window.class_name, "ListBox"))
        return make_list_box_peer(window.style, parent);
    if (is_class(window.class_name, "ComboBox"))
        return make_combo_box_peer(window.style, parent);
    if (is_class(window.class_name, PROGRESS_CLASSA))
        return make_progress_peer(window.style, parent);
    if (is_class(window.class_name, UPDOWN_CLASSA))
        return make_updown_peer(window.style, parent);
    if (is_class(window.class_name, WC_LISTVIEWA))
        return make_list_view_peer(window.window, parent);
    if (is_class(window.class_name, WC_TREEVIEWA))
        return make_tree_view_peer(parent);
    return nullptr;
}

} // namespace

std::unique_ptr<QWidget> make_peer(const win32::ui::BackedWindow &window, QWidget *parent)
{
    if (auto control = make_control_peer(window, parent))
        return control;
    // The whole name has to match, in any case: "toolbarwindow32" gets the toolbar peer, a longer
    // name that merely begins so does not.
    if (is_class(window.class_name, "ToolbarWindow32"))
        return make_toolbar_peer(window.window, parent);
    if (is_class(window.class_name, WC_COMBOBOXEXA))
        return make_combo_box_ex_peer(window.window, parent);
    return std::make_unique<WindowPeer>(window.window, parent);
}

void show_control_state(HWND window, QWidget &peer)
{
    // ShowsControlState is a second base beside the widget class, not derived from QWidget, so
    // only a dynamic_cast can reach it from here.
    auto *control = dynamic_cast<ShowsControlState *>(&peer);
    if (control == nullptr)
        return;
    // The font goes first so that show_state already runs with the control's own font in place.
    peer.setFont(font_of_control(window));
    control->show_state(window);
}

} // namespace ui::qt
