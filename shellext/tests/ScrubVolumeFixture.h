// A running machine with one whole-disk image plugged in, files made and deleted on it through
// the machine as the engine does, and the image judged offline once unplugged.
#pragma once

#include "VolumeImages.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace scrub::testing {

using machine::testing::Command;
using machine::testing::run;
using machine::testing::tool;

class OnAScrubbedVolume : public machine::testing::OnAPluggedVolume {
protected:
    // Makes the image with `command` (its path appended, then `kib` when not 0) and plugs it.
    void make_and_plug(const std::string &command, std::uint32_t kib)
    {
        image = machine.layout().disks() / "scrub.img";
        std::filesystem::create_directories(image.parent_path());
        std::string line = command;
        line += " '";
        line += image.string();
        line += "'";
        if (kib) {
            line += " ";
            line += std::to_string(kib);
        }
        Command made = run(tool(line));
        ASSERT_EQ(made.exit_code, 0) << made.output;
        plug_image();
    }
    void plug_image() { root = plug(image, true); } // a whole-disk image gets a letter as a stick

    std::string path(const std::string &relative) const { return root + relative; }

    std::string image_bytes() const
    {
        std::ifstream in(image, std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        return bytes.str();
    }

    // Whether the image holds `needle` anywhere: live or deleted entries, free clusters and all.
    bool image_holds(const std::string &needle) const { return image_bytes().find(needle) != std::string::npos; }

    static std::string utf16(const std::string &text)
    {
        std::string wide;
        for (char c : text) {
            wide += c;
            wide += '\0';
        }
        return wide;
    }

    std::filesystem::path image;
    std::string root;
};

} // namespace scrub::testing
