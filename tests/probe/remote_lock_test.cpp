// One probe at a time per remote port: the lock file named after host and TCP port.
#include "probe/remote_lock.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>

namespace qvtest {
namespace {

namespace fs = std::filesystem;
using qpm::probe::RemotePortLock;

class RemoteLock : public ::testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp replaces the X's in place, so the path has to be a writable string.
        std::string name = (fs::temp_directory_path() / "probe-lock-XXXXXX").string();
        ASSERT_NE(::mkdtemp(name.data()), nullptr);
        dir_ = name;
    }
    void TearDown() override { fs::remove_all(dir_); }
    fs::path dir_;
};

TEST_F(RemoteLock, ASecondProbeOfOnePortIsRefusedUntilTheFirstEnds) {
    const std::vector<std::string> dirs = {dir_.string()};
    const std::string file = (dir_ / "LCK..rfc2217-lab.example-2217").string();
    // Held in an optional so that reset() can end the first lock in the middle of the test.
    std::optional<RemotePortLock> first(std::in_place);
    // The host is given in mixed case and the file is named in lower case, so the later take() of
    // "lab.example" meets the same lock.
    ASSERT_EQ(first->take("Lab.Example", "2217", dirs), std::nullopt);
    EXPECT_EQ(first->path(), file);
    std::ifstream in(file);
    long pid = 0;
    in >> pid;
    EXPECT_EQ(pid, static_cast<long>(::getpid()));

    // flock belongs to the open file, so a second lock of this process is kept out too.
    RemotePortLock second;
    EXPECT_EQ(second.take("lab.example", "2217", dirs), "held by another probe, process " +
                                                            std::to_string(::getpid()) +
                                                            " (lock file " + file + ")");
    // The TCP port is part of the file name, so port 2218 is free while 2217 is held.
    RemotePortLock otherPort;
    EXPECT_EQ(otherPort.take("lab.example", "2218", dirs), std::nullopt);

    first.reset();
    EXPECT_FALSE(fs::exists(file)); // gone with the probe that held it
    RemotePortLock third;
    EXPECT_EQ(third.take("lab.example", "2217", dirs), std::nullopt);
}

TEST_F(RemoteLock, ALockFileLeftByAKilledProbeHoldsNothing) {
    const std::string file = (dir_ / "LCK..rfc2217-h-1").string();
    // Process 1 is running, yet the lock is granted: what counts is a flock on the file, not the
    // pid written in it.
    std::ofstream(file) << "         1\n";
    RemotePortLock lock;
    EXPECT_EQ(lock.take("h", "1", {dir_.string()}), std::nullopt);
}

TEST_F(RemoteLock, WhereTheFirstDirectoryTakesNoFileTheNextIsUsed) {
    RemotePortLock lock;
    // The directory "none" does not exist, so the second one gets the file. Colons in the host
    // become underscores: "::1" gives "__1".
    EXPECT_EQ(lock.take("::1", "2217", {(dir_ / "none").string(), dir_.string()}), std::nullopt);
    EXPECT_EQ(lock.path(), (dir_ / "LCK..rfc2217-__1-2217").string());
    RemotePortLock nowhere;
    // With no usable directory take() still reports no problem, and only the empty path tells that
    // no lock file was made.
    EXPECT_EQ(nowhere.take("h", "1", {(dir_ / "none").string()}), std::nullopt);
    EXPECT_EQ(nowhere.path(), "");
}

} // namespace
} // namespace qvtest
