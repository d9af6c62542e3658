#include "ui/qt/EditPeer.h"

#include "ui/qt/ControlPeer.h"

#include "base/Wipe.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextCursor>

namespace ui::qt {
namespace {

struct Selection {
    int start;
    int end;
};

// EM_GETSEL counts bytes of the ANSI text; the code page is UTF-8, so a character is counted as
// the bytes before it.
Selection selection_of(HWND edit, const QString &text)
{
    DWORD start = 0;
    DWORD end = 0;
    SendMessageA(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    QByteArray bytes = text.toUtf8();
    auto characters = [&bytes](DWORD offset) {
        return QString::fromUtf8(bytes.left(static_cast<qsizetype>(std::min<DWORD>(offset, bytes.size())))).size();
    };
    return {static_cast<int>(characters(start)), static_cast<int>(characters(end))};
}

Qt::Alignment alignment_of(DWORD style)
{
    if (style & ES_RIGHT)
        return Qt::AlignRight | Qt::AlignVCenter;
    if (style & ES_CENTER)
        return Qt::AlignHCenter | Qt::AlignVCenter;
    return Qt::AlignLeft | Qt::AlignVCenter;
}

// A password shows as the control's own character once per character typed (EM_GETPASSWORDCHAR),
// not as Qt's bullet; a character of 0 shows the text itself.
char password_mark(HWND edit, DWORD style)
{
    if (!(style & ES_PASSWORD))
        return 0;
    return static_cast<char>(SendMessageA(edit, EM_GETPASSWORDCHAR, 0, 0));
}

// The characters of UTF-8 bytes, a lead byte counting for its whole character.
int characters_in(const base::WipedBytes &bytes, std::size_t count)
{
    int characters = 0;
    for (std::size_t i = 0; i < std::min(count, bytes.size()); i++)
        if ((static_cast<unsigned char>(bytes[i]) & 0xC0) != 0x80)
            characters++;
    return characters;
}

// Where a masked password's marks and selection lie. Its text is read into wiped storage and
// only its shape leaves it, so no copy of it stays in the widget or the heap.
struct MaskedShape {
    int length;
    Selection selected;
};

MaskedShape shape_of_password(HWND edit)
{
    auto length = static_cast<std::size_t>(SendMessageA(edit, WM_GETTEXTLENGTH, 0, 0));
    base::WipedBytes text(length + 1);
    auto copied = static_cast<std::size_t>(
        SendMessageA(edit, WM_GETTEXT, static_cast<WPARAM>(text.size()), reinterpret_cast<LPARAM>(text.data())));
    text.resize(std::min(copied, length));
    DWORD start = 0;
    DWORD end = 0;
    SendMessageA(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    MaskedShape shape{characters_in(text, text.size()), {characters_in(text, start), characters_in(text, end)}};
    return shape;
}

class LineEditPeer final : public QLineEdit, public ShowsControlState {
public:
    using QLineEdit::QLineEdit;

    void show_state(HWND edit) override
    {
        DWORD style = style_of(edit);
        setReadOnly(style & ES_READONLY);
        setAlignment(alignment_of(style));
        if (char mark = password_mark(edit, style); mark != 0) {
            MaskedShape shape = shape_of_password(edit);
            setText(QString(shape.length, QChar::fromLatin1(mark)));
            setSelection(shape.selected.start, shape.selected.end - shape.selected.start);
            return;
        }
        QString text = text_of(edit);
        setText(text);
        Selection selected = selection_of(edit, text);
        setSelection(selected.start, selected.end - selected.start);
    }
};

class TextEditPeer final : public QPlainTextEdit, public ShowsControlState {
public:
    using QPlainTextEdit::QPlainTextEdit;

    void show_state(HWND edit) override
    {
        setReadOnly(style_of(edit) & ES_READONLY);
        QString text = text_of(edit);
        Selection selected = selection_of(edit, text);
        // Windows ends lines with CR LF; the widget with LF. Offsets before each line end shift by one.
        int shifted_start = selected.start - static_cast<int>(text.left(selected.start).count(QStringLiteral("\r\n")));
        int shifted_end = selected.end - static_cast<int>(text.left(selected.end).count(QStringLiteral("\r\n")));
        setPlainText(QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
        QTextCursor cursor = textCursor();
        cursor.setPosition(shifted_start);
        cursor.setPosition(shifted_end, QTextCursor::KeepAnchor);
        setTextCursor(cursor);
    }
};

} // namespace

std::unique_ptr<QWidget> make_edit_peer(DWORD style, QWidget *parent)
{
    if (style & ES_MULTILINE)
        return std::make_unique<TextEditPeer>(parent);
    return std::make_unique<LineEditPeer>(parent);
}

} // namespace ui::qt
