// machine.conf holds `key = value` lines in sections; `#` starts a comment line, blank lines
// are ignored, keys and section names are case-sensitive, and values run to the end of the line
// with surrounding blanks trimmed.
//
//   [windows]          major = 5, minor = 1, build = 2600, service_pack = Service Pack 2,
//                      family = nt|9x   (Windows 98: family = 9x, major = 4, minor = 10, build = 1998)
//   [user]             name = User, administrator = yes|no
//   [locale]           ansi_code_page = 65001
//   [provider]         name = ..., type = 1, strength = strong|base   (the default cryptographic
//                      provider; a base provider keys its session ciphers with 40 bits)
//   [drive C]          type = fixed|removable|cdrom|remote|ramdisk, folder = C, label (optional)
//   [desktop]          opener = xdg-open   (the Linux program that opens a document of a drive)
//   [disk N]           image = disks/data.img, removable = yes|no, vendor, product, serial (optional);
//                      plugged in order at boot as disks 1, 2, ..., the numbers written here
//
// Drives are letters backed by folders of the machine; disks are image files plugged in at boot.
#include "host/common/MachineConfig.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace host {
namespace {

using ConfigResult = platform::Result<MachineConfig, std::string>;

std::string trim(const std::string &text)
{
    size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos)
        return {};
    size_t last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

bool parse_number(const std::string &text, std::uint32_t &out)
{
    if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    out = static_cast<std::uint32_t>(std::stoul(text));
    return true;
}

bool parse_flag(const std::string &text, bool &out)
{
    if (text == "yes" || text == "true" || text == "1")
        return out = true, true;
    if (text == "no" || text == "false" || text == "0")
        return out = false, true;
    return false;
}

bool valid_drive_type(const std::string &type)
{
    return type == "fixed" || type == "removable" || type == "cdrom" || type == "remote" || type == "ramdisk";
}

} // namespace

ConfigResult parse_machine_config(const std::string &text)
{
    MachineConfig config;
    config.drives.clear();
    std::istringstream lines(text);
    std::string line;
    std::string section;
    int number = 0;
    auto failure = [&](const std::string &what) {
        return ConfigResult(platform::fail("line " + std::to_string(number) + ": " + what));
    };
    while (std::getline(lines, line)) {
        ++number;
        line = trim(line);
        if (line.empty() || line[0] == '#')
            continue;
        if (line.front() == '[') {
            if (line.back() != ']')
                return failure("unterminated section");
            section = trim(line.substr(1, line.size() - 2));
            if (section.rfind("drive ", 0) == 0) {
                std::string letter = trim(section.substr(6));
                if (letter.size() != 1 || letter[0] < 'A' || letter[0] > 'Z')
                    return failure("a drive is one capital letter");
                config.drives.push_back({letter[0], "fixed", std::string(1, letter[0])});
            } else if (section.rfind("disk ", 0) == 0) {
                config.disks.push_back({});
            } else if (section != "windows" && section != "user" && section != "locale" && section != "provider" &&
                       section != "desktop") {
                return failure("unknown section " + section);
            }
            continue;
        }
        size_t equals = line.find('=');
        if (equals == std::string::npos)
            return failure("expected key = value");
        std::string key = trim(line.substr(0, equals));
        std::string value = trim(line.substr(equals + 1));
        bool ok = true;
        if (section == "windows") {
            if (key == "major")
                ok = parse_number(value, config.major_version);
            else if (key == "minor")
                ok = parse_number(value, config.minor_version);
            else if (key == "build")
                ok = parse_number(value, config.build_number);
            else if (key == "service_pack")
                config.service_pack = value;
            else if (key == "family" && (value == "nt" || value == "9x"))
                config.family = value;
            else
                ok = false;
        } else if (section == "user") {
            if (key == "name")
                config.user_name = value;
            else if (key == "administrator")
                ok = parse_flag(value, config.administrator);
            else
                ok = false;
        } else if (section == "locale") {
            ok = key == "ansi_code_page" && parse_number(value, config.ansi_code_page);
        } else if (section == "provider") {
            if (key == "name")
                config.provider_name = value;
            else if (key == "type")
                ok = parse_number(value, config.provider_type);
            else if (key == "strength")
                ok = (value == "strong" || value == "base") && (config.provider_strength = value, true);
            else
                ok = false;
        } else if (section == "desktop") {
            ok = key == "opener" && !value.empty() && (config.document_opener = value, true);
        } else if (section.rfind("drive ", 0) == 0) {
            DriveConfig &drive = config.drives.back();
            if (key == "type")
                ok = valid_drive_type(value) && (drive.type = value, true);
            else if (key == "folder")
                drive.folder = value;
            else if (key == "label")
                drive.label = value;
            else
                ok = false;
        } else if (section.rfind("disk ", 0) == 0) {
            DiskConfig &disk = config.disks.back();
            if (key == "image")
                disk.image = value;
            else if (key == "removable")
                ok = parse_flag(value, disk.removable);
            else if (key == "vendor")
                disk.vendor = value;
            else if (key == "product")
                disk.product = value;
            else if (key == "serial")
                disk.serial = value;
            else
                ok = false;
        } else {
            return failure("key outside a section");
        }
        if (!ok)
            return failure("bad " + key + " in [" + section + "]");
    }
    return config;
}

std::string format_machine_config(const MachineConfig &config)
{
    std::ostringstream out;
    out << "# A Korvana machine. See `machine --help`.\n"
        << "[windows]\nmajor = " << config.major_version << "\nminor = " << config.minor_version
        << "\nbuild = " << config.build_number << "\nservice_pack = " << config.service_pack
        << "\nfamily = " << config.family << "\n\n"
        << "[user]\nname = " << config.user_name << "\nadministrator = " << (config.administrator ? "yes" : "no")
        << "\n\n[locale]\nansi_code_page = " << config.ansi_code_page << "\n\n"
        << "[provider]\nname = " << config.provider_name << "\ntype = " << config.provider_type
        << "\nstrength = " << config.provider_strength << "\n\n"
        << "[desktop]\nopener = " << config.document_opener << "\n";
    for (const DriveConfig &drive : config.drives) {
        out << "\n[drive " << drive.letter << "]\ntype = " << drive.type << "\nfolder = " << drive.folder << "\n";
        if (!drive.label.empty())
            out << "label = " << drive.label << "\n";
    }
    for (size_t i = 0; i < config.disks.size(); ++i) {
        const DiskConfig &disk = config.disks[i];
        // Numbered as the disks come up at boot, \Device\Harddisk1 first, so that the number
        // here is the one `machine drives` shows.
        out << "\n[disk " << i + 1 << "]\nimage = " << disk.image << "\nremovable = " << (disk.removable ? "yes" : "no")
            << "\n";
        for (const auto &[key, value] : {std::pair{"vendor", &disk.vendor}, std::pair{"product", &disk.product},
                                         std::pair{"serial", &disk.serial}})
            if (!value->empty())
                out << key << " = " << *value << "\n";
    }
    return out.str();
}

platform::Result<MachineConfig, std::string> load_machine_config(const std::filesystem::path &file)
{
    std::ifstream in(file);
    if (!in)
        return platform::fail("cannot read " + file.string());
    std::stringstream text;
    text << in.rdbuf();
    auto parsed = parse_machine_config(text.str());
    if (!parsed)
        return platform::fail(file.string() + ": " + parsed.error());
    // C: is the system drive, there whatever the file says: a file emptied by accident still
    // makes the machine `machine create` made.
    MachineConfig config = std::move(parsed.value());
    if (std::none_of(config.drives.begin(), config.drives.end(), [](const DriveConfig &d) { return d.letter == 'C'; }))
        config.drives.insert(config.drives.begin(), MachineConfig{}.drives.front());
    return config;
}

std::filesystem::path locate_machine(const std::optional<std::string> &option)
{
    if (option && !option->empty())
        return *option;
    if (const char *machine = std::getenv("KORVANA_MACHINE"); machine && *machine)
        return machine;
    if (const char *data = std::getenv("XDG_DATA_HOME"); data && *data)
        return std::filesystem::path(data) / "korvana" / "machine";
    const char *home = std::getenv("HOME");
    return std::filesystem::path(home ? home : ".") / ".local" / "share" / "korvana" / "machine";
}

} // namespace host
