// 10,000 rows of three columns put into a report list view through LVM_INSERTITEM and
// LVM_SETITEMTEXT and shown by the Qt backing, beside the same rows put straight into a Qt tree
// view's item model and shown: the median time from the first row to the painted list. Making
// the windows and taking them down is outside the time. The goal is a median within twice the
// bare item view's.
#include "MedianRatio.h"
#include "PeerTiming.h"

#include "ui/qt/WindowBacking.h"

#include <windows.h>
#include <commctrl.h>

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QStandardItemModel>
#include <QTreeView>

#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// Times two ways of filling a three-column list with the same texts: window messages to a list
// view, and items appended to a Qt model. Each iteration makes a fresh window, lets it paint
// empty, starts the clock, fills it, lets it paint again and records the time by benchmark name.
// Main puts the Qt backing in place and registers the frame class before the runs, then compares
// the two medians.
constexpr int rows = 10000;
constexpr int columns = 3;
constexpr int width = 480;
constexpr int height = 360;
constexpr double goal_ratio = 2.0;
constexpr char frame_class[] = "KorvanaBenchListFrame";

using steady = std::chrono::steady_clock;

// The texts of a row's cells: a name, a size and a kind, as a volume list shows them.
std::vector<std::string> &cells()
{
    // Built once, on the first call, as one flat run of cells where a cell's index is row *
    // columns + column. Row 3 holds "volume3.kv", "12288" and "File" at indexes 9, 10 and 11.
    static std::vector<std::string> all = [] {
        std::vector<std::string> made;
        for (int row = 0; row < rows; ++row) {
            made.push_back("volume" + std::to_string(row) + ".kv");
            made.push_back(std::to_string(row * 4096));
            made.push_back(row % 2 ? "File" : "Partition");
        }
        return made;
    }();
    return all;
}

HWND make_list(HWND frame)
{
    HWND list = CreateWindowExA(0, WC_LISTVIEWA, "", WS_CHILD | WS_VISIBLE | LVS_REPORT, 0, 0, width, height, frame,
                                nullptr, nullptr, nullptr);
    const char *headings[columns] = {"Name", "Size", "Kind"};
    for (int column = 0; column < columns; ++column) {
        LVCOLUMNA info{};
        info.mask = LVCF_TEXT | LVCF_WIDTH;
        // The structure also serves for reading headings back, so its text pointer is not const;
        // inserting only reads the text.
        info.pszText = const_cast<LPSTR>(headings[column]);
        info.cx = width / columns;
        SendMessageA(list, LVM_INSERTCOLUMNA, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&info));
    }
    return list;
}

// Inserting an item sets only its first column, so each row takes one insert and two text
// messages. Row 2 inserts texts[6], then sets texts[7] and texts[8].
void fill_through_messages(HWND list)
{
    auto &texts = cells();
    for (int row = 0; row < rows; ++row) {
        // A fresh structure for each row puts iSubItem back to 0, which an insert requires; the
        // inner loop leaves it at 2.
        LVITEMA item{};
        item.mask = LVIF_TEXT;
        item.iItem = row;
        item.pszText = texts[static_cast<std::size_t>(row * columns)].data();
        // The list answers with the index the row really got, and the other columns are addressed
        // by that.
        auto at = static_cast<WPARAM>(SendMessageA(list, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item)));
        for (int column = 1; column < columns; ++column) {
            item.iSubItem = column;
            item.pszText = texts[static_cast<std::size_t>(row * columns + column)].data();
            SendMessageA(list, LVM_SETITEMTEXTA, at, reinterpret_cast<LPARAM>(&item));
        }
    }
}

void ListViewFilledThroughMessages(benchmark::State &state)
{
    for (auto _ : state) {
        HWND frame = CreateWindowExA(0, frame_class, "List", WS_POPUP | WS_VISIBLE, 100, 100, width, height, nullptr,
                                     nullptr, nullptr, nullptr);
        HWND list = make_list(frame);
        // The empty list is painted before the clock starts, so the window's first showing is not
        // counted.
        bench::let_everything_paint();
        auto started = steady::now();
        fill_through_messages(list);
        // Inside the timed stretch, because the goal is about a painted list and not merely a
        // filled one.
        bench::let_everything_paint();
        bench::record_peer_time(state, "ListViewFilledThroughMessages", steady::now() - started);
        // Destroying the frame takes its child list with it; the wait after it clears what is left
        // over, so the next iteration does not pay for it.
        DestroyWindow(frame);
        bench::let_everything_paint();
    }
}

void QtItemViewFilledDirectly(benchmark::State &state)
{
    auto &texts = cells();
    for (auto _ : state) {
        auto view = std::make_unique<QTreeView>();
        auto model = std::make_unique<QStandardItemModel>(0, columns);
        model->setHorizontalHeaderLabels({"Name", "Size", "Kind"});
        view->setRootIsDecorated(false);
        // Lets the view take one row's height for all of them instead of measuring each row.
        view->setUniformRowHeights(true);
        view->setModel(model.get());
        view->setGeometry(100, 100, width, height);
        view->show();
        QCoreApplication::processEvents();
        auto started = steady::now();
        for (int row = 0; row < rows; ++row) {
            QList<QStandardItem *> cells_of_row;
            for (int column = 0; column < columns; ++column)
                cells_of_row << new QStandardItem(QString::fromStdString(texts[static_cast<std::size_t>(row * columns + column)]));
            model->appendRow(cells_of_row); // the model owns the items
        }
        QCoreApplication::processEvents();
        bench::record_peer_time(state, "QtItemViewFilledDirectly", steady::now() - started);
        // The view does not own the model, so it is taken down first and never points at a deleted
        // one.
        view.reset();
        model.reset();
        QCoreApplication::processEvents();
    }
}

// Manual time makes the library count only what record_peer_time reports, which leaves window
// creation and teardown out.
BENCHMARK(ListViewFilledThroughMessages)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(QtItemViewFilledDirectly)->Unit(benchmark::kMillisecond)->UseManualTime();

// Must run before the first frame is created, since frames are made by this class name. The
// default procedure is enough for a frame that only holds the list.
void register_frame_class()
{
    WNDCLASSA frame{};
    frame.lpfnWndProc = DefWindowProcA;
    frame.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    frame.lpszClassName = frame_class;
    RegisterClassA(&frame);
}

} // namespace

int main(int argc, char **argv)
{
    ui::qt::use_qt_backing(argc, argv);
    register_frame_class();
    bench::run_five_times(argc, argv);
    // The names must match those given to record_peer_time: an unknown key yields an empty list, a
    // median of 0 and "not measured". Each median covers every recorded iteration, not one figure
    // per repetition.
    bench::print_ratio_goal("ListViewFilledThroughMessages", bench::median_of(bench::peer_times()["ListViewFilledThroughMessages"]),
                            "QtItemViewFilledDirectly", bench::median_of(bench::peer_times()["QtItemViewFilledDirectly"]),
                            "us median to a filled list", goal_ratio);
    return 0;
}
