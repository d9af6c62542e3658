#include "ui/qt/StaticPeer.h"

#include "ui/qt/ControlPeer.h"

#include <QLabel>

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
class TextPeer final : public QLabel, public ShowsControlState {
public:
    explicit TextPeer(QWidget *parent) : QLabel(parent)
    {
        setAttribute(Qt::WA_TranslucentBackground);
        setAutoFillBackground(false);
    }

    void show_state(HWND label) override
    {
        DWORD style = style_of(label);
        DWORD type = style & SS_TYPEMASK;
        setAlignment(alignment_of(type));
        setWordWrap(type != SS_LEFTNOWORDWRAP && type != SS_SIMPLE);
        QString text = text_of(label);
        // Qt's labels take no mnemonics; without SS_NOPREFIX Windows underlines and hides the '&'.
        if (!(style & SS_NOPREFIX)) {
            text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
            text.remove(QLatin1Char('&'));
            text.replace(QLatin1Char('\x01'), QLatin1Char('&'));
        }
        setText(text);
        setFrameStyle(style & SS_SUNKEN ? QFrame::Panel | QFrame::Sunken : QFrame::NoFrame);
    }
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
