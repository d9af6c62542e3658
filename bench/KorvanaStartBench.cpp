// Korvana.exe from its start to its main window shown on a machine, beside a bare Qt program
// showing one window, each started five times in turn; the medians and their ratio are printed.
// The splash's fixed 2 s is taken off Korvana's time, and so is the person at its password
// prompt: Korvana's time is its start to the prompt shown, plus the OK click's end to the main
// window shown. The typing before the click is the person's and is not counted.
//   korvana_start_bench
#include "Subprocess.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using host::testing::Subprocess;
using steady = std::chrono::steady_clock;

constexpr int runs = 5;
constexpr double splash_ms = 2000;
constexpr double goal_ratio = 10.0;

fs::path root;

std::string output_of(std::vector<std::string> arguments)
{
    Subprocess process(std::move(arguments), Subprocess::Errors::with_output);
    std::string text = process.read_all();
    process.wait();
    return text;
}

std::string tool(std::vector<std::string> arguments)
{
    arguments.insert(arguments.begin(), {KORVANA_MACHINE_TOOL, "--machine", root.string()});
    return output_of(std::move(arguments));
}

// The handle of the visible window whose listing line holds `what`.
std::string window_with(const std::string &what)
{
    std::string listing = tool({"ui", "windows"});
    std::size_t at = listing.find(what);
    if (at == std::string::npos)
        return "";
    std::size_t line = listing.rfind('\n', at);
    return listing.substr(line == std::string::npos ? 0 : line + 1, 16);
}

std::string wait_for(const std::string &what)
{
    for (;;) {
        std::string handle = window_with(what);
        if (!handle.empty())
            return handle;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

double ms_since(steady::time_point start)
{
    return std::chrono::duration<double, std::milli>(steady::now() - start).count();
}

void fill_in(const std::string &prompt, std::initializer_list<const char *> fields)
{
    for (const char *field : fields) {
        tool({"ui", "click", prompt, field});
        tool({"ui", "type", prompt, "secret12"});
    }
}

double korvana_once(bool first)
{
    auto start = steady::now();
    Subprocess program({KORVANA_MACHINE_TOOL, "--machine", root.string(), "run",
                        "C:\\Program Files\\Korvana\\Korvana.exe"});
    std::string prompt = wait_for("title \"Korvana Password\" visible");
    double to_prompt = ms_since(start) - splash_ms;
    if (first)
        fill_in(prompt, {"1042", "1043", "1044"});
    else
        fill_in(prompt, {"1048"});
    tool({"ui", "click", prompt, "1"});
    auto clicked = steady::now();
    wait_for("class KorvanaMainFrame title \"Korvana\" visible");
    double elapsed = to_prompt + ms_since(clicked);
    program.kill_now();
    program.wait();
    return elapsed;
}

double bare_once()
{
    auto start = steady::now();
    Subprocess program({BARE_QT_WINDOW});
    program.read_line();
    double elapsed = ms_since(start);
    program.wait();
    return elapsed;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main()
{
    std::string pattern = (fs::temp_directory_path() / "korvana-start-bench-XXXXXX").string();
    fs::path parent = ::mkdtemp(pattern.data());
    root = parent / "machine";
    output_of({KORVANA_MACHINE_TOOL, "create", root.string()});
    tool({"boot"});
    fs::path folder = root / "C" / "Program Files" / "Korvana";
    fs::create_directories(folder);
    fs::copy_file(KORVANA_PROGRAM, folder / "Korvana.exe");
    fs::copy_file(KORVDRV_IMAGE, folder / "Korvdrv.sys");
    output_of({KORVANA_INSTALL_KEYS, root.string(), "Software\\Korvana"});

    std::vector<double> korvana, bare;
    for (int run = 0; run < runs; ++run) {
        korvana.push_back(korvana_once(run == 0));
        bare.push_back(bare_once());
    }
    tool({"shutdown"});
    std::error_code ignored;
    fs::remove_all(parent, ignored);

    double ratio = median(korvana) / median(bare);
    std::printf("korvana start to main window (splash excluded): median %.1f ms\n", median(korvana));
    std::printf("bare Qt program showing one window:             median %.1f ms\n", median(bare));
    std::printf("goal korvana_start / bare_qt_window = %.1f / %.1f ms = %.2fx (goal at most %.2fx): %s\n",
                median(korvana), median(bare), ratio, goal_ratio, ratio <= goal_ratio ? "met" : "missed");
    return 0;
}
