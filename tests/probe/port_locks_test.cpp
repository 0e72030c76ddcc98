// Lock files beside the driver's own locks: a live holder keeps the probe out, a stale lock
// (its process gone) or our own does not.
#include "probe/port_locks.h"

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

// Each test works in a fresh directory passed as the sole lock directory, so real locks on the
// machine cannot sway the result.
class LockFiles : public ::testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/qv-locks-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        dir_ = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    void lock(long pid) { std::ofstream(dir_ + "/LCK..ttyUSB0") << "      " << pid << "\n"; }
    std::optional<std::string> held() { return qpm::probe::heldByLockFile("/dev/ttyUSB0", {dir_}); }

    std::string dir_;
};

TEST_F(LockFiles, ALiveHolderKeepsTheProbeOut) {
    // The parent is sure to be running and is not this process, so its lock counts as a live
    // holder's.
    lock(::getppid());
    const auto why = held();
    ASSERT_TRUE(why);
    EXPECT_NE(why->find("held by process " + std::to_string(::getppid())), std::string::npos);
    EXPECT_NE(why->find(dir_ + "/LCK..ttyUSB0"), std::string::npos);
}

TEST_F(LockFiles, TheRealNameAndTheBinaryFormAreRead) {
    const std::string device = dir_ + "/ttyUSB0";
    std::ofstream(device).put('\n');
    // The probe is given the link, while the lock carries the name of the device it points to, so
    // the link has to be followed to find the lock.
    std::filesystem::create_symlink(device, dir_ + "/usb-FTDI_FT232R-if00");
    const std::int32_t parent = ::getppid();
    // The pid goes in as its raw four bytes, with no digits or newline.
    std::ofstream(dir_ + "/LCK..ttyUSB0", std::ios::binary)
        .write(reinterpret_cast<const char*>(&parent), sizeof parent);
    const auto why = qpm::probe::heldByLockFile(dir_ + "/usb-FTDI_FT232R-if00", {dir_});
    ASSERT_TRUE(why);
    EXPECT_EQ(*why, "held by process " + std::to_string(parent) + " (lock file " + dir_ +
                        "/LCK..ttyUSB0)");
}

TEST_F(LockFiles, AStaleOwnOrMissingLockHoldsNothing) {
    EXPECT_FALSE(held());
    lock(::getpid());
    EXPECT_FALSE(held());
    // The child exits at once and is reaped by waitpid; unreaped, its pid would still exist as a
    // zombie's and could pass for a live holder.
    const pid_t gone = ::fork();
    if (gone == 0) {
        ::_exit(0);
    }
    ASSERT_GT(gone, 0);
    ::waitpid(gone, nullptr, 0);
    lock(gone);
    EXPECT_FALSE(held());
}

} // namespace
