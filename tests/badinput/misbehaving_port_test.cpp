// The second table of docs/bad-input.md: servers and ports that misbehave. Each row's port is
// made here (a server that floods, one that keeps a value on the undo, a pseudo-terminal nobody
// reads, a resolver that never answers), the script runs with --trace against it, and the
// transcript must hold the row's lines, the run end with exit 0, and all of it within the
// row's bound plus a margin for start-up and a loaded machine.
#include "badinput/bounded_run.h"
#include "badinput/markdown_table.h"
#include "rfc2217/fake_server.h"
#include "rfc2217/flood_server.h"
#include "rfc2217/private_namespace.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using qpm::serial::rfc2217::testing::DeafResolver;
using qpm::serial::rfc2217::testing::FakeServer;
using qpm::serial::rfc2217::testing::FloodServer;
using SteadyClock = std::chrono::steady_clock;
using namespace badinputtest;

// Start-up of the program, scheduling on a busy machine and the sanitizers.
constexpr auto kMargin = 2s;

struct Row {
    std::string where;
    std::string port;
    std::string script;
    std::string lines; // each ended by a line feed
    std::chrono::seconds bound{0};
    int number = 0; // its line in docs/bad-input.md
};

// The rows of five cells: where, port, script, lines, bound ("N s"). A script is read as the
// program reads it; the lines are matched as the transcript writes them.
std::vector<Row> readTable() {
    std::vector<Row> rows;
    for (const TableRow& row : tableRows(QV_BAD_INPUT_TABLE, 5)) {
        const std::vector<std::string>& cells = row.cells;
        rows.push_back({cells[0], unquote(cells[1]), joined(decode(unquote(cells[2])).bytes),
                        joined(decode(unquote(cells[3])).written),
                        std::chrono::seconds(std::stoi(cells[4])), row.line});
    }
    return rows;
}

// Runs quorvel with the script against COM1=PORT, its transcript into DIR/stdout; kills it when
// it has not ended by `limit`.
Ended runQuorvel(const std::string& port, const fs::path& script, const fs::path& dir,
                 SteadyClock::duration limit) {
    const std::string out = (dir / "stdout").string();
    const std::string err = (dir / "stderr").string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const Ended run = runBounded(
        {QV_QUORVEL_EXE, "--trace", "--port", "COM1=" + port, "--script", script.string()}, actions,
        limit);
    posix_spawn_file_actions_destroy(&actions);
    return run;
}

// The in-process server on a thread of its own, serving whoever connects.
class ServedFakeServer {
  public:
    explicit ServedFakeServer(void (*arrange)(FakeServer&)) {
        arrange(server_);
        thread_ = std::thread([this] {
            while (!stop_) {
                server_.serve();
                ::poll(nullptr, 0, 1);
            }
        });
    }
    ~ServedFakeServer() {
        stop_ = true;
        thread_.join();
    }
    std::uint16_t port() const { return server_.port(); }

  private:
    FakeServer server_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// A pseudo-terminal whose far end nobody reads; locked: with a UUCP lock file of this (live)
// process in /var/lock, as another serial program holding it leaves one.
class Pty {
  public:
    explicit Pty(bool locked = false) {
        master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (master_ >= 0 && ::grantpt(master_) == 0 && ::unlockpt(master_) == 0) {
            path_ = ::ptsname(master_);
        }
        if (locked && !path_.empty()) {
            lock_ = "/var/lock/LCK.." + path_.substr(path_.rfind('/') + 1);
            std::ofstream(lock_) << std::setw(10) << ::getpid() << "\n";
        }
    }
    ~Pty() {
        if (!lock_.empty()) {
            fs::remove(lock_);
        }
        if (master_ >= 0) {
            ::close(master_);
        }
    }
    const std::string& path() const { return path_; }

  private:
    int master_ = -1;
    std::string path_;
    std::string lock_;
};

// What the port cell names in braces, alive for the row's run.
struct Fixture {
    std::unique_ptr<FloodServer> flood;
    std::unique_ptr<ServedFakeServer> fake;
    std::unique_ptr<Pty> pty;
    std::string port; // the URI, braces replaced
    std::string error;
};

std::string replaced(const std::string& uri, const std::string& braces, const std::string& by) {
    const std::size_t at = uri.find(braces);
    return uri.substr(0, at) + by + uri.substr(at + braces.size());
}

std::string loopback(std::uint16_t port) {
    return "127.0.0.1:" + std::to_string(port);
}

Fixture makeFixture(const std::string& uri) {
    Fixture f;
    const std::size_t open = uri.find('{');
    if (open == std::string::npos) {
        f.port = uri;
        return f;
    }
    const std::string braces = uri.substr(open, uri.find('}', open) + 1 - open);
    if (braces == "{nop flood}" || braces == "{escaped flood}" || braces == "{nop flood at open}") {
        f.flood = std::make_unique<FloodServer>(braces == "{escaped flood}"
                                                    ? FloodServer::Flood::kEscapedData
                                                    : FloodServer::Flood::kNop,
                                                braces != "{nop flood at open}");
        f.port = replaced(uri, braces, loopback(f.flood->port()));
    } else if (braces == "{keeps parity}") {
        f.fake = std::make_unique<ServedFakeServer>([](FakeServer& s) {
            s.keepsParity = true;
            s.refusedDataSizes = {5, 6, 7};
        });
        f.port = replaced(uri, braces, loopback(f.fake->port()));
    } else if (braces == "{repeats answers}") {
        f.fake = std::make_unique<ServedFakeServer>([](FakeServer& s) { s.repeatsAnswers = true; });
        f.port = replaced(uri, braces, loopback(f.fake->port()));
    } else if (braces == "{keeps hardware flow}") {
        f.fake = std::make_unique<ServedFakeServer>([](FakeServer& s) {
            s.flow = qpm::serial::rfc2217::comport::control::kFlowHardware;
            s.refusedControls = {qpm::serial::rfc2217::comport::control::kFlowNone};
        });
        f.port = replaced(uri, braces, loopback(f.fake->port()));
    } else if (braces == "{server}") {
        f.fake = std::make_unique<ServedFakeServer>([](FakeServer&) {});
        f.port = replaced(uri, braces, loopback(f.fake->port()));
    } else if (braces == "{pty}" || braces == "{locked pty}") {
        f.pty = std::make_unique<Pty>(braces == "{locked pty}");
        f.port = replaced(uri, braces, f.pty->path());
        if (f.pty->path().empty()) {
            f.error = "no pseudo-terminal";
        }
    } else {
        f.error = "unknown fixture " + braces;
    }
    return f;
}

// The name lookup rows run in a network and mount namespace of their own, whose resolver never
// answers. Reports "STATUS MS", or "skip WHY".
std::string runBehindADeafResolver(const std::string& port, const fs::path& script,
                                   const fs::path& dir, SteadyClock::duration limit) {
    return qpm::serial::rfc2217::testing::inPrivateNamespaces([&]() -> std::string {
        DeafResolver resolver;
        if (!resolver.error().empty()) {
            return "skip " + resolver.error();
        }
        const Ended run = runQuorvel(port, script, dir, limit);
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(run.took);
        return std::to_string(run.status) + " " + std::to_string(ms.count());
    });
}

class MisbehavingPort : public ::testing::Test {
  protected:
    void SetUp() override {
        char name[] = "/tmp/qv-misbehaving-XXXXXX";
        ASSERT_NE(::mkdtemp(name), nullptr);
        dir_ = name;
    }
    void TearDown() override { fs::remove_all(dir_); }
    fs::path dir_;
};

TEST_F(MisbehavingPort, EveryRowGetsItsTrueCodeWithinItsBoundAndTheProgramGoesOn) {
    const std::vector<Row> rows = readTable();
    ASSERT_GE(rows.size(), 5u) << "cannot read the second table of " QV_BAD_INPUT_TABLE;
    for (const Row& row : rows) {
        SCOPED_TRACE("docs/bad-input.md:" + std::to_string(row.number) + ": " + row.where + " " +
                     row.port);
        const fs::path script = dir_ / "case.script";
        std::ofstream(script) << row.script;
        const auto limit = row.bound + kMargin;
        Ended run;
        if (row.where == "name lookup") {
            const std::string line = runBehindADeafResolver(row.port, script, dir_, limit * 2);
            if (line.rfind("skip ", 0) == 0) {
                std::cout << "[ SKIPPED  ] docs/bad-input.md:" << row.number << ": "
                          << line.substr(5) << "\n";
                continue;
            }
            long long ms = 0;
            std::istringstream(line) >> run.status >> ms;
            run.took = std::chrono::milliseconds(ms);
        } else {
            const Fixture fixture = makeFixture(row.port);
            ASSERT_EQ(fixture.error, "");
            run = runQuorvel(fixture.port, script, dir_, limit * 2);
        }
        const std::string transcript = slurp(dir_ / "stdout");
        EXPECT_EQ(run.status, 0) << slurp(dir_ / "stderr");
        EXPECT_NE(("\n" + transcript).find("\n" + row.lines), std::string::npos) << transcript;
        EXPECT_TRUE(transcript.ends_with("exit 0\n")) << transcript;
        EXPECT_LE(run.took, limit);
    }
}

} // namespace
