// What the dialogs' picture tests share: the Qt backing started once per program, the open
// dialog saved as a PNG in the test's temporary folder (KORVANA_PICTURES names another folder to
// keep them), and the saved pictures read back as a person would see them.
#pragma once

#include "DialogPerson.h"

#include "ui/qt/QtBacking.h"
#include "ui/qt/WindowBacking.h"

#include <QColor>
#include <QImage>
#include <QString>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace app::testing {

inline std::filesystem::path picture_path(const std::string &name)
{
    const char *folder = std::getenv("KORVANA_PICTURES");
    return std::filesystem::path(folder ? folder : ::testing::TempDir()) / (name + ".png");
}

// A dialog fixture with the Qt backing under it and the pictures its steps saved.
template <typename DialogFixture> class DialogPicturesOn : public DialogFixture {
protected:
    void SetUp() override
    {
        static int argc = 1;
        static char name[] = "app_picture_tests";
        static char *argv[] = {name, nullptr};
        static bool started = (ui::qt::use_qt_backing(argc, argv), true);
        ASSERT_TRUE(started);
        DialogFixture::SetUp();
    }

    // Saves the open dialog (the one with the focus) as `name`.
    Step save_as(const std::string &name)
    {
        return [this, name](HWND dialog) {
            std::filesystem::path path = picture_path(name);
            std::filesystem::remove(path);
            if (ui::qt::save_window_png(dialog, path.string()))
                saved.push_back(path);
        };
    }

    static QImage image_of(const std::filesystem::path &path) { return QImage(QString::fromStdString(path.string())); }
    // The picture's colour at a point; an invalid colour when the picture cannot be read.
    static QColor colour_at(const std::filesystem::path &path, int x, int y)
    {
        QImage image = image_of(path);
        return image.isNull() ? QColor() : image.pixelColor(x, y);
    }

    std::vector<std::filesystem::path> saved;
};

} // namespace app::testing
