// The driver behind a terminal as sysfs tells it, on a sysfs tree the test lays out for the
// device number of a real pseudo-terminal.
#include "serial/tty/device_identity.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;
using qpm::serial::tty::identifyDevice;

// Gives each test a real pseudo-terminal and an empty tree of its own. node_ is only a path after
// SetUp: a test makes it a directory, or layUsbPort makes it a symlink, and that call throws if
// node_ already exists.
class FakeSysfs : public ::testing::Test {
  protected:
    void SetUp() override {
        master_ = ::posix_openpt(O_RDWR | O_NOCTTY);
        ASSERT_GE(master_, 0);
        ASSERT_EQ(::grantpt(master_), 0);
        // The slave of a fresh pair stays locked until unlockpt, and opening it before that fails,
        // so this order is fixed.
        ASSERT_EQ(::unlockpt(master_), 0);
        slave_ = ::open(::ptsname(master_), O_RDWR | O_NOCTTY);
        ASSERT_GE(slave_, 0);
        char dir[] = "/tmp/qv-sysfs-XXXXXX";
        ASSERT_NE(::mkdtemp(dir), nullptr);
        root_ = dir;
        struct stat st {};
        ASSERT_EQ(::fstat(slave_, &st), 0);
        // sysfs lists character devices by number, so a slave with major 136 and minor 3 has its
        // entry at dev/char/136:3. st_rdev is the number of the terminal itself; st_dev would be
        // that of the filesystem holding the node.
        node_ = root_ / "dev/char" /
                (std::to_string(major(st.st_rdev)) + ":" + std::to_string(minor(st.st_rdev)));
        fs::create_directories(node_.parent_path());
    }
    void TearDown() override {
        // Runs after a failed SetUp as well, when members not reached are still -1 or empty.
        // remove_all deletes the symlinks themselves and does not follow them.
        fs::remove_all(root_);
        ::close(slave_);
        ::close(master_);
    }
    // A USB serial port three levels under a USB device with RELEASE, served by DRIVER.
    void layUsbPort(const std::string& driver, const std::string& release) {
        const fs::path usb = root_ / "devices/pci0000:00/usb1/1-1";
        const fs::path port = usb / "1-1:1.0/ttyUSB0";
        fs::create_directories(port);
        fs::create_directories(root_ / "bus/usb-serial/drivers" / driver);
        // The temporary stream closes at the end of the statement, so the text is in the file
        // before identifyDevice reads it.
        std::ofstream(usb / "bcdDevice") << release << "\n";
        fs::create_directory_symlink(root_ / "bus/usb-serial/drivers" / driver, port / "driver");
        fs::create_directory_symlink(root_ / "bus/usb-serial", port / "subsystem");
        fs::create_directories(root_ / "class/tty/ttyUSB0");
        fs::create_directory_symlink(port, root_ / "class/tty/ttyUSB0/device");
        // Completes the chain that leads to the names: node_ to class/tty/ttyUSB0, its device link
        // to the port, and from there driver and subsystem, whose targets' last components are
        // what the tests expect.
        fs::create_directory_symlink(root_ / "class/tty/ttyUSB0", node_);
    }

    int master_ = -1;
    int slave_ = -1;
    fs::path root_;
    fs::path node_;
};

TEST_F(FakeSysfs, AUsbSerialPortNamesItsDriverBusAndChipRelease) {
    layUsbPort("ftdi_sio", "0600");
    const auto names = identifyDevice(slave_, root_.string());
    EXPECT_EQ(names.driver, "ftdi_sio");
    EXPECT_EQ(names.bus, "usb-serial");
    // bcdDevice holds hex digits without a prefix: 0600 is 0x600, or 1536, not 600.
    EXPECT_EQ(names.release, 0x600);
}

TEST_F(FakeSysfs, AnUnreadableReleaseIsUnknown) {
    layUsbPort("cp210x", "zz");
    const auto names = identifyDevice(slave_, root_.string());
    EXPECT_EQ(names.driver, "cp210x");
    EXPECT_EQ(names.release, 0);
}

TEST_F(FakeSysfs, ATerminalWithNoDeviceBehindItHasNoDriver) {
    fs::create_directories(node_); // what a pseudo-terminal's class device looks like
    const auto names = identifyDevice(slave_, root_.string());
    EXPECT_TRUE(names.driver.empty());
    EXPECT_TRUE(names.bus.empty());
}

// /proc/tty/drivers as fs/proc/proc_tty.c writes it, with the line for the test's own device
// number among others of the same major.
TEST_F(FakeSysfs, ATerminalWithNoDeviceIsKnownByItsTtyDriver) {
    fs::create_directories(node_);
    struct stat st {};
    ASSERT_EQ(::fstat(slave_, &st), 0);
    const unsigned maj = major(st.st_rdev);
    const unsigned min = minor(st.st_rdev);
    fs::create_directories(root_ / "proc/tty");
    // Say the slave is 136:3. The first line has major 5, other covers 4-12, ttyprintk is 3 alone
    // and g_serial 0-3. The last two both hold it, so the test fixes that the earlier line wins
    // and that a single number parses as well as a range.
    std::ofstream(root_ / "proc/tty/drivers")
        << "/dev/tty             /dev/tty        5       0 system:/dev/tty\n"
        << "other                /dev/ttyX     " << maj << " " << min + 1 << "-" << min + 9
        << " serial\n"
        << "ttyprintk            /dev/ttyprintk " << maj << " " << min << " console\n"
        << "g_serial             /dev/ttyGS    " << maj << " 0-" << min << " serial\n";
    const auto names = identifyDevice(slave_, root_.string(), (root_ / "proc").string());
    EXPECT_TRUE(names.driver.empty());
    EXPECT_EQ(names.ttyDriver, "ttyprintk"); // the first line whose numbers hold the device
    EXPECT_FALSE(names.serialCore);
}

TEST_F(FakeSysfs, AUartNodeOfTheSerialCoreHasItsClock) {
    fs::create_directories(node_);
    // The presence of this file in the node itself is what marks a serial core port; no device
    // link is needed for it.
    std::ofstream(node_ / "uartclk") << "1843200\n";
    const auto names = identifyDevice(slave_, root_.string(), (root_ / "proc").string());
    EXPECT_TRUE(names.serialCore);
    EXPECT_TRUE(names.ttyDriver.empty()); // no /proc/tty/drivers there
}

TEST(TtyDeviceIdentity, ThisMachinesPseudoTerminalHasNoDriverAndAFileIsNoTerminal) {
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    const auto names = identifyDevice(master);
    EXPECT_TRUE(names.driver.empty());
    EXPECT_EQ(names.ttyDriver, "ptmx"); // posix_openpt opens the multiplexer
    EXPECT_FALSE(names.serialCore);
    ASSERT_EQ(::grantpt(master), 0);
    ASSERT_EQ(::unlockpt(master), 0);
    const int slave = ::open(::ptsname(master), O_RDWR | O_NOCTTY);
    ASSERT_GE(slave, 0);
    EXPECT_EQ(identifyDevice(slave).ttyDriver, "pts");
    ::close(slave);
    ::close(master);
    // A regular file has no terminal behind it; the call answers with an empty driver instead of
    // failing.
    const int file = ::open("/proc/self/status", O_RDONLY);
    ASSERT_GE(file, 0);
    EXPECT_TRUE(identifyDevice(file).driver.empty());
    ::close(file);
}

} // namespace
