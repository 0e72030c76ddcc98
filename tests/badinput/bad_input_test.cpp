// Every case of docs/bad-input.md, run as the table says: the exact one-line message on standard
// error, the exit status, and nothing changed (no transcript past the bad line, nothing run for
// a bad option, no file written, overwritten or left behind by the resource compiler).
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

struct Case {
    std::string where;
    std::string input;
    int exit = 0;
    std::string message;
    int line = 0; // in docs/bad-input.md
};

std::string unquote(std::string cell) {
    if (cell.size() >= 2 && cell.front() == '`' && cell.back() == '`') {
        return cell.substr(1, cell.size() - 2);
    }
    return cell;
}

// The notation of the input column: `\n` between lines, `\xNN` for any byte and `\\` for a
// backslash. It is also the form in which the transcript echoes a line, so each line is kept both
// ways.
struct Lines {
    std::vector<std::string> written; // as the table writes them
    std::vector<std::string> bytes;   // as the program reads them
};

Lines decode(const std::string& text) {
    Lines lines{{""}, {""}};
    for (std::size_t i = 0; i < text.size(); ++i) {
        const std::string_view rest = std::string_view(text).substr(i);
        if (rest.starts_with("\\n")) {
            lines.written.emplace_back();
            lines.bytes.emplace_back();
            ++i;
        } else if (rest.starts_with("\\\\")) {
            lines.written.back() += "\\\\";
            lines.bytes.back() += '\\';
            ++i;
        } else if (rest.size() >= 4 && rest.starts_with("\\x")) {
            lines.written.back() += rest.substr(0, 4);
            lines.bytes.back() +=
                static_cast<char>(std::stoi(std::string(rest.substr(2, 2)), nullptr, 16));
            i += 3;
        } else {
            lines.written.back() += text[i];
            lines.bytes.back() += text[i];
        }
    }
    return lines;
}

std::string joined(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& line : lines) {
        out += line + "\n";
    }
    return out;
}

std::string replaceAll(std::string text, const std::string& from, const std::string& to) {
    for (std::size_t at = text.find(from); at != std::string::npos;
         at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
    return text;
}

std::vector<Case> readTable() {
    std::ifstream doc(QV_BAD_INPUT_TABLE);
    std::vector<Case> cases;
    std::string row;
    for (int number = 1; std::getline(doc, row); ++number) {
        if (!row.starts_with("| ") || !row.ends_with(" |")) {
            continue;
        }
        std::vector<std::string> cells;
        const std::string inner = row.substr(2, row.size() - 4);
        for (std::size_t from = 0;;) {
            const std::size_t bar = inner.find(" | ", from);
            cells.push_back(inner.substr(from, bar - from));
            if (bar == std::string::npos) {
                break;
            }
            from = bar + 3;
        }
        if (cells.size() != 4 || cells[1].front() != '`') {
            continue; // the heading
        }
        cases.push_back(
            {cells[0], unquote(cells[1]), std::stoi(cells[2]), unquote(cells[3]), number});
    }
    return cases;
}

struct Outcome {
    int status = -1;
    bool ended = false; // within the bound
    std::string out;
    std::string err;
};

std::string slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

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
    std::vector<char*> argv;
    for (auto& a : args) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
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
    pid_t pid = 0;
    Outcome outcome;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    for (const int fd : {feed[0], sink[1]}) {
        if (fd >= 0) {
            ::close(fd);
        }
    }
    if (spawned == 0) {
        if (feed[1] >= 0) {
            // Small enough for the pipe's buffer: written whole before the run reads it.
            EXPECT_EQ(::write(feed[1], streams.script.data(), streams.script.size()),
                      static_cast<ssize_t>(streams.script.size()));
        }
        const auto deadline = std::chrono::steady_clock::now() + kRunBound;
        int status = 0;
        while (::waitpid(pid, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > deadline) {
                ::kill(pid, SIGKILL);
                ::waitpid(pid, &status, 0);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        outcome.ended = !(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
        outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    if (feed[1] >= 0) {
        ::close(feed[1]);
    }
    outcome.out = slurp(out);
    outcome.err = slurp(err);
    return outcome;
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
        if (name != "stdout" && name != "stderr") {
            files[entry.path().string()] = entry.is_regular_file() ? slurp(entry.path()) : "(dir)";
        }
    }
    return files;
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
