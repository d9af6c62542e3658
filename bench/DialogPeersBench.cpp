// A dialog-like window of 30 child windows made through the window model and shown by the Qt
// backing, beside the same 31 Qt widgets built and shown directly: the median time from the
// first creation to the painted window. Taking them down is outside the time. The goal is a
// median within three times the bare widgets'.
#include "MedianRatio.h"
#include "PeerTiming.h"

#include "ui/qt/WindowBacking.h"

#include <windows.h>

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QWidget>

#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int children = 30;
// Column count shared by place_of, which wraps the index into rows, and by the dialog size below,
// so the grid and its frame agree.
constexpr int columns = 3;
constexpr int child_width = 120;
constexpr int child_height = 24;
constexpr int spacing = 6;
constexpr double goal_ratio = 3.0;
constexpr char class_name[] = "KorvanaBenchDialogPart";

using steady = std::chrono::steady_clock;

// Row-major grid cell in the dialog's client coordinates. Index 4 falls in column 1 of row 1: x =
// 6 + 126 = 132, y = 6 + 30 = 36. Both benchmarks place their parts through it, so the layouts are
// the same.
QRect place_of(int index)
{
    int x = spacing + (index % columns) * (child_width + spacing);
    int y = spacing + (index / columns) * (child_height + spacing);
    return {x, y, child_width, child_height};
}

constexpr int dialog_width = spacing + columns * (child_width + spacing);
// Rows are rounded up so that a partly filled last row still fits: (30 + 2) / 3 = 10 rows give 6 +
// 10 * 30 = 306, and the width is 6 + 3 * 126 = 384.
constexpr int dialog_height = spacing + (children + columns - 1) / columns * (child_height + spacing);

void ModelDialogShownByQt(benchmark::State &state)
{
    for (auto _ : state) {
        auto started = steady::now();
        // Created without WS_VISIBLE, so the children, though marked visible, stay off the screen
        // until ShowWindow reveals the whole dialog at once.
        HWND dialog = CreateWindowExA(0, class_name, "Dialog", WS_POPUP | WS_CAPTION, 100, 100, dialog_width,
                                      dialog_height, nullptr, nullptr, nullptr, nullptr);
        for (int i = 0; i < children; ++i) {
            QRect at = place_of(i);
            CreateWindowExA(0, class_name, "", WS_CHILD | WS_VISIBLE, at.x(), at.y(), at.width(), at.height(), dialog,
                            nullptr, nullptr, nullptr);
        }
        ShowWindow(dialog, SW_SHOW);
        bench::let_everything_paint();
        // The name must match the key main looks up in peer_times().
        bench::record_peer_time(state, "ModelDialogShownByQt", steady::now() - started);
        DestroyWindow(dialog);
        bench::let_everything_paint();
    }
}

void QtWidgetsBuiltDirectly(benchmark::State &state)
{
    for (auto _ : state) {
        auto started = steady::now();
        // Not shown until the parts exist: Qt shows children made beforehand together with their
        // parent, while ones added later would each need their own show().
        auto dialog = std::make_unique<QWidget>();
        dialog->setWindowTitle("Dialog");
        dialog->setGeometry(100, 100, dialog_width, dialog_height);
        dialog->setAutoFillBackground(true);
        for (int i = 0; i < children; ++i) {
            auto *part = new QWidget(dialog.get()); // owned by the dialog
            part->setGeometry(place_of(i));
            part->setAutoFillBackground(true);
        }
        dialog->show();
        QCoreApplication::processEvents();
        bench::record_peer_time(state, "QtWidgetsBuiltDirectly", steady::now() - started);
        // Deletes the 30 parts along with the dialog, after the time is recorded.
        dialog.reset();
        QCoreApplication::processEvents();
    }
}

// Manual time keeps the library's own clock, which would take in the teardown, out of the result.
BENCHMARK(ModelDialogShownByQt)->Unit(benchmark::kMicrosecond)->UseManualTime();
BENCHMARK(QtWidgetsBuiltDirectly)->Unit(benchmark::kMicrosecond)->UseManualTime();

void register_part_class()
{
    WNDCLASSA part{};
    part.lpfnWndProc = DefWindowProcA;
    part.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    part.lpszClassName = class_name;
    RegisterClassA(&part);
}

} // namespace

int main(int argc, char **argv)
{
    ui::qt::use_qt_backing(argc, argv);
    // CreateWindowExA fails for an unregistered class, so this has to come before the benchmarks
    // run.
    register_part_class();
    bench::run_five_times(argc, argv);
    bench::print_ratio_goal("ModelDialogShownByQt", bench::median_of(bench::peer_times()["ModelDialogShownByQt"]),
                            "QtWidgetsBuiltDirectly", bench::median_of(bench::peer_times()["QtWidgetsBuiltDirectly"]),
                            "us median to a shown dialog", goal_ratio);
    return 0;
}
