// The second table of docs/bad-input.md: servers and ports that misbehave. Each row's port is
// made here (a server that floods, one that keeps a value on the undo, a pseudo-terminal nobody
// reads, a resolver that never answers), the script runs with --trace against it, and the
// transcript must hold the row's lines, the run end with exit 0, and all of it within the
// row's bound plus a margin for start-up and a loaded machine.
#include "rfc2217/fake_server.h"
#include "rfc2217/flood_server.h"
#include "rfc2217/private_namespace.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using qpm::serial::rfc2217::testing::DeafResolver;
using qpm::serial::rfc2217::testing::FakeServer;
using qpm::serial::rfc2217::testing::FloodServer;
using SteadyClock = std::chrono::steady_clock;

// Start-up of the program, scheduling on a busy machine and the sanitizers.
constexpr auto kMargin = 2s;

struct Row {
    std::string where;
    std::string port;
    std::string script;
    std::string lines;
    std::chrono::seconds bound{0};
    int number = 0; // its line in docs/bad-input.md
};

std::string unquote(const std::string& cell) {
    if (cell.size() >= 2 && cell.front() == '`' && cell.back() == '`') {
        return cell.substr(1, cell.size() - 2);
    }
    return cell;
}

std::string unescapeLines(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'n') {
            out += '\n';
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

// The rows of five cells: where, port, script, lines, bound ("N s").
std::vector<Row> readTable() {
    std::ifstream doc(QV_BAD_INPUT_TABLE);
    std::vector<Row> rows;
    std::string text;
    for (int number = 1; std::getline(doc, text); ++number) {
        if (!text.starts_with("| ") || !text.ends_with(" |")) {
            continue;
        }
        std::vector<std::string> cells;
        const std::string inner = text.substr(2, text.size() - 4);
        for (std::size_t from = 0;;) {
            const std::size_t bar = inner.find(" | ", from);
            cells.push_back(inner.substr(from, bar - from));
            if (bar == std::string::npos) {
                break;
            }
            from = bar + 3;
        }
        if (cells.size() != 5 || cells[1].front() != '`') {
            continue; // the heading, or a row of the other table
        }
        rows.push_back({cells[0], unquote(cells[1]), unescapeLines(unquote(cells[2])),
                        unescapeLines(unquote(cells[3])), std::chrono::seconds(std::stoi(cells[4])),
                        number});
    }
    return rows;
}

std::string slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

struct Outcome {
    int status = -1; // the exit status; -1 when it did not end by itself in time
    SteadyClock::duration took{};
};

// Runs quorvel with the script against COM1=PORT, its transcript into DIR/stdout; kills it when
// it has not ended by `limit`.
Outcome runQuorvel(const std::string& port, const fs::path& script, const fs::path& dir,
                   SteadyClock::duration limit) {
    std::vector<std::string> args = {QV_QUORVEL_EXE, "--trace",  "--port",
                                     "COM1=" + port, "--script", script.string()};
    std::vector<char*> argv;
    for (auto& a : args) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    const std::string out = (dir / "stdout").string();
    const std::string err = (dir / "stderr").string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    Outcome run;
    pid_t pid = 0;
    const auto start = SteadyClock::now();
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
        int status = 0;
        while (::waitpid(pid, &status, WNOHANG) == 0) {
            if (SteadyClock::now() - start > limit) {
                ::kill(pid, SIGKILL);
                ::waitpid(pid, &status, 0);
                status = -1;
                break;
            }
            ::poll(nullptr, 0, 5);
        }
        run.took = SteadyClock::now() - start;
        run.status = status >= 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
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

// A pseudo-terminal whose far end nobody reads.
class Pty {
  public:
    Pty() {
        master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (master_ >= 0 && ::grantpt(master_) == 0 && ::unlockpt(master_) == 0) {
            path_ = ::ptsname(master_);
        }
    }
    ~Pty() {
        if (master_ >= 0) {
            ::close(master_);
        }
    }
    const std::string& path() const { return path_; }

  private:
    int master_ = -1;
    std::string path_;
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
    } else if (braces == "{server}") {
        f.fake = std::make_unique<ServedFakeServer>([](FakeServer&) {});
        f.port = replaced(uri, braces, loopback(f.fake->port()));
    } else if (braces == "{pty}") {
        f.pty = std::make_unique<Pty>();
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
        const Outcome run = runQuorvel(port, script, dir, limit);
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
        std::ofstream(script) << row.script << "\n";
        const auto limit = row.bound + kMargin;
        Outcome run;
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
        EXPECT_NE(("\n" + transcript).find("\n" + row.lines + "\n"), std::string::npos)
            << transcript;
        EXPECT_TRUE(transcript.ends_with("exit 0\n")) << transcript;
        EXPECT_LE(run.took, limit);
    }
}

} // namespace
