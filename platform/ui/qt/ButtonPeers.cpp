/*
 * Makes the Qt widget that stands for a button control and keeps it looking like that control.
 * make_button_peer chooses the class from the style bits; show_state then asks the control for its
 * text, press and check and copies the answers into the widget.
 */
#include "ui/qt/ButtonPeers.h"

#include "ui/qt/ControlPeer.h"
#include "ui/qt/ParentColours.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QStyleOptionButton>
#include <QStylePainter>

namespace ui::qt {
namespace {

// BM_GETSTATE and BM_GETCHECK: the control's own word on its press and check.
bool pushed(HWND button)
{
    // The answer also carries check and focus bits, so only the pushed bit is tested.
    return SendMessageA(button, BM_GETSTATE, 0, 0) & BST_PUSHED;
}

LRESULT check_of(HWND button)
{
    return SendMessageA(button, BM_GETCHECK, 0, 0);
}

class PushButtonPeer final : public QPushButton, public ShowsControlState {
public:
    using QPushButton::QPushButton;

    void show_state(HWND button) override
    {
        button_ = button;
        setText(text_of(button));
        // The type is a number, not a set of flags: BS_AUTOCHECKBOX (3) contains the bit of
        // BS_DEFPUSHBUTTON (1), so it takes the mask and an equality test.
        setDefault((style_of(button) & BS_TYPEMASK) == BS_DEFPUSHBUTTON);
        setDown(pushed(button));
    }

protected:
    // The label in the text colour of the parent's WM_CTLCOLORBTN answer; a disabled button's
    // stays grey.
    void paintEvent(QPaintEvent *) override
    {
        QStyleOptionButton option;
        initStyleOption(&option);
        // Asked anew on each paint, so a changed answer shows at the next repaint. Without an
        // answer the style's own colour stays.
        if (auto colours = button_ && isEnabled() ? ask_parent_colours(button_, WM_CTLCOLORBTN) : std::nullopt)
            option.palette.setColor(QPalette::ButtonText, colours->text);
        QStylePainter painter(this);
        painter.drawControl(QStyle::CE_PushButton, option);
    }

private:
    // Null until the first show_state; a paint before that asks no parent.
    HWND button_ = nullptr;
};

class CheckBoxPeer final : public QCheckBox, public ShowsControlState {
public:
    using QCheckBox::QCheckBox;

    void show_state(HWND button) override
    {
        setText(text_of(button));
        LRESULT check = check_of(button);
        // Once on, tristate stays on, even after the check moves from indeterminate to checked.
        setTristate(check == BST_INDETERMINATE || isTristate());
        setCheckState(check == BST_CHECKED ? Qt::Checked : check == BST_INDETERMINATE ? Qt::PartiallyChecked
                                                                                       : Qt::Unchecked);
        setDown(pushed(button));
    }
};

// The control keeps its group's radio buttons apart; Qt's own exclusivity would uncheck on its own.
class RadioButtonPeer final : public QRadioButton, public ShowsControlState {
public:
    explicit RadioButtonPeer(QWidget *parent) : QRadioButton(parent) { setAutoExclusive(false); }

    void show_state(HWND button) override
    {
        setText(text_of(button));
        // With auto-exclusivity off, unchecking works even while no other button of the group is
        // checked; Qt would otherwise ignore it.
        setChecked(check_of(button) == BST_CHECKED);
        setDown(pushed(button));
    }
};

class GroupBoxPeer final : public QGroupBox, public ShowsControlState {
public:
    using QGroupBox::QGroupBox;

    void show_state(HWND button) override { setTitle(text_of(button)); }
};

} // namespace

std::unique_ptr<QWidget> make_button_peer(DWORD style, QWidget *parent)
{
    // Tested before the type because it is a separate flag: a BS_AUTOCHECKBOX with BS_PUSHLIKE
    // becomes a push button, not a check box.
    if (style & BS_PUSHLIKE)
        return std::make_unique<PushButtonPeer>(parent);
    switch (style & BS_TYPEMASK) {
    case BS_PUSHBUTTON:
    case BS_DEFPUSHBUTTON:
    case BS_PUSHBOX:
        return std::make_unique<PushButtonPeer>(parent);
    case BS_CHECKBOX:
    case BS_AUTOCHECKBOX:
    case BS_3STATE:
    case BS_AUTO3STATE:
        return std::make_unique<CheckBoxPeer>(parent);
    case BS_RADIOBUTTON:
    case BS_AUTORADIOBUTTON:
        return std::make_unique<RadioButtonPeer>(parent);
    case BS_GROUPBOX:
        return std::make_unique<GroupBoxPeer>(parent);
    default:
        return nullptr;
    }
}

} // namespace ui::qt
