// UUCP lock files: found under the device's real name whatever name it is opened by, read in
// both pid forms, a live holder refused, a stale lock taken over, this process's own written as
// other serial programs write theirs and removed again.
#include "serial/tty/uucp_lock.h"

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;
using qpm::serial::tty::lockFileHolder;
using qpm::serial::tty::lockNameOf;
using qpm::serial::tty::UucpLock;

// Gives each test a scratch directory with a plain file in place of a device node, a by-id symlink
// to it and a directory for locks. Tests plant a lock file in either pid form or let
// UucpLock::take write one, then look at it through lockFileHolder or as raw text. An empty string
// from take means the caller may go on; any other text is the reason for refusal.
class UucpLocks : public ::testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/qv-uucp-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        dir_ = pattern;
        fs::create_directories(dir_ / "locks");
        fs::create_directories(dir_ / "dev/serial/by-id");
        std::ofstream(dir_ / "dev/ttyUSB0").put('\n'); // stands for the device node
        // The target is resolved from the link's own directory, so two steps up from
        // dev/serial/by-id lead to dev/ttyUSB0.
        fs::create_symlink("../../ttyUSB0", dir_ / "dev/serial/by-id/usb-FTDI_FT232R-if00");
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string locks() const { return (dir_ / "locks").string(); }
    std::string lockFile() const { return (dir_ / "locks/LCK..ttyUSB0").string(); }
    std::string byId() const { return (dir_ / "dev/serial/by-id/usb-FTDI_FT232R-if00").string(); }
    void asciiLock(long pid) const { std::ofstream(lockFile()) << "      " << pid << "\n"; }
    void binaryLock(std::int32_t pid) const {
        std::ofstream(lockFile(), std::ios::binary)
            .write(reinterpret_cast<const char*>(&pid), sizeof pid);
    }
    // The child must be reaped before its pid counts as dead: a zombie still holds its pid and
    // would look alive to a signal probe.
    static pid_t deadPid() {
        const pid_t child = ::fork();
        if (child == 0) {
            ::_exit(0);
        }
        ::waitpid(child, nullptr, 0);
        return child;
    }
    std::string contents() const {
        std::ifstream in(lockFile());
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    fs::path dir_;
};

TEST_F(UucpLocks, TheLockIsNamedAfterTheDevicesRealName) {
    EXPECT_EQ(lockNameOf((dir_ / "dev/ttyUSB0").string()), "LCK..ttyUSB0");
    EXPECT_EQ(lockNameOf(byId()), "LCK..ttyUSB0");
    EXPECT_EQ(lockNameOf((dir_ / "dev/none").string()), "");
}

TEST_F(UucpLocks, BothPidFormsAreRead) {
    struct Case {
        const char* what;
        std::string bytes;
        long pid;
    };
    std::int32_t binary = 4321;
    // The length is passed explicitly because 4321 is 0x10E1 and its upper two bytes are zero,
    // where a C string would end.
    const std::string binaryBytes(reinterpret_cast<const char*>(&binary), sizeof binary);
    // 0 means no holder can be read; "123 x" gives 0 too, not its leading 123.
    for (const Case& c :
         {Case{"ASCII in ten columns", "      1234\n", 1234}, Case{"ASCII bare", "1234", 1234},
          Case{"binary int", binaryBytes, 4321}, Case{"empty", "", 0},
          Case{"words", "not a pid\n", 0}, Case{"ASCII with junk after it", "123 x\n", 0}}) {
        std::ofstream(lockFile(), std::ios::binary | std::ios::trunc) << c.bytes;
        EXPECT_EQ(lockFileHolder(lockFile()), c.pid) << c.what;
    }
    EXPECT_EQ(lockFileHolder((dir_ / "locks/none").string()), 0);
}

TEST_F(UucpLocks, ALiveHolderKeepsEveryNameOfTheDeviceOut) {
    for (const bool binary : {false, true}) {
        // The parent is certain to be a live process other than this one.
        binary ? binaryLock(::getppid()) : asciiLock(::getppid());
        for (const std::string& name : {(dir_ / "dev/ttyUSB0").string(), byId()}) {
            UucpLock lock;
            const std::string why = lock.take(name, {locks()});
            EXPECT_EQ(why, "held by process " + std::to_string(::getppid()) + " (lock file " +
                               lockFile() + ")")
                << name;
            EXPECT_EQ(lock.file(), "");
        }
        // Both refused UucpLock objects are destroyed by now, so this also shows that their
        // destructors leave another's file in place.
        EXPECT_EQ(lockFileHolder(lockFile()), ::getppid()) << "a live holder's lock stays";
    }
}

TEST_F(UucpLocks, OursIsWrittenAsOtherProgramsWriteTheirsAndGoesOnRelease) {
    UucpLock lock;
    // The missing first directory is passed over and the lock lands in the second.
    ASSERT_EQ(lock.take(byId(), {(dir_ / "no-such-dir").string(), locks()}), "");
    EXPECT_EQ(lock.file(), lockFile());
    char expected[16];
    // Pid 1234 becomes six blanks, four digits and a newline.
    std::snprintf(expected, sizeof expected, "%10d\n", static_cast<int>(::getpid()));
    EXPECT_EQ(contents(), expected);
    EXPECT_EQ(fs::status(lockFile()).permissions() & fs::perms::others_read,
              fs::perms::others_read);
    lock.release();
    EXPECT_FALSE(fs::exists(lockFile()));
    // Counts every entry, so a leftover temporary file would fail here as well.
    EXPECT_EQ(std::distance(fs::directory_iterator(locks()), fs::directory_iterator{}), 0)
        << "nothing left behind";
}

TEST_F(UucpLocks, AStaleLockIsTakenOver) {
    for (const bool binary : {false, true}) {
        const pid_t gone = deadPid();
        binary ? binaryLock(gone) : asciiLock(gone);
        UucpLock lock;
        EXPECT_EQ(lock.take(byId(), {locks()}), "");
        EXPECT_EQ(lockFileHolder(lockFile()), ::getpid());
    }
}

TEST_F(UucpLocks, WithNowhereToWriteTheDeviceIsOpenedWithoutALock) {
    UucpLock lock;
    // Having no usable lock directory is no refusal: take succeeds, and only the empty file()
    // tells that no lock is held.
    EXPECT_EQ(lock.take(byId(), {(dir_ / "no-such-dir").string()}), "");
    EXPECT_EQ(lock.file(), "");
}

} // namespace
