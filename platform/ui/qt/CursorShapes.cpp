// The system cursor SetCursor chose, shown as the application's pointer: the arrow is Qt's own
// pointer, any other one overrides it until SetCursor goes back to the arrow.
#include "ui/qt/QtBacking.h"

#include <QGuiApplication>

#include <optional>

namespace ui::qt {
namespace {

struct Shape {
    WORD system_cursor;
    Qt::CursorShape shape;
};

constexpr Shape shapes[] = {
    {32513, Qt::IBeamCursor},         // IDC_IBEAM
    {32514, Qt::WaitCursor},          // IDC_WAIT
    {32515, Qt::CrossCursor},         // IDC_CROSS
    {32646, Qt::SizeAllCursor},       // IDC_SIZEALL
    {32648, Qt::ForbiddenCursor},     // IDC_NO
    {32649, Qt::PointingHandCursor},  // IDC_HAND
    {32650, Qt::BusyCursor},          // IDC_APPSTARTING
};
constexpr WORD no_cursor = 0;

std::optional<Qt::CursorShape> override_for(WORD system_cursor)
{
    if (system_cursor == no_cursor)
        return Qt::BlankCursor;
    for (const Shape &known : shapes)
        if (known.system_cursor == system_cursor)
            return known.shape;
    return std::nullopt;
}

} // namespace

void QtBacking::cursor_changed(WORD system_cursor)
{
    std::optional<Qt::CursorShape> shape = override_for(system_cursor);
    if (!shape) {
        while (QGuiApplication::overrideCursor())
            QGuiApplication::restoreOverrideCursor();
        return;
    }
    if (QGuiApplication::overrideCursor())
        QGuiApplication::changeOverrideCursor(QCursor(*shape));
    else
        QGuiApplication::setOverrideCursor(QCursor(*shape));
}

} // namespace ui::qt
