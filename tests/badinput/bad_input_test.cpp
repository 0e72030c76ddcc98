// Every case of docs/bad-input.md, run as the table says: the exact one-line message on standard
// error, the exit status, and nothing changed (no transcript past the bad line, nothing run for
// a bad option, no output file written or overwritten by the resource compiler).
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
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
    std::string out;
    std::string err;
};

std::string slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

Outcome run(std::vector<std::string> args, const fs::path& dir) {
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
    pid_t pid = 0;
    Outcome outcome;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
        int status = 0;
        waitpid(pid, &status, 0);
        outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    posix_spawn_file_actions_destroy(&actions);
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

class BadInput : public ::testing::Test {
  protected:
    void SetUp() override {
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
        if (c.where == "option" || c.where == "port URI") {
            std::vector<std::string> args{QV_QUORVEL_EXE};
            for (auto& w : words(c.input)) {
                args.push_back(w);
            }
            o = run(args, dir_);
            EXPECT_EQ(o.out, "") << "something ran";
        } else if (c.where == "script line") {
            file = (dir_ / "case.script").string();
            const std::string script = unescapeLines(c.input) + "\n";
            std::ofstream(file) << script;
            o = run({QV_QUORVEL_EXE, "--script", file}, dir_);
            // The transcript ends with the echo of the last action line: nothing after it.
            std::string last;
            std::istringstream lines(script);
            for (std::string l; std::getline(lines, l);) {
                if (!l.empty() && l.front() != '#') {
                    last = l;
                }
            }
            EXPECT_TRUE(o.out.ends_with("> " + last + "\n")) << o.out;
            EXPECT_EQ(o.out.find("\nexit "), std::string::npos) << o.out;
        } else if (c.where == "resource script") {
            file = (dir_ / "case.rc").string();
            std::ofstream(file) << unescapeLines(c.input) << "\n";
            const fs::path output = dir_ / "out.cpp";
            std::ofstream(output) << "// what an earlier build left\n";
            o = run({QV_QVRC_EXE, "--symbol", "Case", "-o", output.string(), file}, dir_);
            EXPECT_EQ(slurp(output), "// what an earlier build left\n") << "the output changed";
        } else {
            ADD_FAILURE() << "unknown kind of case: " << c.where;
            continue;
        }
        EXPECT_EQ(o.status, c.exit);
        EXPECT_EQ(o.err, replaceAll(c.message, "{file}", file) + "\n");
    }
}

} // namespace
