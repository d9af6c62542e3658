#include "ui/qt/StaticPeer.h"

#include "ui/qt/ControlPeer.h"
#include "ui/qt/ParentColours.h"

#include <QLabel>
#include <QPainter>
#include <QStyle>

namespace ui::qt {
namespace {

Qt::Alignment alignment_of(DWORD type)
{
    switch (type) {
    case SS_CENTER:
        return Qt::AlignHCenter | Qt::AlignTop;
    case SS_RIGHT:
        return Qt::AlignRight | Qt::AlignTop;
    default:
        return Qt::AlignLeft | Qt::AlignTop;
    }
}

// A label is see-through, so its parent's background shows behind the text as on Windows.
// Qt's labels take mnemonics only with a buddy, and would grab the key from the dialog: the
// label's text is the one Windows shows, and the peer draws the '&' underline itself.
class TextPeer final : public QLabel, public ShowsControlState {
public:
    explicit TextPeer(QWidget *parent) : QLabel(parent)
    {
        setAttribute(Qt::WA_TranslucentBackground);
        setAutoFillBackground(false);
    }

    void show_state(HWND label) override
    {
        label_ = label;
        DWORD style = style_of(label);
        DWORD type = style & SS_TYPEMASK;
        setAlignment(alignment_of(type));
        setWordWrap(type != SS_LEFTNOWORDWRAP && type != SS_SIMPLE);
        QString text = text_of(label);
        with_prefix_ = !(style & SS_NOPREFIX);
        marked_text_ = text;
        // Without SS_NOPREFIX Windows underlines the letter after a '&' and hides the '&'.
        if (with_prefix_) {
            text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
            text.remove(QLatin1Char('&'));
            text.replace(QLatin1Char('\x01'), QLatin1Char('&'));
        }
        setText(text);
        setFrameStyle(style & SS_SUNKEN ? QFrame::Panel | QFrame::Sunken : QFrame::NoFrame);
    }

protected:
    // As the style draws a button's label: the mnemonic underlined where the style shows them,
    // in the colours the parent's WM_CTLCOLORSTATIC answer gives (a disabled label stays grey).
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        auto colours = label_ ? ask_parent_colours(label_, WM_CTLCOLORSTATIC) : std::nullopt;
        if (colours && colours->background)
            painter.fillRect(rect(), *colours->background);
        drawFrame(&painter);
        int flags = static_cast<int>(alignment()) | (wordWrap() ? Qt::TextWordWrap : 0);
        if (with_prefix_) {
            flags |= Qt::TextShowMnemonic;
            if (!style()->styleHint(QStyle::SH_UnderlineShortcut, nullptr, this))
                flags |= Qt::TextHideMnemonic;
        }
        QRect area = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
        QPalette shades = palette();
        if (colours && isEnabled()) {
            shades.setColor(foregroundRole(), colours->text);
            if (colours->text_background)
                painter.fillRect(painter.boundingRect(area, flags, marked_text_), *colours->text_background);
        }
        style()->drawItemText(&painter, area, flags, shades, isEnabled(), marked_text_, foregroundRole());
    }

private:
    HWND label_ = nullptr;
    QString marked_text_;
    bool with_prefix_ = true;
};

class EtchedPeer final : public QFrame {
public:
    EtchedPeer(DWORD type, QWidget *parent) : QFrame(parent)
    {
        Shape shape = type == SS_ETCHEDHORZ ? HLine : type == SS_ETCHEDVERT ? VLine : Box;
        setFrameStyle(shape | Sunken);
    }
};

} // namespace

std::unique_ptr<QWidget> make_static_peer(DWORD style, QWidget *parent)
{
    DWORD type = style & SS_TYPEMASK;
    switch (type) {
    case SS_LEFT:
    case SS_CENTER:
    case SS_RIGHT:
    case SS_SIMPLE:
    case SS_LEFTNOWORDWRAP:
        return std::make_unique<TextPeer>(parent);
    case SS_ETCHEDHORZ:
    case SS_ETCHEDVERT:
    case SS_ETCHEDFRAME:
        return std::make_unique<EtchedPeer>(type, parent);
    default:
        return nullptr;
    }
}

} // namespace ui::qt
