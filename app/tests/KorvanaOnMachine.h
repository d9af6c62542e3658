// Korvana.exe installed on a machine of its own and started as a person starts it: `machine run`,
// its windows seen and driven through `machine ui`, its registry read back with `machine reg`.
#pragma once

#include "Subprocess.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace app::testing {

namespace fs = std::filesystem;
using host::testing::Subprocess;

inline constexpr const char *program_path = "C:\\Program Files\\Korvana\\Korvana.exe";
inline constexpr const char *app_password = "secret12";

class KorvanaOnMachine : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "korvana-app-XXXXXX").string();
        parent = ::mkdtemp(pattern.data());
        root = parent / "machine";
        ASSERT_EQ(run({KORVANA_MACHINE_TOOL, "create", root.string()}).status, 0);
    }

    void TearDown() override
    {
        programs.clear();
        tool({"shutdown"});
        std::error_code ignored;
        fs::remove_all(parent, ignored);
    }

    // Windows' version in the machine's configuration, before it boots.
    void set_windows_major(int major)
    {
        fs::path conf = root / "machine.conf";
        std::ifstream in(conf);
        std::stringstream text;
        text << in.rdbuf();
        std::string all = text.str();
        auto at = all.find("major = 5");
        ASSERT_NE(at, std::string::npos);
        all.replace(at, 9, "major = " + std::to_string(major));
        std::ofstream(conf) << all;
    }

    // What an installer leaves: the program and its driver in one folder, the program's key and
    // the system's own Run key.
    void install()
    {
        ASSERT_EQ(tool({"boot"}).status, 0);
        folder = root / "C" / "Program Files" / "Korvana";
        fs::create_directories(folder);
        fs::copy_file(KORVANA_PROGRAM, folder / "Korvana.exe");
        fs::copy_file(KORVDRV_IMAGE, folder / "Korvdrv.sys");
        ASSERT_EQ(run({KORVANA_INSTALL_KEYS, root.string(), "Software\\Korvana",
                       "Software\\Microsoft\\Windows\\CurrentVersion\\Run"})
                      .status,
                  0);
    }

    // Starts the program with the arguments and leaves it running.
    void start(std::vector<std::string> arguments = {})
    {
        arguments.insert(arguments.begin(), {KORVANA_MACHINE_TOOL, "--machine", root.string(), "run", program_path});
        programs.push_back(std::make_unique<Subprocess>(std::move(arguments), Subprocess::Errors::with_output));
    }
    // Runs the program to its end and gives its exit status.
    int run_to_end(std::vector<std::string> arguments)
    {
        start(std::move(arguments));
        return programs.back()->wait();
    }

    // The first start: the splash, then the application password set up.
    void start_first_time(std::vector<std::string> arguments = {})
    {
        start(std::move(arguments));
        std::string setup = wait_for_window("Korvana Password");
        ASSERT_FALSE(setup.empty()) << windows();
        for (const char *field : {"1042", "1043"}) {
            ui({"click", setup, field});
            ui({"type", setup, app_password});
        }
        ui({"click", setup, "1044"});
        ui({"type", setup, "hint"});
        ui({"click", setup, "1"});
        ASSERT_FALSE(wait_for_main_window().empty()) << windows();
    }

    // The password prompt of a later start answered.
    void answer_password_prompt(const std::string &password)
    {
        std::string prompt = wait_for_window("Korvana Password");
        ASSERT_FALSE(prompt.empty()) << windows();
        ui({"type", prompt, password});
        ui({"click", prompt, "1"});
    }

    struct Outcome {
        int status;
        std::string output;
    };
    static Outcome run(std::vector<std::string> arguments)
    {
        Subprocess process(std::move(arguments), Subprocess::Errors::with_output);
        std::string output = process.read_all();
        return {process.wait(), output};
    }
    Outcome tool(std::vector<std::string> arguments)
    {
        arguments.insert(arguments.begin(), {KORVANA_MACHINE_TOOL, "--machine", root.string()});
        return run(std::move(arguments));
    }
    Outcome ui(std::vector<std::string> arguments)
    {
        arguments.insert(arguments.begin(), "ui");
        return tool(std::move(arguments));
    }
    std::string windows() { return ui({"windows"}).output; }
    std::string registry(const std::string &key) { return tool({"reg", "export", key}).output; }

    // The handle of the first visible window with the title, waiting up to 20 s for it.
    std::string wait_for_window(const std::string &title, const std::string &klass = "")
    {
        for (int tries = 0; tries < 200; ++tries) {
            std::istringstream lines(windows());
            for (std::string line; std::getline(lines, line);)
                if (line.find("title \"" + title + "\" visible") != std::string::npos &&
                    (klass.empty() || line.find("class " + klass + " ") != std::string::npos))
                    return line.substr(0, 16);
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return "";
    }
    std::string wait_for_main_window() { return wait_for_window("Korvana", "KorvanaMainFrame"); }
    // Whether the main window is listed hidden, waiting up to 20 s for it.
    bool wait_for_hidden_main_window()
    {
        for (int tries = 0; tries < 200; ++tries) {
            if (windows().find("class KorvanaMainFrame title \"Korvana\" hidden") != std::string::npos)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return false;
    }
    // The box the program shows now, its text, after it was answered with OK.
    std::string answer_box()
    {
        std::string box = wait_for_window("Korvana", "#32770");
        if (box.empty())
            return "no box";
        std::string text = ui({"controls", box}).output;
        ui({"click", box, "1"});
        return text;
    }
    // Whether a window of the class is listed at all, shown or hidden, after up to `tries` looks.
    bool window_of_class_goes_away(const std::string &klass, int tries = 200)
    {
        for (; tries > 0; --tries) {
            if (windows().find("class " + klass + " ") == std::string::npos)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return false;
    }

    fs::path parent;
    fs::path root;
    fs::path folder;
    std::vector<std::unique_ptr<Subprocess>> programs;
};

} // namespace app::testing
