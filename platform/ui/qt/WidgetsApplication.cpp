#include "ui/qt/WidgetsApplication.h"

#include "ui/qt/Fonts.h"

#include "win32/gdi32/FontFaces.h"

#include <QApplication>
#include <QStyleFactory>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

namespace ui::qt {
namespace {

constexpr char dialog_face[] = "MS Sans Serif";
constexpr int dialog_points = 8;

// Qt warns without a runtime folder; a private one in the temporary folder stands in for it.
void give_runtime_folder()
{
    if (std::getenv("XDG_RUNTIME_DIR"))
        return;
    std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("korvana-runtime-" + std::to_string(getuid()));
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all, std::filesystem::perm_options::replace,
                                 error);
    setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
}

void apply_look(QApplication &application)
{
    application.setStyle(QStyleFactory::create("Fusion"));
    gdi::FontSpec dialog_font;
    dialog_font.family = gdi::installed_face(dialog_face);
    dialog_font.height = gdi::height_of_points(dialog_points);
    QApplication::setFont(font_of(dialog_font));
}

} // namespace

void start_widgets_application(int &argc, char **argv)
{
    if (QCoreApplication::instance()) {
        std::fprintf(stderr, "korvana: the Qt backing needs its own QApplication, made before any other\n");
        std::abort();
    }
    give_runtime_folder();
    // Qt's own dispatcher without GLib wakes fastest and keeps the tightest tail.
    setenv("QT_NO_GLIB", "1", 1);
    // Never destroyed: Qt's own globals made after it (input devices, fonts) go first at exit, and
    // an application destroyed after them reads freed memory. The process's end frees it.
    static QApplication &application = *new QApplication(argc, argv);
    apply_look(application);
}

} // namespace ui::qt
