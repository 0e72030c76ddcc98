// The script front end at the edges of its input and output, on the tiny program: a script that
// cannot be read, a line without end, a line after close, a transcript that cannot be written,
// and bytes that must not reach the operator's terminal raw. One table: each case gives the
// script and how its source and standard output behave, and the exit status, transcript and
// standard error the run must end with.
#include "support/tiny_program.h"

#include "frontend/script/line_reader.h"
#include "launcher/launch.h"
#include "win/switches.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <new>
#include <optional>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

namespace {

using namespace std::string_literals;
using qpm::scriptfe::kMaxLineBytes;

// How the script's source ends once its text is used up.
enum class Ending {
    kEnd,         // the end of the input
    kReadFails,   // a read that fails with EIO
    kOutOfMemory, // a read that runs out of memory
    kEndless,     // NUL bytes for ever, as /dev/zero gives
};

// Hands the script out one byte per read, so what it was never asked for shows what the front
// end left unread.
class Feed final : public std::streambuf {
  public:
    Feed(std::string text, Ending ending) : text_(std::move(text)), ending_(ending) {}
    std::string unread() const { return text_.substr(given_); }
    std::size_t endlessBytes() const { return endless_; }

  protected:
    int_type underflow() override {
        if (given_ < text_.size()) {
            return give(text_[given_++]);
        }
        switch (ending_) {
        case Ending::kEnd:
            return traits_type::eof();
        case Ending::kReadFails:
            throw std::system_error(EIO, std::generic_category());
        case Ending::kOutOfMemory:
            throw std::bad_alloc();
        case Ending::kEndless:
            ++endless_;
            return give('\0');
        }
        return traits_type::eof();
    }

  private:
    int_type give(char c) {
        current_ = c;
        setg(&current_, &current_, &current_ + 1);
        return traits_type::to_int_type(c);
    }
    std::string text_;
    Ending ending_;
    std::size_t given_ = 0;
    std::size_t endless_ = 0;
    char current_ = 0;
};

// Standard output that takes `lines` flushed lines and is then full, as /dev/full is at once.
class Output final : public std::streambuf {
  public:
    explicit Output(int lines) : room_(lines) {}
    std::string kept;

  protected:
    int_type overflow(int_type c) override {
        pending_ += traits_type::to_char_type(c);
        return c;
    }
    int sync() override {
        if (room_ == 0) {
            errno = ENOSPC;
            return -1;
        }
        if (room_ > 0 && !pending_.empty()) {
            --room_;
        }
        kept += pending_;
        pending_.clear();
        return 0;
    }

  private:
    int room_; // negative: no end
    std::string pending_;
};

enum class Given { kStandardInput, kFile, kArguments };

// A row of the table, written as `Case("what").script(...).ends(status, out, err)`.
struct Case {
    explicit Case(const char* name) : what(name) {}
    Case& script(std::string lines) {
        text = std::move(lines);
        return *this;
    }
    Case& inAFile() {
        given = Given::kFile;
        return *this;
    }
    Case& arguments(std::vector<std::string> words) {
        given = Given::kArguments;
        args = std::move(words);
        return *this;
    }
    Case& then(Ending how) {
        ending = how;
        return *this;
    }
    Case& outputTakes(int lines) {
        outputLines = lines;
        return *this;
    }
    Case& ends(int exitStatus, std::string transcript, std::string message = "") {
        status = exitStatus;
        out = std::move(transcript);
        err = std::move(message);
        return *this;
    }
    Case& leaves(std::string rest) {
        unread = std::move(rest);
        return *this;
    }
    // Lines before the message (the probe's progress) are not compared.
    Case& messageLast() {
        messageIsLast = true;
        return *this;
    }

    const char* what;
    std::string text;
    Given given = Given::kStandardInput;
    Ending ending = Ending::kEnd;
    int outputLines = -1; // lines standard output takes before it is full; -1 no limit
    int status = 0;
    std::string out;
    std::string err;
    std::optional<std::string> unread; // what the source must still hold at the end
    std::vector<std::string> args;     // Given::kArguments: the whole command line
    bool messageIsLast = false;
};

struct Outcome {
    int status = -1;
    std::string out;
    std::string err;
    std::string unread;
    std::size_t endlessBytes = 0;
};

Outcome run(const Case& c) {
    std::vector<std::string> args{"quorvel"};
    std::string file;
    switch (c.given) {
    case Given::kStandardInput:
        args.insert(args.end(), {"--script", "-"});
        break;
    case Given::kFile: {
        char name[] = "/tmp/qv-script-io-XXXXXX";
        const int fd = ::mkstemp(name);
        EXPECT_GE(fd, 0);
        ::close(fd);
        file = name;
        std::ofstream(file, std::ios::binary) << c.text;
        args.insert(args.end(), {"--script", file});
        break;
    }
    case Given::kArguments:
        args.insert(args.end(), c.args.begin(), c.args.end());
        break;
    }
    std::vector<char*> argv;
    argv.reserve(args.size() + 1);
    for (std::string& arg : args) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    Feed feed(c.given == Given::kStandardInput ? c.text : "", c.ending);
    Output output(c.outputLines);
    std::istream in(&feed);
    std::ostream out(&output);
    std::ostringstream err;
    qpm::win::resetWindowServices();
    Outcome outcome;
    outcome.status =
        qpm::launcher::launch(static_cast<int>(args.size()), argv.data(),
                              {&tinytest::tinyMain, &tinytest::tinyBundle()}, {in, out, err});
    qpm::win::resetWindowServices();
    if (!file.empty()) {
        std::remove(file.c_str());
    }
    outcome.out = output.kept;
    outcome.err = err.str();
    outcome.unread = feed.unread();
    outcome.endlessBytes = feed.endlessBytes();
    return outcome;
}

const std::string kWindow = "window \"Tiny Window\"\n";
const std::string kDialog = "> menu 11\ndialog 100 \"Probe Dialog\"\n";
// What `show` prints of the tiny program's dialog 100 with `entry` (quoted) in field 102.
std::string shown(const std::string& entry) {
    return "show 100 focus=102\n"
           "  101 text \"Say \\\"hi\\\"\\nC:\\\\\"\n"
           "  102 entry \"" +
           entry +
           "\" limit=4 readonly=0\n"
           "  103 entry \"fixed\" limit=32 readonly=1\n"
           "  104 spin \"300\" index=0\n"
           "  105 radio \"One\" checked=0\n"
           "  106 radio \"Two\" checked=0\n"
           "  107 bar\n"
           "  1 button \"OK\"\n"
           "  2 button \"CANCEL\"\n";
}

const std::string kFull = "quorvel: cannot write to standard output (No space left on device)\n";

TEST(ScriptInputOutput, EveryEdgeEndsWithTheTruth) {
    // A line of exactly the bound, and one byte more.
    const std::string longest = "type 102 " + std::string(kMaxLineBytes - 9, 'x');
    const std::string tooLong = longest + "x";
    const int ok = tinytest::kExitCode;
    const Case cases[] = {
        // Reading the script.
        Case("a read that fails before the first line")
            .then(Ending::kReadFails)
            .ends(2, kWindow, "error: line 1: cannot read the script (Input/output error)\n"),
        Case("a read that fails halfway, between lines")
            .script("menu 11\n")
            .then(Ending::kReadFails)
            .ends(2, kWindow + kDialog,
                  "error: line 2: cannot read the script (Input/output error)\n"),
        Case("a read that fails within a line: the part read is not carried out")
            .script("menu 11\nclick")
            .then(Ending::kReadFails)
            .ends(2, kWindow + kDialog,
                  "error: line 2: cannot read the script (Input/output error)\n"),
        Case("a read that runs out of memory halfway")
            .script("menu 12\n")
            .then(Ending::kOutOfMemory)
            .ends(2, kWindow + "> menu 12\nbeep\nbeep 440 50\n",
                  "error: line 2: out of memory reading the script\n"),
        Case("a file whose every read fails")
            .arguments({"--script", "/proc/self/mem"})
            .ends(2, kWindow, "error: line 1: cannot read the script (Input/output error)\n"),
        // The length of a line.
        Case("a line as long as the bound is taken")
            .script("menu 11\n" + longest + "\nshow\n")
            .ends(ok, kWindow + kDialog + "> " + longest + "\n> show\n" + shown("xxxx") +
                          "dismiss 100 2\nexit 3\n"),
        Case("a line one byte longer is refused before its end is read")
            .script("menu 11\n" + tooLong + "\nshow\n")
            .ends(2, kWindow + kDialog, "error: line 2: the line is longer than 65536 bytes\n")
            .leaves("\nshow\n"),
        Case("an input without line ends: refused at the bound, nothing more read")
            .then(Ending::kEndless)
            .ends(2, kWindow, "error: line 1: the line is longer than 65536 bytes\n"),
        Case("a device without line ends")
            .arguments({"--script", "/dev/zero"})
            .ends(2, kWindow, "error: line 1: the line is longer than 65536 bytes\n"),
        // The end of the script.
        Case("in a file, a line after close")
            .script("menu 12\nclose\n\n# done\nmenu 11\n")
            .inAFile()
            .ends(2, kWindow + "> menu 12\nbeep\nbeep 440 50\n> close\n> menu 11\n",
                  "error: line 5: a line after close (line 2)\n"),
        Case("in a file, blank lines and comments after close")
            .script("close\n\n# done\n")
            .inAFile()
            .ends(ok, kWindow + "> close\nexit 3\n"),
        Case("on standard input, nothing is read after close")
            .script("close\nbogus\n")
            .then(Ending::kReadFails)
            .ends(ok, kWindow + "> close\nexit 3\n")
            .leaves("bogus\n"),
        // Writing the transcript.
        Case("standard output full from the start: no line of the script is read")
            .script("menu 11\nclick 1\n")
            .outputTakes(0)
            .ends(1, "", kFull)
            .leaves("menu 11\nclick 1\n"),
        Case("standard output full halfway: the run ends at the next action")
            .script("menu 11\nclick 1\nmenu 13\n")
            .outputTakes(2)
            .ends(1, kWindow + "> menu 11\n", kFull)
            .leaves("click 1\nmenu 13\n"),
        Case("an action whose echo is lost is not carried out")
            .script("menu 12\nmenu 13\n")
            .outputTakes(4)
            .ends(1, kWindow + "> menu 12\nbeep\nbeep 440 50\n", kFull)
            .leaves(""),
        Case("a lost transcript is told rather than the script error it hid")
            .script("bogus\n")
            .outputTakes(1)
            .ends(1, kWindow, kFull),
        Case("the exit line lost")
            .script("close\n")
            .outputTakes(2)
            .ends(1, kWindow + "> close\n", kFull),
        Case("help to a full standard output")
            .arguments({"--help"})
            .outputTakes(0)
            .ends(1, "", kFull),
        Case("version to a full standard output")
            .arguments({"--version"})
            .outputTakes(0)
            .ends(1, "", kFull),
        Case("a probe whose report cannot be written")
            .arguments({"--probe", "COM3"})
            .outputTakes(0)
            .ends(3, "", kFull)
            .messageLast(),
        // Bytes that are not printable ASCII, in the echo and in messages.
        Case("control bytes and a backslash in an unknown action")
            .script("bo\\gus\x1b[2J\x07\r\n")
            .ends(2, kWindow + "> bo\\\\gus\\x1b[2J\\x07\n",
                  "error: line 1: unknown action \"bo\\\\gus\\x1b[2J\\x07\"\n"),
        Case("a NUL and UTF-8 in an id")
            .script("menu 1\x00\xc3\xa9\n"s)
            .ends(2, kWindow + "> menu 1\\x00\\xc3\\xa9\n",
                  "error: line 1: bad id \"1\\x00\\xc3\\xa9\" (a number 0 to 65535)\n"),
        Case("UTF-8 typed into an entry field is not taken: the limit splits no character")
            .script("menu 11\ntype 102 abc\xc3\xa9\nshow\n")
            .ends(ok, kWindow + kDialog + "> type 102 abc\\xc3\\xa9\n> show\n" + shown("abc") +
                          "dismiss 100 2\nexit 3\n"),
        Case("control bytes typed are not taken, a backslash is")
            .script("menu 11\ntype 102 a\x1b\\\x7f\tb\nshow\n")
            .ends(ok, kWindow + kDialog + "> type 102 a\\x1b\\\\\\x7f\\x09b\n> show\n" +
                          shown("a\\\\b") + "dismiss 100 2\nexit 3\n"),
        Case("a tab between the words of an action that is carried out")
            .script("menu\t12\n")
            .ends(ok, kWindow + "> menu\\x0912\nbeep\nbeep 440 50\nexit 3\n"),
        Case("an option with an escape sequence")
            .arguments({"--\x1b]0;pwned\x07"})
            .ends(2, "", "quorvel: unknown option --\\x1b]0;pwned\\x07 (see --help)\n"),
        Case("a probe target with an escape sequence and a backslash")
            .arguments({"--probe", "COM\\\x1b[2J"})
            .ends(2, "",
                  "quorvel: --probe: COM\\\\\\x1b[2J: neither COMn nor a port URI (unknown kind "
                  "of port (use sim?..., none, tty:PATH or rfc2217://HOST:PORT))\n"),
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Outcome o = run(c);
        EXPECT_EQ(o.status, c.status);
        EXPECT_EQ(o.out, c.out);
        if (c.messageIsLast) {
            EXPECT_TRUE(o.err.ends_with(c.err)) << o.err;
        } else {
            EXPECT_EQ(o.err, c.err);
        }
        if (c.unread) {
            EXPECT_EQ(o.unread, *c.unread);
        }
        // Never more than one line's worth taken from an endless input.
        EXPECT_LE(o.endlessBytes, kMaxLineBytes + 1);
    }
}

LONG outOfMemoryMain() {
    throw std::bad_alloc();
}

// Memory running out anywhere in a run, not only while the script is read, ends it with one
// line and a failure instead of an abort.
TEST(ScriptInputOutput, MemoryRunningOutInTheProgramEndsTheRunWithOneLine) {
    std::string name = "quorvel", script = "--script", dash = "-";
    char* argv[] = {name.data(), script.data(), dash.data(), nullptr};
    std::istringstream in("menu 11\n");
    std::ostringstream out;
    std::ostringstream err;
    qpm::win::resetWindowServices();
    const int status =
        qpm::launcher::launch(3, argv, {&outOfMemoryMain, &tinytest::tinyBundle()}, {in, out, err});
    qpm::win::resetWindowServices();
    EXPECT_EQ(status, 1);
    EXPECT_EQ(err.str(), "quorvel: out of memory\n");
    EXPECT_EQ(out.str(), "");
}

} // namespace
