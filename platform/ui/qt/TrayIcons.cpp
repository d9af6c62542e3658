/*
 * Mirrors the shell's tray icons as QSystemTrayIcon objects, keyed by window and id.
 * install_tray_backing registers the one backing; its notices run on Qt's thread, where show makes
 * or updates an icon and forget drops it. A person's click goes back the other way, through
 * action_of to act_on_tray_icon, and a false answer there removes the icon.
 */
#include "ui/qt/TrayIcons.h"

#include "win32/shell32/TrayBacking.h"

#include <windows.h>

#include <QApplication>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QSystemTrayIcon>
#include <QThread>

#include <map>
#include <memory>

namespace ui::qt {
namespace {

constexpr int tray_icon_size = 16;

// The icon is drawn by gdi32 into 32-bit top-down pixels that the image is made from.
QIcon qicon_of(HICON icon)
{
    if (!icon)
        return {};
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = tray_icon_size;
    // A negative height makes the rows run from the top down, the order QImage reads them in.
    info.bmiHeader.biHeight = -tray_icon_size;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void *bits = nullptr;
    HBITMAP pixels = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!pixels)
        return {};
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ previous = SelectObject(dc, pixels);
    DrawIconEx(dc, 0, 0, icon, tray_icon_size, tray_icon_size, 0, nullptr, DI_NORMAL);
    QImage image(static_cast<const uchar *>(bits), tray_icon_size, tray_icon_size, QImage::Format_ARGB32);
    // The image only wraps the bitmap's memory, which DeleteObject frees below, so the icon is
    // made from a copy.
    QIcon drawn(QPixmap::fromImage(image.copy()));
    // The bitmap is taken out of the DC first, as GDI does not delete a bitmap that is still
    // selected.
    SelectObject(dc, previous);
    DeleteDC(dc);
    DeleteObject(pixels);
    return drawn;
}

host::TrayAction action_of(QSystemTrayIcon::ActivationReason reason)
{
    switch (reason) {
    case QSystemTrayIcon::DoubleClick:
        return host::TrayAction::double_click;
    case QSystemTrayIcon::Context:
        return host::TrayAction::right_click;
    // Whatever is neither a double click nor a context request counts as a plain click, a middle
    // click included.
    default:
        return host::TrayAction::click;
    }
}

class QtTrayBacking final : public win32::shell::TrayBacking {
public:
    void icon_shown(const win32::shell::ShownTrayIcon &icon) override
    {
        // The icon's data is captured by copy, since queued work may run after the caller's object
        // has gone.
        on_qt_thread([this, icon] { show(icon); });
    }

    void icon_removed(HWND window, UINT id) override
    {
        on_qt_thread([this, window, id] { forget(window, id); });
    }

    std::size_t count() const { return shown_.size(); }

    QRect geometry(HWND window, UINT id) const
    {
        auto found = shown_.find({window, id});
        return found == shown_.end() ? QRect() : found->second->geometry();
    }

private:
    template <typename Work>
    static void on_qt_thread(Work work)
    {
        if (QThread::currentThread() == qApp->thread())
            work();
        else
            QMetaObject::invokeMethod(qApp, work, Qt::QueuedConnection);
    }

    void show(const win32::shell::ShownTrayIcon &icon)
    {
        // Checked before shown_ is touched, so that without a tray no entry is made and count
        // stays 0.
        if (!QSystemTrayIcon::isSystemTrayAvailable())
            return;
        // Gives an empty pointer for a new pair. A known pair keeps its object and its connection,
        // and only the picture and the tip are replaced.
        auto &tray = shown_[{icon.window, icon.id}];
        if (!tray) {
            tray = std::make_unique<QSystemTrayIcon>();
            HWND window = icon.window;
            UINT id = icon.id;
            // An icon whose window has gone goes when a person reaches for it, as Windows's do.
            QObject::connect(tray.get(), &QSystemTrayIcon::activated,
                             [this, window, id](QSystemTrayIcon::ActivationReason why) {
                                 if (!win32::shell::act_on_tray_icon(window, id, action_of(why)))
                                     forget(window, id);
                             });
        }
        tray->setIcon(qicon_of(icon.icon));
        tray->setToolTip(QString::fromStdString(icon.tip));
        tray->show();
    }

    // Deleted later: the icon may be inside its own signal.
    void forget(HWND window, UINT id)
    {
        auto found = shown_.find({window, id});
        if (found == shown_.end())
            return;
        // release passes the object to Qt's deferred deletion; erasing the entry with the pointer
        // still in it would delete the object at once.
        found->second.release()->deleteLater();
        shown_.erase(found);
    }

    std::map<std::pair<HWND, UINT>, std::unique_ptr<QSystemTrayIcon>> shown_;
};

QtTrayBacking &tray_backing()
{
    static QtTrayBacking backing;
    return backing;
}

} // namespace

void install_tray_backing()
{
    win32::shell::set_tray_backing(&tray_backing());
}

std::size_t shown_tray_icons()
{
    return tray_backing().count();
}

// An icon without an entry in shown_ gives an empty rectangle.
QRect tray_icon_geometry(HWND window, UINT id)
{
    return tray_backing().geometry(window, id);
}

} // namespace ui::qt
