/*
 * Starts from an open descriptor and takes its device number, which keys both lookups: the node
 * under sysfs `dev/char` and the matching line of the procfs driver table. The sysfs links then
 * give the driver and its bus, and the bus decides whether a USB release number is sought. Lookups
 * that fail leave a field empty, zero or false instead of raising an error.
 */
#include "serial/tty/device_identity.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <charconv>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

namespace qpm::serial::tty {

namespace {

namespace fs = std::filesystem;

// The last part of where a sysfs link points: ../../bus/usb-serial/drivers/ftdi_sio is ftdi_sio.
std::string linkName(const fs::path& link) {
    std::error_code ec;
    const fs::path target = fs::read_symlink(link, ec);
    return ec ? std::string{} : target.filename().string();
}

// bcdDevice of the nearest USB device above the port (the port, its interface, its device).
std::uint16_t releaseAbove(const fs::path& device) {
    std::error_code ec;
    // The links must be resolved first: parent_path only trims text, so the unresolved path would
    // climb through `dev/char` instead of the device tree.
    fs::path dir = fs::canonical(device, ec);
    if (ec) {
        return 0;
    }
    for (int level = 0; level < 4 && dir.has_relative_path(); ++level, dir = dir.parent_path()) {
        std::ifstream in(dir / "bcdDevice");
        std::string text;
        if (in >> text) {
            unsigned value = 0;
            const auto [end, err] =
                std::from_chars(text.data(), text.data() + text.size(), value, 16);
            // The whole word must be hexadecimal and fit 16 bits: "0600" gives 0x600, while "06x0"
            // gives 0, which ftdiGeneration takes as not known.
            return err == std::errc{} && end == text.data() + text.size() && value <= 0xFFFF
                       ? static_cast<std::uint16_t>(value)
                       : 0;
        }
    }
    return 0;
}

// The tty driver that serves device number MAJOR:MINOR, from the lines of /proc/tty/drivers:
// "driver_name  /dev/NAME  MAJOR  MINOR[-LAST]  type" (fs/proc/proc_tty.c).
std::string ttyDriverOf(const fs::path& table, unsigned major, unsigned minor) {
    std::ifstream in(table);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string driverName, node, range;
        unsigned lineMajor = 0;
        if (!(fields >> driverName >> node >> lineMajor >> range) || lineMajor != major ||
            !node.starts_with("/dev/")) {
            continue;
        }
        unsigned first = 0;
        const char* const end = range.data() + range.size();
        auto result = std::from_chars(range.data(), end, first);
        unsigned last = first;
        // "64-95" gives first 64 and last 95; a plain "64" keeps last equal to first, so it
        // matches that one minor only.
        if (result.ec == std::errc{} && result.ptr != end && *result.ptr == '-') {
            result = std::from_chars(result.ptr + 1, end, last);
        }
        if (result.ec == std::errc{} && result.ptr == end && minor >= first && minor <= last) {
            return node.substr(5);
        }
    }
    return {};
}

} // namespace

DeviceNames identifyDevice(int fd, const std::string& sysfs, const std::string& procfs) {
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISCHR(st.st_mode)) {
        return {};
    }
    const fs::path node =
        fs::path(sysfs) / "dev/char" /
        (std::to_string(major(st.st_rdev)) + ":" + std::to_string(minor(st.st_rdev)));
    DeviceNames names;
    names.ttyDriver =
        ttyDriverOf(fs::path(procfs) / "tty/drivers", major(st.st_rdev), minor(st.st_rdev));
    std::error_code ec;
    names.serialCore = fs::exists(node / "uartclk", ec);
    const fs::path device = node / "device";
    names.driver = linkName(device / "driver");
    // The tty driver's name and serialCore are already filled in here, and limitsOf goes by that
    // name when the driver is empty.
    if (names.driver.empty()) {
        return names;
    }
    names.bus = linkName(device / "subsystem");
    // On other buses the release stays 0.
    if (names.bus == "usb-serial") {
        names.release = releaseAbove(device);
    }
    return names;
}

} // namespace qpm::serial::tty
