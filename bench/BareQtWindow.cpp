// The baseline of the start-up benchmark: a bare Qt program that shows one window, says "shown"
// once the window is exposed, and ends.
#include <QApplication>
#include <QWidget>
#include <QWindow>

#include <cstdio>

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    QWidget window;
    window.resize(840, 550);
    window.setWindowTitle("Bare");
    window.show();
    while (!window.isVisible() || !window.windowHandle() || !window.windowHandle()->isExposed())
        QApplication::processEvents();
    std::printf("shown\n");
    std::fflush(stdout);
    return 0;
}
