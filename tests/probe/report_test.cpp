// The report as it leaves the probe: the --json file replaced only by a whole report and never a
// device, FIFO, socket or directory in its place; the table and the JSON whatever bytes a device
// path holds; the exit status of several ports.
#include "probe/report.h"
#include "probe/report_file.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <sstream>

namespace qvtest {
namespace {

namespace fs = std::filesystem;
using qpm::probe::ReportFile;

class ReportFileTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string name = (fs::temp_directory_path() / "probe-report-XXXXXX").string();
        ASSERT_NE(::mkdtemp(name.data()), nullptr);
        dir_ = name;
    }
    void TearDown() override { fs::remove_all(dir_); }

    // A file that cannot be opened reads as empty text.
    static std::string read(const fs::path& p) {
        std::ifstream in(p);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    static void put(const fs::path& p, const std::string& text) { std::ofstream(p) << text; }
    // Sorted because a directory is listed in no fixed order. The tests compare the whole list, so
    // a temporary file left behind shows up as an extra name.
    std::vector<std::string> names() const {
        std::vector<std::string> all;
        for (const auto& e : fs::directory_iterator(dir_)) {
            all.push_back(e.path().filename().string());
        }
        std::sort(all.begin(), all.end());
        return all;
    }

    fs::path dir_;
};

TEST_F(ReportFileTest, ANewFileIsWrittenWhole) {
    const fs::path out = dir_ / "report.json";
    ReportFile file;
    // open() and write() return nothing on success and the reason as text on failure.
    ASSERT_EQ(file.open(out.string()), std::nullopt);
    EXPECT_FALSE(fs::exists(out)); // nothing is written before the run is over
    ASSERT_EQ(file.write("{}\n"), std::nullopt);
    EXPECT_EQ(read(out), "{}\n");
    EXPECT_EQ(names(), std::vector<std::string>{"report.json"});
}

TEST_F(ReportFileTest, AnEarlierReportStaysUntilTheNewOneIsWholeAndKeepsItsMode) {
    const fs::path out = dir_ / "report.json";
    put(out, "earlier");
    // Mode 0640 is set explicitly, so a replacement created with some other default mode would be
    // noticed at the end.
    fs::permissions(out, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    ReportFile file;
    ASSERT_EQ(file.open(out.string()), std::nullopt);
    // Opening must not truncate the file: a run that dies before write() would otherwise lose the
    // earlier report.
    EXPECT_EQ(read(out), "earlier");
    ASSERT_EQ(file.write("new"), std::nullopt);
    EXPECT_EQ(read(out), "new");
    EXPECT_EQ(fs::status(out).permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ(names(), std::vector<std::string>{"report.json"});
}

TEST_F(ReportFileTest, ASymbolicLinkStaysAndTheFileItNamesIsReplaced) {
    const fs::path real = dir_ / "real.json", link = dir_ / "link.json";
    put(real, "earlier");
    fs::create_symlink(real, link);
    ReportFile file;
    ASSERT_EQ(file.open(link.string()), std::nullopt);
    ASSERT_EQ(file.write("new"), std::nullopt);
    // Renaming a new file over the link's own path would have turned the link into a regular file
    // and left real.json with the old text.
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(read(real), "new");
}

TEST_F(ReportFileTest, AWriteThatFailsLeavesTheEarlierReportAndSaysWhy) {
    // Past the file size limit (SIGXFSZ would end the process; the write fails instead).
    const fs::path out = dir_ / "report.json";
    put(out, "earlier");
    ReportFile file;
    ASSERT_EQ(file.open(out.string()), std::nullopt);
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit small = saved;
    // Only the soft limit is lowered, so the process may raise it again without privileges. With 4
    // bytes allowed, the 100-byte report cannot be written whole.
    small.rlim_cur = 4;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const auto why = file.write(std::string(100, 'x'));
    // The limit holds for the whole process, so it is lifted before the checks, whose output may
    // itself go to a file.
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &saved), 0);
    EXPECT_EQ(why, "cannot write (File too large)");
    EXPECT_EQ(read(out), "earlier");
    EXPECT_EQ(names(), std::vector<std::string>{"report.json"}); // no half-written file beside
}

TEST_F(ReportFileTest, ADeviceIsWrittenIntoAndItsFailureSaid) {
    ReportFile null;
    ASSERT_EQ(null.open("/dev/null"), std::nullopt);
    EXPECT_EQ(null.write("{}\n"), std::nullopt);
    // Replacing by rename would put a regular file where the device was, so the type is checked
    // after the write.
    struct stat st {};
    ASSERT_EQ(::stat("/dev/null", &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode));
    ReportFile full;
    // /dev/full opens normally and fails every write for lack of space, so the error has to come
    // from write() and not from open().
    ASSERT_EQ(full.open("/dev/full"), std::nullopt);
    EXPECT_EQ(full.write("{}\n"), "cannot write (No space left on device)");
}

TEST_F(ReportFileTest, AFifoIsWrittenIntoWhenRead_AndRefusedAtOnceWhenNot) {
    const fs::path fifo = dir_ / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    {
        ReportFile unread;
        EXPECT_EQ(unread.open(fifo.string()),
                  "a FIFO that no process reads (start its reader first)");
    }
    // O_NONBLOCK lets the read end open while there is no writer yet; a blocking open would wait
    // here for ever. It must come before file.open(), which refuses a FIFO without a reader.
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    ReportFile file;
    ASSERT_EQ(file.open(fifo.string()), std::nullopt);
    const std::string text(200000, 'x'); // more than the pipe holds: the writer waits its turn
    // Reads on a second thread, since write() cannot finish until the pipe is drained. A negative
    // result is taken as "nothing there yet" and tried again after a millisecond.
    auto drained = std::async(std::launch::async, [reader] {
        std::string got;
        char buffer[4096];
        for (;;) {
            const ssize_t n = ::read(reader, buffer, sizeof buffer);
            if (n > 0) {
                got.append(buffer, static_cast<std::size_t>(n));
            } else if (n == 0) {
                // Zero means that no writer has the FIFO open. The ReportFile is still alive when
                // the result is awaited, so write() itself must close its end or this loop would
                // never finish.
                return got;
            } else {
                ::usleep(1000);
            }
        }
    });
    EXPECT_EQ(file.write(text), std::nullopt);
    EXPECT_EQ(drained.get(), text);
    ::close(reader);
}

TEST_F(ReportFileTest, ADescriptorOfThisProcessIsWrittenWhereItsWriterHasGot) {
    // As --json /dev/stdout with standard output a file: after the table, not over it.
    const fs::path out = dir_ / "out.txt";
    const int fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0);
    // Moves the descriptor's offset to 6. Opening /dev/fd/N afresh on Linux would start at offset
    // 0 and write over the table, so the expected text shows that the existing position is used.
    ASSERT_EQ(::write(fd, "table\n", 6), 6);
    ReportFile file;
    ASSERT_EQ(file.open("/dev/fd/" + std::to_string(fd)), std::nullopt);
    ASSERT_EQ(file.write("{}\n"), std::nullopt);
    ::close(fd);
    EXPECT_EQ(read(out), "table\n{}\n");
}

struct Refused {
    const char* name;
    const char* why;
};

// Makes a failing case print its name instead of the struct's raw bytes.
void PrintTo(const Refused& r, std::ostream* os) {
    *os << r.name;
}

class RefusedTarget : public ReportFileTest, public ::testing::WithParamInterface<Refused> {};

// All the targets are created for every case, and the parameter picks the one to open. The listing
// before and after shows that a refused open adds and removes nothing.
TEST_P(RefusedTarget, IsRefusedWithItsReasonAndLeftAsItWas) {
    const fs::path sub = dir_ / "sub", sock = dir_ / "sock", dangling = dir_ / "dangling";
    fs::create_directory(sub);
    const int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", sock.c_str());
    // Binding is what creates the socket file in the directory.
    ASSERT_EQ(::bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    fs::create_symlink(dir_ / "nothing", dangling);
    const auto before = names();
    ReportFile file;
    EXPECT_EQ(file.open((dir_ / GetParam().name).string()), GetParam().why);
    EXPECT_EQ(names(), before);
    ::close(s);
}

// Test names may not hold a slash or a dot, so the first four characters are used:
// "none/report.json" becomes "none" and "dangling" becomes "dang".
INSTANTIATE_TEST_SUITE_P(
    Probe, RefusedTarget,
    ::testing::Values(Refused{"sub", "cannot write (Is a directory)"},
                      Refused{"sock", "a socket: give a file, a device or a FIFO"},
                      Refused{"dangling", "a symbolic link to nothing: give the file itself"},
                      Refused{"none/report.json", "cannot write (No such file or directory)"}),
    [](const auto& p) { return std::string(p.param.name).substr(0, 4); });

struct Text {
    const char* name;
    std::string raw;
    std::string json;     // as jsonQuoted writes it
    std::string terminal; // as the table writes it
};

void PrintTo(const Text& t, std::ostream* os) {
    *os << t.name;
}

class AnyBytes : public ::testing::TestWithParam<Text> {};

TEST_P(AnyBytes, AreWrittenAsValidUtf8AndPrintableText) {
    EXPECT_EQ(qpm::probe::jsonQuoted(GetParam().raw), GetParam().json);
    EXPECT_EQ(qpm::probe::escapedForTerminal(GetParam().raw), GetParam().terminal);
}

// In "not_utf8" the byte c3 opens a two-byte sequence but "(" cannot continue it, so c3 alone is
// escaped and "(" stays. In "cut_short" e2 needs two more bytes and gets one. A backslash in the
// input is doubled to tell it from an escape, and JSON doubles it again, which makes four.
INSTANTIATE_TEST_SUITE_P(
    Probe, AnyBytes,
    ::testing::Values(Text{"plain", "tty:/dev/ttyS0", "\"tty:/dev/ttyS0\"", "tty:/dev/ttyS0"},
                      Text{"escape_sequence", "tty:/dev/\x1b[2J", "\"tty:/dev/\\u001b[2J\"",
                           "tty:/dev/\\x1b[2J"},
                      Text{"utf8_kept_in_json", "tty:/dev/caf\xc3\xa9", "\"tty:/dev/caf\xc3\xa9\"",
                           "tty:/dev/caf\\xc3\\xa9"},
                      Text{"not_utf8", "a\xff\xc3(b", "\"a\\\\xff\\\\xc3(b\"", "a\\xff\\xc3(b"},
                      Text{"overlong_and_surrogate", "\xc0\xaf\xed\xa0\x80",
                           "\"\\\\xc0\\\\xaf\\\\xed\\\\xa0\\\\x80\"", "\\xc0\\xaf\\xed\\xa0\\x80"},
                      Text{"cut_short", "x\xe2\x82", "\"x\\\\xe2\\\\x82\"", "x\\xe2\\x82"},
                      Text{"backslash_and_quote", "a\\\"b", "\"a\\\\\\\\\\\"b\"", "a\\\\\"b"}),
    [](const auto& p) { return std::string(p.param.name); });

// The escape sequence in both fields would set a terminal's title if printed raw. It stands in the
// device and in the problem text, as a lock file's path can carry the same bytes.
TEST(ProbeReport, TheTableEscapesTheDevicePath) {
    qpm::probe::Report r;
    r.port = "COM1";
    r.device = "tty:/dev/\x1b]0;title\x07";
    r.openProblem = "held by process 7 (lock file /run/lock/LCK..\x1b]0;title\x07)";
    std::ostringstream table;
    qpm::probe::writeTable(table, r);
    EXPECT_EQ(table.str(), "Port COM1 = tty:/dev/\\x1b]0;title\\x07\n"
                           "  not probed: held by process 7 (lock file "
                           "/run/lock/LCK..\\x1b]0;title\\x07)\n");
}

// The worst status is not the highest number: 4 outranks 1, 1 outranks 3, and 3 outranks 0, so {3,
// 1, 0} gives 1. By shell convention 143 is 128 plus signal 15, SIGTERM; it is none of the probe's
// own statuses and counts as 3.
TEST(ProbeReport, SeveralPortsExitWithTheWorstOfTheirStatuses) {
    using qpm::probe::combinedExitStatus;
    EXPECT_EQ(combinedExitStatus({0, 0}), 0);
    EXPECT_EQ(combinedExitStatus({0, 3}), 3);
    EXPECT_EQ(combinedExitStatus({3, 1, 0}), 1);
    EXPECT_EQ(combinedExitStatus({1, 4, 3}), 4);
    EXPECT_EQ(combinedExitStatus({0, 143}), 3); // a child ended by a signal was not probed
}

} // namespace
} // namespace qvtest
