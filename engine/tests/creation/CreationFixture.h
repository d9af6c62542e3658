// A machine whose C: takes new containers, a window standing in for the creation page, and the
// offline checks of what a creation wrote: the volume decrypted by the driver's build of the
// crypto library and judged by dosfstools.
#pragma once

#include "OnAMachine.h"

#include "engine/CreationMessages.h"
#include "engine/Globals.h"
#include "platform/machine/tests/ShellCommand.h"
#include "win32/user32/MessageSink.h"
#include "PageWindow.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

struct PostedCreationMessage {
    UINT message;
    WPARAM value;
};

class CreationTest : public OnAMachine {
protected:
    void SetUp() override
    {
        win32::ui::MessageSink::instance().clear();
        page = std::make_unique<PageWindow>([this](UINT message, WPARAM value, LPARAM) {
            std::lock_guard guard(lock);
            posted.push_back({message, value});
        });
        CreationProgressWindow = page->handle();
        DriverQuietFlag = 0;
        CreationCancelled = 0;
    }
    void TearDown() override
    {
        CreationProgressWindow = nullptr;
        page.reset();
        win32::ui::MessageSink::instance().clear();
    }

    std::vector<WPARAM> values_of(UINT message)
    {
        page->drain();
        std::lock_guard guard(lock);
        std::vector<WPARAM> values;
        for (const auto &m : posted)
            if (m.message == message)
                values.push_back(m.value);
        return values;
    }

    std::vector<std::string> shown_texts()
    {
        std::vector<std::string> texts;
        for (const auto &m : win32::ui::MessageSink::instance().shown())
            texts.push_back(m.text);
        return texts;
    }

    std::filesystem::path linux_path(const std::string &name) { return machine.c_drive(name); }

    // The chain the driver opened the header with, or -1; the plain file system goes to `image`.
    int decrypt(const std::filesystem::path &volume, const std::string &password, const std::filesystem::path &image,
                bool everything)
    {
        machine::testing::Command out =
            machine::testing::run(std::string(DECRYPT_VOLUME_PROGRAM) + " '" + volume.string() + "' '" + password +
                                  "' '" + image.string() + "' " + (everything ? "all" : "structures"));
        return out.exit_code == 0 ? std::stoi(out.output) : -1;
    }

    // What fsck.fat found beyond the two things a new volume of this program always shows: the
    // label is in the boot sector only, and FAT32's free count is left for the system to count.
    std::vector<std::string> fsck_findings(const std::filesystem::path &image)
    {
        std::string out = machine::testing::run("fsck.fat -n '" + image.string() + "'").output;
        std::vector<std::string> findings;
        size_t start = 0;
        while (start < out.size()) {
            size_t end = out.find('\n', start);
            std::string line = out.substr(start, end - start);
            start = end == std::string::npos ? out.size() : end + 1;
            if (line.empty() || line.rfind("fsck.fat ", 0) == 0 || line.find(" files, ") != std::string::npos)
                continue;
            if (line.find("Label in boot sector") != std::string::npos ||
                line.find("Free cluster summary uninitialized") != std::string::npos || is_answer_line(line))
                continue;
            findings.push_back(line);
        }
        return findings;
    }

    // fsck.fat's own note on what it would do about the label, and its verdict of -n.
    static bool is_answer_line(const std::string &line)
    {
        return line == "  Auto-removing label from boot sector." || line == "Leaving filesystem unchanged.";
    }

    std::unique_ptr<PageWindow> page;
    std::mutex lock;
    std::vector<PostedCreationMessage> posted;
};
