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

// A real pseudo-terminal supplies a genuine device number, and a temporary tree stands in for
// sysfs. SetUp stops just short of creating node_, so each test decides what the device number
// leads to: a link to a laid-out port, or a bare directory.
class FakeSysfs : public ::testing::Test {
  protected:
    void SetUp() override {
        master_ = ::posix_openpt(O_RDWR | O_NOCTTY);
        ASSERT_GE(master_, 0);
        // The slave can be opened only after grantpt and unlockpt; Linux refuses to open a slave
        // that is still locked.
        ASSERT_EQ(::grantpt(master_), 0);
        ASSERT_EQ(::unlockpt(master_), 0);
        slave_ = ::open(::ptsname(master_), O_RDWR | O_NOCTTY);
        ASSERT_GE(slave_, 0);
        // A writable array, because mkdtemp replaces the six X characters in place.
        char dir[] = "/tmp/qv-sysfs-XXXXXX";
        ASSERT_NE(::mkdtemp(dir), nullptr);
        root_ = dir;
        struct stat st {};
        ASSERT_EQ(::fstat(slave_, &st), 0);
        // The number comes from st_rdev, the device the node stands for, not st_dev, the
        // filesystem holding it. A slave numbered 136:5 gives dev/char/136:5 under the root.
        node_ = root_ / "dev/char" /
                (std::to_string(major(st.st_rdev)) + ":" + std::to_string(minor(st.st_rdev)));
        fs::create_directories(node_.parent_path());
    }
    void TearDown() override {
        // remove_all deletes symbolic links without following them, so the links between the
        // branches of the tree do no harm here.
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
        // The temporary stream closes at the end of the statement, so the release is on disk
        // before identifyDevice reads it. The file lies above the port directory, not beside its
        // driver and subsystem links.
        std::ofstream(usb / "bcdDevice") << release << "\n";
        // The expected driver and bus names are the last components of these two link targets.
        fs::create_directory_symlink(root_ / "bus/usb-serial/drivers" / driver, port / "driver");
        fs::create_directory_symlink(root_ / "bus/usb-serial", port / "subsystem");
        fs::create_directories(root_ / "class/tty/ttyUSB0");
        fs::create_directory_symlink(port, root_ / "class/tty/ttyUSB0/device");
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
    // The text is read as hexadecimal: 0600 means 0x600, which is 1536, not 600.
    EXPECT_EQ(names.release, 0x600);
}

TEST_F(FakeSysfs, AnUnreadableReleaseIsUnknown) {
    // No hexadecimal digit at all. The release falls back to 0, and the driver name must still
    // come through.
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

TEST(TtyDeviceIdentity, ThisMachinesPseudoTerminalHasNoDriverAndAFileIsNoTerminal) {
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    EXPECT_TRUE(identifyDevice(master).driver.empty());
    ::close(master);
    // A regular file that opens for reading, so the empty driver comes from its not being a
    // terminal and not from a bad descriptor.
    const int file = ::open("/proc/self/status", O_RDONLY);
    ASSERT_GE(file, 0);
    EXPECT_TRUE(identifyDevice(file).driver.empty());
    ::close(file);
}

} // namespace
