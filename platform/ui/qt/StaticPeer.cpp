#include "ui/qt/StaticPeer.h"

#include "ui/qt/ControlPeer.h"
#include "ui/qt/ParentColours.h"

#include <QLabel>
#include <QPainter>
#include <QStyle>
#include <QTextLayout>

#include <utility>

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
    // The text as the static control's DrawText lays it out: lines as tall as the font's ascent and
    // descent, the leading Qt would add left out, so that a text measured by DrawText (as a message
    // box measures its text) fits the rectangle it was measured for. The mnemonic is underlined
    // where the style shows them, in the colours the parent's WM_CTLCOLORSTATIC answer gives (a
    // disabled label stays grey).
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        auto colours = label_ ? ask_parent_colours(label_, WM_CTLCOLORSTATIC) : std::nullopt;
        if (colours && colours->background)
            painter.fillRect(rect(), *colours->background);
        drawFrame(&painter);
        QRect area = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
        QTextLayout layout;
        lay_out(layout, area.width());
        if (colours && isEnabled() && colours->text_background)
            painter.fillRect(layout.boundingRect().translated(area.topLeft()), *colours->text_background);
        QColor ink = colours && isEnabled() ? colours->text : palette().color(isEnabled() ? QPalette::Active
                                                                                          : QPalette::Disabled,
                                                                             foregroundRole());
        painter.setPen(ink);
        painter.setClipRect(area);
        layout.draw(&painter, area.topLeft());
    }

private:
    // The shown text, each line break Windows takes as one, and the place of the underlined
    // mnemonic in it (-1 for none).
    std::pair<QString, int> shown_text() const
    {
        QString shown;
        int mnemonic = -1;
        for (int i = 0; i < marked_text_.size(); ++i) {
            QChar c = marked_text_[i];
            if (with_prefix_ && c == QLatin1Char('&') && i + 1 < marked_text_.size()) {
                c = marked_text_[++i];
                if (c != QLatin1Char('&') && mnemonic < 0)
                    mnemonic = static_cast<int>(shown.size());
            } else if (c == QLatin1Char('\r')) {
                if (i + 1 < marked_text_.size() && marked_text_[i + 1] == QLatin1Char('\n'))
                    ++i;
                c = QChar::LineSeparator;
            } else if (c == QLatin1Char('\n')) {
                c = QChar::LineSeparator;
            }
            shown += c;
        }
        return {shown, mnemonic};
    }

    void lay_out(QTextLayout &layout, int width) const
    {
        auto [shown, mnemonic] = shown_text();
        layout.setText(shown);
        layout.setFont(font());
        QTextOption option(alignment());
        option.setWrapMode(wordWrap() ? QTextOption::WordWrap : QTextOption::ManualWrap);
        layout.setTextOption(option);
        if (mnemonic >= 0 && style()->styleHint(QStyle::SH_UnderlineShortcut, nullptr, this)) {
            QTextLayout::FormatRange underline;
            underline.start = mnemonic;
            underline.length = 1;
            underline.format.setFontUnderline(true);
            layout.setFormats({underline});
        }
        QFontMetrics metrics(font());
        int line_height = metrics.ascent() + metrics.descent();
        int top = 0;
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            line.setPosition(QPointF(0, top));
            top += line_height;
        }
        layout.endLayout();
    }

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
