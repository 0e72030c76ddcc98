// Every row of the driver table against the kernel source it was written from (Debian's
// linux-source, scripts/packages.d/tty.list): a row whose name no driver registers can never
// match a device, and a row's claims about the kernel's stop and about settings the kernel puts
// back must be what that driver's code does. Skipped where the source is not installed.
//
// Unpacking the few files from the tarball takes some seconds (the tarball is one xz stream).
#include "serial/tty/chip_limits.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;
using qpm::serial::tty::ChipLimits;
using qpm::serial::tty::driverRows;
using qpm::serial::tty::KeyKind;
using qpm::serial::tty::RateMaker;

// The serial core's own check that holds the transmitter of every port it runs.
constexpr const char* kSerialCore = "include/linux/serial_core.h";

fs::path sourceTarball() {
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator("/usr/src", ec)) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with("linux-source-") && name.ends_with(".tar.xz")) {
            return entry.path();
        }
    }
    return {};
}

class DriverRowsInTheSource : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        const fs::path tarball = sourceTarball();
        if (tarball.empty()) {
            return;
        }
        char dir[] = "/tmp/qv-linux-source-XXXXXX";
        if (::mkdtemp(dir) == nullptr) {
            return;
        }
        unpacked_ = dir;
        std::set<std::string> files{kSerialCore};
        for (const ChipLimits& row : driverRows()) {
            files.insert(std::string(row.source));
        }
        std::string command = "tar -xJf '" + tarball.string() + "' -C '" + unpacked_.string() +
                              "' --strip-components=1 --wildcards";
        for (const std::string& file : files) {
            command += " '*/" + file + "'";
        }
        if (std::system(command.c_str()) != 0) {
            fs::remove_all(unpacked_);
            unpacked_.clear();
        }
    }
    static void TearDownTestSuite() {
        if (!unpacked_.empty()) {
            fs::remove_all(unpacked_);
        }
    }
    void SetUp() override {
        if (unpacked_.empty()) {
            GTEST_SKIP() << "Debian's linux-source is not installed in /usr/src";
        }
    }
    static std::string source(std::string_view file) {
        std::ifstream in(unpacked_ / file);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    static inline fs::path unpacked_;
};

TEST_F(DriverRowsInTheSource, EveryKeyIsANameItsDriverRegisters) {
    for (const ChipLimits& row : driverRows()) {
        SCOPED_TRACE(std::string(row.key) + " in " + std::string(row.source));
        const std::string text = source(row.source);
        ASSERT_FALSE(text.empty()) << "no such file in the kernel source";
        // A device's driver is named by the `.name` of its usb_serial_driver, usb_driver,
        // platform or PCI driver; a tty driver by the `name` it is given before it registers.
        const std::string key = std::regex_replace(std::string(row.key),
                                                   std::regex(R"([.^$|()\[\]{}*+?\\-])"), R"(\$&)");
        const std::regex registered(row.kind == KeyKind::DeviceDriver
                                        ? "\\.name\\s*=\\s*\"" + key + "\""
                                        : "(->|\\.)name\\s*=\\s*\"" + key + "\"");
        EXPECT_TRUE(std::regex_search(text, registered));
    }
}

TEST_F(DriverRowsInTheSource, TheKernelsStopAndItsPutBackAreWhatEachDriverDoes) {
    const bool coreHolds = source(kSerialCore).find("flow.stopped") != std::string::npos;
    for (const ChipLimits& row : driverRows()) {
        SCOPED_TRACE(std::string(row.key) + " in " + std::string(row.source));
        const std::string text = source(row.source);
        // The drivers that hold what they have to send while the terminal is stopped check it
        // themselves, or the serial core checks it for them (its UART rows).
        const bool holds = text.find("flow.stopped") != std::string::npos ||
                           (row.rates == RateMaker::Uart && coreHolds);
        EXPECT_EQ(row.stopsTransmitter, holds);
        // A driver without set_termios has no rate or frame of its own: the kernel puts the
        // hardware settings back. One with set_termios is given its rates. (The UART rows are
        // the 8250's faces; its set_termios is the 8250 core's.)
        if (row.rates == RateMaker::Uart) {
            continue;
        }
        const bool setsTermios = text.find("set_termios") != std::string::npos;
        EXPECT_EQ(row.rates == RateMaker::Fixed, !setsTermios);
    }
}

} // namespace
