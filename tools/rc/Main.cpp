// korv-rc: compiles a module's resource script into a C++ source that gives the module its
// resources.
//
//   korv-rc [-I DIR]... [--module NAME] [--depfile FILE] -o OUT.cpp SCRIPT.rc
//   korv-rc [-I DIR]... [--depfile FILE] --res -o OUT.dll SCRIPT.rc
//
// Without --module the resources belong to the program that links the source; with it, to the
// library of that file name. With --res the output is a resource-only library in the .res file
// format, which a program loads with LoadLibraryA. The depfile names every file the script read,
// for the build.
#include "rc/CppEmitter.h"
#include "rc/Preprocessor.h"
#include "rc/ResFileWriter.h"
#include "rc/ScriptParser.h"

#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>

namespace {

namespace fs = std::filesystem;

struct Options {
    std::vector<fs::path> include_dirs;
    std::string module;
    bool resource_file = false;
    fs::path output;
    fs::path depfile;
    fs::path script;
};

bool parse_options(int argc, char **argv, Options &options)
{
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        bool has_value = i + 1 < argc;
        if (arg == "-I" && has_value)
            options.include_dirs.push_back(argv[++i]);
        else if (arg.starts_with("-I") && arg.size() > 2)
            options.include_dirs.push_back(arg.substr(2));
        else if (arg == "--module" && has_value)
            options.module = argv[++i];
        else if (arg == "--res")
            options.resource_file = true;
        else if (arg == "--depfile" && has_value)
            options.depfile = argv[++i];
        else if (arg == "-o" && has_value)
            options.output = argv[++i];
        else if (!arg.starts_with("-") && options.script.empty())
            options.script = arg;
        else
            return false;
    }
    return !options.output.empty() && !options.script.empty();
}

// An unchanged output keeps its time, so what is built from it is not built again.
bool write_if_changed(const fs::path &path, const std::string &contents)
{
    std::ifstream in(path, std::ios::binary);
    if (in) {
        std::ostringstream old;
        old << in.rdbuf();
        if (old.str() == contents)
            return true;
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << contents;
    return static_cast<bool>(out.flush());
}

std::string depfile_path(const fs::path &path)
{
    std::string escaped;
    for (char c : path.string()) {
        if (c == ' ')
            escaped += '\\';
        escaped += c;
    }
    return escaped;
}

bool write_depfile(const Options &options, const std::vector<fs::path> &files)
{
    // Appended piece by piece: GCC 12's optimiser takes the temporaries of " " + text for
    // overlapping copies and fails the optimised builds.
    std::string text = depfile_path(options.output);
    text += ':';
    for (const fs::path &file : files) {
        text += ' ';
        text += depfile_path(file);
    }
    text += '\n';
    return write_if_changed(options.depfile, text);
}

} // namespace

int main(int argc, char **argv)
{
    Options options;
    if (!parse_options(argc, argv, options)) {
        std::cerr << "usage: korv-rc [-I DIR]... [--module NAME | --res] [--depfile FILE] -o OUT SCRIPT.rc\n";
        return 2;
    }
    auto preprocessed = rc::preprocess(options.script, options.include_dirs);
    if (!preprocessed) {
        std::cerr << rc::describe(preprocessed.error()) << "\n";
        return 1;
    }
    rc::FileFinder files{fs::absolute(options.script).parent_path(), options.include_dirs};
    auto script = rc::parse_script(preprocessed.value().tokens, files);
    if (!script) {
        std::cerr << rc::describe(script.error()) << "\n";
        return 1;
    }
    std::string output = options.resource_file
                             ? rc::write_res_file(script.value())
                             : rc::emit_resources(script.value(), options.script.filename().string(), options.module);
    std::vector<fs::path> files_read = preprocessed.value().files_read;
    files_read.insert(files_read.end(), files.files_read().begin(), files.files_read().end());
    if (!write_if_changed(options.output, output)) {
        std::cerr << options.output.string() << ": error: cannot write\n";
        return 1;
    }
    if (!options.depfile.empty() && !write_depfile(options, files_read)) {
        std::cerr << options.depfile.string() << ": error: cannot write\n";
        return 1;
    }
    return 0;
}
