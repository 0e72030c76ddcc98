// Every case of docs/bad-input.md, run as the table says: the exact one-line message on standard
// error, the exit status, and nothing changed (no transcript past the bad line, nothing run for
// a bad option, no file written, overwritten or left behind by the resource compiler).
#include "badinput/bounded_run.h"
#include "badinput/markdown_table.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace badinputtest;

struct Case {
    std::string where;
    std::string input;
    int exit = 0;
    std::string message;
    int line = 0; // in docs/bad-input.md
};

std::string replaceAll(std::string text, const std::string& from, const std::string& to) {
    for (std::size_t at = text.find(from); at != std::string::npos;
         at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
    return text;
}

std::vector<Case> readTable() {
    std::vector<Case> cases;
    for (const TableRow& row : tableRows(QV_BAD_INPUT_TABLE, 4)) {
        const std::vector<std::string>& cells = row.cells;
        cases.push_back(
            {cells[0], unquote(cells[1]), std::stoi(cells[2]), unquote(cells[3]), row.line});
    }
    return cases;
}

struct Outcome {
    int status = -1;
    bool ended = false; // within the bound
    std::string out;
    std::string err;
};

// Where a case's standard input comes from and its standard output goes.
struct Streams {
    std::string inPath = "/dev/null";
    bool livePipe = false; // standard input a pipe holding `script`, its far end kept open
    std::string script;    // for livePipe
    enum class Out { kFile, kFull, kClosed, kBrokenPipe } out = Out::kFile;
};

// A bad input ends the run at once; far past this it hangs.
constexpr auto kRunBound = std::chrono::seconds(30);

Outcome run(std::vector<std::string> args, const fs::path& dir, const Streams& streams = {}) {
    const std::string out = (dir / "stdout").string();
    const std::string err = (dir / "stderr").string();
    std::ofstream(out).flush();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    int feed[2] = {-1, -1};
    int sink[2] = {-1, -1};
    if (streams.livePipe) {
        EXPECT_EQ(::pipe2(feed, O_CLOEXEC), 0);
        posix_spawn_file_actions_adddup2(&actions, feed[0], 0);
    } else {
        posix_spawn_file_actions_addopen(&actions, 0, streams.inPath.c_str(), O_RDONLY, 0);
    }
    switch (streams.out) {
    case Streams::Out::kFile:
        posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_TRUNC, 0);
        break;
    case Streams::Out::kFull:
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/full", O_WRONLY, 0);
        break;
    case Streams::Out::kClosed:
        posix_spawn_file_actions_addclose(&actions, 1);
        break;
    case Streams::Out::kBrokenPipe:
        // Its reading end closed before the run starts; SIGPIPE, ignored here, stays ignored
        // in the child, so a write fails with EPIPE instead of ending the process.
        EXPECT_EQ(::pipe2(sink, O_CLOEXEC), 0);
        ::close(sink[0]);
        posix_spawn_file_actions_adddup2(&actions, sink[1], 1);
        break;
    }
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const Ended ended = runBounded(std::move(args), actions, kRunBound, [&] {
        if (feed[1] >= 0) {
            // Small enough for the pipe's buffer: written whole before the run reads it.
            EXPECT_EQ(::write(feed[1], streams.script.data(), streams.script.size()),
                      static_cast<ssize_t>(streams.script.size()));
        }
    });
    posix_spawn_file_actions_destroy(&actions);
    // The far end of the live pipe stays open until the run is over.
    for (const int fd : {feed[0], feed[1], sink[1]}) {
        if (fd >= 0) {
            ::close(fd);
        }
    }
    return {ended.status, ended.inTime, slurp(out), slurp(err)};
}

std::vector<std::string> words(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> out;
    for (std::string w; in >> w;) {
        out.push_back(w);
    }
    return out;
}

// The arguments of a row, each in the table's notation; `< PATH` gives standard input.
std::vector<std::string> commandLine(const std::string& text, Streams& streams) {
    std::vector<std::string> args{QV_QUORVEL_EXE};
    const std::vector<std::string> given = words(text);
    for (std::size_t i = 0; i < given.size(); ++i) {
        if (given[i] == "<" && i + 1 < given.size()) {
            streams.inPath = given[++i];
        } else {
            args.push_back(decode(given[i]).bytes.front());
        }
    }
    return args;
}

// The transcript of a script that failed at a line ends with that line's echo, in the table's
// notation, and has no `exit` line.
void expectEndsAtTheEcho(const Outcome& o, const Lines& lines) {
    std::string last;
    for (std::size_t i = 0; i < lines.bytes.size(); ++i) {
        if (!lines.bytes[i].empty() && lines.bytes[i].front() != '#') {
            last = lines.written[i];
        }
    }
    EXPECT_TRUE(o.out.ends_with("> " + last + "\n")) << o.out;
    EXPECT_EQ(o.out.find("\nexit "), std::string::npos) << o.out;
}

const std::vector<std::pair<std::string, Streams::Out>> kOutputs{
    {"standard output full", Streams::Out::kFull},
    {"standard output closed", Streams::Out::kClosed},
    {"standard output a broken pipe", Streams::Out::kBrokenPipe},
};

// The resource scripts the resource compiler's rows name as {NAME.rc}.
std::map<std::string, std::string> compilerFixtures() {
    std::string nested = "MENU 1\n"; // 30,000 submenus, each inside the one before
    for (int i = 1; i <= 30000; ++i) {
        nested += "SUBMENU " + std::to_string(i) + " \"s\"\n";
    }
    for (int i = 0; i <= 30000; ++i) {
        nested += "END\n";
    }
    return {
        {"good.rc", "STRINGTABLE\n1 \"a\"\nEND\n"},
        {"includes-good.rc", "INCLUDE \"good.rc\"\n"},
        {"nested-menus.rc", nested},
    };
}

// Every file below `dir` with its contents, to show that a run changed none and added none.
std::map<std::string, std::string> snapshot(const fs::path& dir) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(dir)) {
        const std::string name = entry.path().filename().string();
        if (name == "stdout" || name == "stderr") {
            continue;
        }
        std::string& seen = files[entry.path().string()];
        if (!entry.is_regular_file()) {
            seen = "(not a file)";
        } else if (entry.file_size() > (1U << 20)) {
            seen = "(" + std::to_string(entry.file_size()) + " bytes)"; // too large to compare
        } else {
            seen = slurp(entry.path());
        }
    }
    return files;
}

// A FIFO no process reads.
std::string makeFifo(const fs::path& path) {
    EXPECT_EQ(::mkfifo(path.c_str(), 0600), 0);
    return path.string();
}

// A bound Unix socket, left open for the run.
std::string makeSocket(const fs::path& path) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
    EXPECT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ::close(fd); // the socket file stays; nothing needs to listen on it
    return path.string();
}

// A sparse file of `size` bytes: large to every reader, nothing on the disk.
std::string makeHuge(const fs::path& path, std::uintmax_t size) {
    std::ofstream(path).close();
    fs::resize_file(path, size);
    return path.string();
}

std::string replaceEach(std::string text, const std::map<std::string, std::string>& names) {
    for (const auto& [name, value] : names) {
        text = replaceAll(text, name, value);
    }
    return text;
}

class BadInput : public ::testing::Test {
  protected:
    void SetUp() override {
        ::signal(SIGPIPE, SIG_IGN);
        char name[] = "/tmp/qv-bad-input-XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        dir_ = name;
    }
    void TearDown() override { fs::remove_all(dir_); }
    fs::path dir_;
};

TEST_F(BadInput, EveryCaseOfTheTableGivesItsLineItsStatusAndChangesNothing) {
    const std::vector<Case> cases = readTable();
    ASSERT_GE(cases.size(), 20u) << "cannot read the table of " QV_BAD_INPUT_TABLE;
    for (const Case& c : cases) {
        SCOPED_TRACE("docs/bad-input.md:" + std::to_string(c.line) + ": " + c.input);
        Outcome o;
        std::string file;
        std::map<std::string, std::string> names; // what the braces in the message stand for
        Streams streams;
        const auto redirected =
            std::find_if(kOutputs.begin(), kOutputs.end(),
                         [&](const auto& kind) { return kind.first == c.where; });
        if (c.where == "option" || c.where == "port URI") {
            o = run(commandLine(c.input, streams), dir_, streams);
            EXPECT_EQ(o.out, "") << "something ran";
        } else if (c.where == "script line") {
            file = (dir_ / "case.script").string();
            const Lines lines = decode(c.input);
            std::ofstream(file, std::ios::binary) << joined(lines.bytes);
            o = run({QV_QUORVEL_EXE, "--script", file}, dir_);
            expectEndsAtTheEcho(o, lines);
        } else if (c.where == "script on a live pipe") {
            const Lines lines = decode(c.input);
            streams.livePipe = true;
            streams.script = joined(lines.bytes);
            o = run({QV_QUORVEL_EXE, "--script", "-"}, dir_, streams);
            if (c.exit != 0) {
                expectEndsAtTheEcho(o, lines);
            } else {
                EXPECT_TRUE(o.out.ends_with("\nexit 0\n")) << o.out;
            }
        } else if (c.where == "script read") {
            o = run(commandLine(c.input, streams), dir_, streams);
            // Only the main window came before the line that could not be read.
            EXPECT_TRUE(o.out.starts_with("window \"")) << o.out;
            EXPECT_EQ(o.out.find('\n'), o.out.size() - 1) << o.out;
        } else if (redirected != kOutputs.end()) {
            streams.out = redirected->second;
            o = run(commandLine(c.input, streams), dir_, streams);
        } else if (c.where == "resource script") {
            file = (dir_ / "case.rc").string();
            std::ofstream(file, std::ios::binary) << joined(decode(c.input).bytes);
            const fs::path output = dir_ / "out.cpp";
            std::ofstream(output) << "// what an earlier build left\n";
            o = run({QV_QVRC_EXE, "--symbol", "Case", "-o", output.string(), file}, dir_);
            EXPECT_EQ(slurp(output), "// what an earlier build left\n") << "the output changed";
        } else if (c.where == "resource compiler") {
            // {dir}, {out} and {NAME.rc} in the arguments and the message stand for the case's
            // directory, an output an earlier build left, and the fixture scripts.
            names = {{"{dir}", dir_.string()}, {"{out}", (dir_ / "out.cpp").string()}};
            std::ofstream(dir_ / "out.cpp") << "// what an earlier build left\n";
            for (const auto& [name, text] : compilerFixtures()) {
                std::ofstream(dir_ / name, std::ios::binary) << text;
                names["{" + name + "}"] = (dir_ / name).string();
            }
            // Targets that are no regular file, and a script of 2 GiB that holds no data.
            names["{fifo}"] = makeFifo(dir_ / "out.fifo");
            names["{socket}"] = makeSocket(dir_ / "out.socket");
            names["{huge.rc}"] = makeHuge(dir_ / "huge.rc", std::uintmax_t{2} << 30);
            const auto before = snapshot(dir_);
            std::vector<std::string> args = commandLine(c.input, streams);
            args.front() = QV_QVRC_EXE;
            for (std::string& arg : args) {
                arg = replaceEach(arg, names);
            }
            o = run(args, dir_);
            EXPECT_EQ(snapshot(dir_), before) << "a file changed, or one was left behind";
            for (const auto& entry : fs::directory_iterator(dir_)) {
                fs::remove_all(entry.path());
            }
        } else {
            ADD_FAILURE() << "unknown kind of case: " << c.where;
            continue;
        }
        EXPECT_TRUE(o.ended) << "did not end within " << kRunBound.count() << " s";
        EXPECT_EQ(o.status, c.exit);
        names["{file}"] = file;
        const std::string message = replaceEach(c.message, names);
        EXPECT_EQ(o.err, message == "(none)" ? "" : message + "\n");
    }
}

} // namespace
