// The script front end and the launcher together, on the tiny test program: the transcript
// byte for byte, the end of a script, the lines that cannot be carried out, tracing, and the
// live, line-by-line reading a pipe relies on.
#include "support/tiny_program.h"

#include "dos/devices.h"
#include "launcher/launch.h"
#include "win/switches.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

// The status starts at -1, which differs from both the program's exit code and the 2 of a failed
// script, so a result nobody filled in cannot pass for either.
struct RunResult {
    int status = -1;
    std::string out;
    std::string err;
};

// Runs `quorvel ARGS --script -` on the tiny program with `script` on standard input.
RunResult run(const std::string& script, std::vector<std::string> args = {}) {
    // The window services outlive a single launch, so they are reset here and again after the run;
    // otherwise what one script leaves behind could show up in the transcript of the next.
    qpm::win::resetWindowServices();
    // The caller's options end up between the program name and the script option: {"--trace"}
    // becomes quorvel --trace --script -.
    args.insert(args.begin(), "quorvel");
    args.push_back("--script");
    args.push_back("-");
    // These pointers lead into the strings of args, so args must not grow or change once this loop
    // has begun: a reallocation would move the strings and leave the pointers dangling.
    std::vector<char*> argv;
    argv.reserve(args.size() + 1);
    for (std::string& arg : args) {
        argv.push_back(arg.data());
    }
    // By convention argv ends with a null pointer that argc does not count, which is why the
    // reserve asks for one more place and the launch below is given args.size().
    argv.push_back(nullptr);
    std::istringstream in(script);
    std::ostringstream out;
    std::ostringstream err;
    RunResult result;
    result.status =
        qpm::launcher::launch(static_cast<int>(args.size()), argv.data(),
                              {&tinytest::tinyMain, &tinytest::tinyBundle()}, {in, out, err});
    result.out = out.str();
    result.err = err.str();
    qpm::win::resetWindowServices();
    return result;
}

// The comment and the blank line leave no echo, while each action is echoed before whatever it
// causes. Field 102 has a limit of 4, so abcdef ends as abcd; typing into read-only 103 is no
// error but changes nothing. Three steps up take the spin button from index 0 to 2, the last step
// finding no further value. The second show still has the focus on 106, as spinning 104 does not
// take it. F3 gives the same sounds as menu 12.
TEST(ScriptRun, TranscriptOfASession) {
    const RunResult result = run("# a tour of the tiny program\n"
                                 "menu 10\n"
                                 "menu 11\n"
                                 "show\n"
                                 "\n"
                                 "type 102 abcdef\n"
                                 "type 103 no\n"
                                 "click 106\n"
                                 "spin 104 up\n"
                                 "spin 104 up\n"
                                 "spin 104 up\n"
                                 "show\n"
                                 "click 1\n"
                                 "menu 12\n"
                                 "key F3\n"
                                 "menu 13\n"
                                 "menu 14\n"
                                 "menu 20\n"
                                 "close\n");
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.status, tinytest::kExitCode);
    EXPECT_EQ(result.out, "window \"Tiny Window\"\n"
                          "> menu 10\n"
                          "> menu 11\n"
                          "dialog 100 \"Probe Dialog\"\n"
                          "> show\n"
                          "show 100 focus=102\n"
                          "  101 text \"Say \\\"hi\\\"\\nC:\\\\\"\n"
                          "  102 entry \"ab\" limit=4 readonly=0\n"
                          "  103 entry \"fixed\" limit=32 readonly=1\n"
                          "  104 spin \"300\" index=0\n"
                          "  105 radio \"One\" checked=0\n"
                          "  106 radio \"Two\" checked=0\n"
                          "  107 bar\n"
                          "  1 button \"OK\"\n"
                          "  2 button \"CANCEL\"\n"
                          "> type 102 abcdef\n"
                          "> type 103 no\n"
                          "> click 106\n"
                          "> spin 104 up\n"
                          "> spin 104 up\n"
                          "> spin 104 up\n"
                          "> show\n"
                          "show 100 focus=106\n"
                          "  101 text \"Say \\\"hi\\\"\\nC:\\\\\"\n"
                          "  102 entry \"abcd\" limit=4 readonly=0\n"
                          "  103 entry \"fixed\" limit=32 readonly=1\n"
                          "  104 spin \"1200\" index=2\n"
                          "  105 radio \"One\" checked=0\n"
                          "  106 radio \"Two\" checked=1\n"
                          "  107 bar\n"
                          "  1 button \"OK\"\n"
                          "  2 button \"CANCEL\"\n"
                          "> click 1\n"
                          "dismiss 100 1\n"
                          "> menu 12\n"
                          "beep\n"
                          "beep 440 50\n"
                          "> key F3\n"
                          "beep\n"
                          "beep 440 50\n"
                          "> menu 13\n"
                          "box \"Note\" \"Line one\\nline \\\"two\\\"\"\n"
                          "> menu 14\n"
                          "dismiss 200 7\n"
                          "> menu 20\n"
                          "> close\n"
                          "exit 3\n");
}

// The keys edit the focused field at its cursor, as the dialog manager does for the Qt front
// end; the transcript only shows the result.
TEST(ScriptRun, KeysEditTheFocusedEntryFieldAtItsCursor) {
    // Typing replaces the old "ab" with 6000. Home and Delete leave 000, and the 9 makes it 9000
    // with the cursor behind the 9. Shift+End selects 000 and Ctrl+C copies it. End drops the
    // selection, so the paste lands behind a field that already holds its limit of 4 characters,
    // and show must still find 9000.
    const RunResult result = run("menu 10\n"
                                 "menu 11\n"
                                 "type 102 6000\n"
                                 "key Home\n"
                                 "key Delete\n"
                                 "key 9\n"
                                 "key Shift+End\n"
                                 "key Ctrl+C\n"
                                 "key End\n"
                                 "key Ctrl+V\n"
                                 "show\n"
                                 "key Ctrl+A\n"
                                 "key 1\n"
                                 "key Insert\n"
                                 "key Left\n"
                                 "key 2\n"
                                 "key ab\n");
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.err, "error: line 17: unknown key \"ab\"\n");
    // Only the beginning of the show block is looked for, up to the edited field, so the echoed
    // keys and the other controls do not matter to this test.
    const std::string shown = "show 100 focus=102\n"
                              "  101 text \"Say \\\"hi\\\"\\nC:\\\\\"\n"
                              "  102 entry \"9000\" limit=4 readonly=0\n";
    EXPECT_NE(result.out.find(shown), std::string::npos) << result.out;
}

// The same key reaches whatever is open at the time. The first press dismisses the dialog with 2,
// the id of its CANCEL button, and only the second gets to the main window and ends the program
// with its own code.
TEST(ScriptRun, AltF4ClosesTheDialogAsEscThenTheMainWindow) {
    const RunResult result = run("menu 10\nmenu 11\nkey Alt+F4\nkey Alt+F4\n");
    EXPECT_EQ(result.status, tinytest::kExitCode);
    EXPECT_EQ(result.out, "window \"Tiny Window\"\n"
                          "> menu 10\n"
                          "> menu 11\n"
                          "dialog 100 \"Probe Dialog\"\n"
                          "> key Alt+F4\n"
                          "dismiss 100 2\n"
                          "> key Alt+F4\n"
                          "exit 3\n");
}

TEST(ScriptRun, TheEndOfTheScriptClosesTheDialogThenTheMainWindow) {
    // The line has no newline at its end and must be carried out all the same. The closing that
    // follows comes from the end of the input and not from an action, so neither the dismissal nor
    // the exit has an echo before it.
    const RunResult result = run("menu 11");
    EXPECT_EQ(result.status, tinytest::kExitCode);
    EXPECT_EQ(result.out, "window \"Tiny Window\"\n"
                          "> menu 11\n"
                          "dialog 100 \"Probe Dialog\"\n"
                          "dismiss 100 2\n"
                          "exit 3\n");
    // Without a single action the window still opens, and the end of the input closes it at once.
    const RunResult empty = run("");
    EXPECT_EQ(empty.out, "window \"Tiny Window\"\nexit 3\n");
}

TEST(ScriptRun, AProgramThatDoesNotEndIsNotAskedForEver) {
    const RunResult result = run("menu 15\n");
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.err, "error: line 2: the program does not end after the script\n");
    EXPECT_EQ(result.out, "window \"Tiny Window\"\n> menu 15\ndialog 300 \"Stubborn Dialog\"\n");
}

TEST(ScriptRun, ALineThatCannotBeCarriedOutEndsTheRun) {
    struct Case {
        const char* script;
        const char* err;
    };
    const Case cases[] = {
        {"bogus\nmenu 11\n", "error: line 1: unknown action \"bogus\"\n"},
        {"\n# skipped\nmenu\n", "error: line 3: menu needs an id\n"},
        {"show\n", "error: line 1: no dialog is open\n"},
        {"click 1\n", "error: line 1: no dialog is open\n"},
        {"menu 99\n", "error: line 1: the menu has no item 99\n"},
        {"menu 11\nclick 999\n", "error: line 2: the open dialog has no control 999\n"},
        {"menu 11\ntype 1 x\n",
         "error: line 2: control 1 is not an entry field that can be typed into\n"},
        {"menu 11\nspin 102 up\n", "error: line 2: control 102 is not a spin button\n"},
        {"menu 11\nmenu 12\n",
         "error: line 2: the main window cannot be used while a dialog is open\n"},
        {"menu 11\nclose\n",
         "error: line 2: the main window cannot be used while a dialog is open\n"},
    };
    for (const Case& c : cases) {
        const RunResult result = run(c.script);
        // A failed script gives 2 and the tiny program gives 3 when it ends by itself, so the
        // status alone tells the two apart.
        EXPECT_EQ(result.status, 2) << c.script;
        EXPECT_EQ(result.err, c.err) << c.script;
        // The run stops where it is and the program does not get to end in the usual way, so no
        // exit line may follow the error.
        EXPECT_EQ(result.out.find("exit"), std::string::npos) << c.script;
    }
    // The failing line is echoed like any other, and nothing after it is carried out.
    const RunResult result = run("menu 12\nmenu 11\nclick 999\nclick 1\n");
    EXPECT_EQ(result.out, "window \"Tiny Window\"\n> menu 12\nbeep\nbeep 440 50\n> menu 11\n"
                          "dialog 100 \"Probe Dialog\"\n> click 999\n");
    // Even an action that is not known is echoed before it is refused.
    EXPECT_EQ(run("bogus\n").out, "window \"Tiny Window\"\n> bogus\n");
}

TEST(ScriptRun, TraceShowsEveryRequestOfThePort) {
    struct Case {
        std::vector<std::string> args;
        const char* trace;
    };
    // The bytes 8025 are the answer with the low byte first: 2580h, or 9600. In the second row the
    // simulated port fails function 61h with 87, the data stays zero and the port is still closed.
    // In the third the open itself fails with 110, so neither a request nor a close may follow.
    // The last row shows that nothing is traced without the option. Both spellings of the port
    // option are used, before and after the trace option.
    const Case cases[] = {
        {{"--trace"}, "open COM3 rc=0\nioctl COM3 61h parm=- data=8025 rc=0\nclose COM3 rc=0\n"},
        {{"--trace", "--port", "COM3=sim?loop&fail=61h:87"},
         "open COM3 rc=0\nioctl COM3 61h parm=- data=0000 rc=87\nclose COM3 rc=0\n"},
        {{"--port=COM3=none", "--trace"}, "open COM3 rc=110\n"},
        {{}, ""},
    };
    for (const Case& c : cases) {
        const RunResult result = run("menu 16\n", c.args);
        EXPECT_EQ(result.status, tinytest::kExitCode) << result.err;
        EXPECT_EQ(result.out,
                  "window \"Tiny Window\"\n> menu 16\n" + std::string(c.trace) + "exit 3\n");
    }
}

// An input that hands out one line at a time and an output that keeps only what was flushed,
// both writing into one log: the order there shows that each action is read only when the
// program asks for it, and that every transcript line was flushed before the next read.
class Pipe {
  public:
    // Both buffers keep a pointer to this object so that they can write into its log. A Pipe must
    // therefore stay where it was made: a copy would go on writing into the log of the first.
    explicit Pipe(std::vector<std::string> lines) : in_(this, std::move(lines)), out_(this) {}
    std::streambuf* input() { return &in_; }
    std::streambuf* output() { return &out_; }
    std::string log;

  private:
    struct Feed : std::streambuf {
        Feed(Pipe* pipe, std::vector<std::string> lines) : pipe_(pipe), lines_(std::move(lines)) {}
        // The stream calls this only when it has used up the characters it was given, and it gets
        // one line at a time, so the read mark falls exactly where the reader asks for more. The
        // end of the input leaves no mark.
        int_type underflow() override {
            if (next_ == lines_.size()) {
                return traits_type::eof();
            }
            current_ = lines_[next_++] + "\n";
            pipe_->log += "[read " + std::to_string(next_) + "]\n";
            // The read area points straight into current_, which must stay unchanged until the
            // next call; by then the reader is through with it. The first character is returned
            // but not consumed.
            setg(current_.data(), current_.data(), current_.data() + current_.size());
            return traits_type::to_int_type(current_[0]);
        }
        Pipe* pipe_;
        std::vector<std::string> lines_;
        std::size_t next_ = 0;
        std::string current_;
    };
    struct Sink : std::streambuf {
        explicit Sink(Pipe* pipe) : pipe_(pipe) {}
        // No write area is ever set, so each character comes through here and waits in pending_
        // until a flush.
        int_type overflow(int_type c) override {
            pending_ += traits_type::to_char_type(c);
            return c;
        }
        // A flush of the stream ends here, and nothing else moves text into the log. A transcript
        // line that was not flushed would turn up behind the next read mark, or not at all.
        int sync() override {
            pipe_->log += pending_;
            pending_.clear();
            return 0;
        }
        Pipe* pipe_;
        std::string pending_;
    };
    Feed in_;
    Sink out_;
};

TEST(ScriptRun, ReadsEachActionOnlyWhenTheProgramIsReady) {
    Pipe pipe({"menu 11", "click 1", "menu 13"});
    std::istream in(pipe.input());
    std::ostream out(pipe.output());
    std::ostringstream err;
    // The launcher takes pointers to writable characters, which string literals do not give, so
    // the arguments live in named strings that last beyond the call.
    std::string name = "quorvel", script = "--script", dash = "-";
    char* argv[] = {name.data(), script.data(), dash.data(), nullptr};
    qpm::win::resetWindowServices();
    const int status = qpm::launcher::launch(
        3, argv, {&tinytest::tinyMain, &tinytest::tinyBundle()}, {in, out, err});
    qpm::win::resetWindowServices();
    EXPECT_EQ(status, tinytest::kExitCode);
    // The title comes before the first read, and the second read comes only after the dialog is
    // announced. Were a line read ahead, its mark would move up and the comparison would fail.
    EXPECT_EQ(pipe.log, "window \"Tiny Window\"\n"
                        "[read 1]\n"
                        "> menu 11\n"
                        "dialog 100 \"Probe Dialog\"\n"
                        "[read 2]\n"
                        "> click 1\n"
                        "dismiss 100 1\n"
                        "[read 3]\n"
                        "> menu 13\n"
                        "box \"Note\" \"Line one\\nline \\\"two\\\"\"\n"
                        "exit 3\n");
}

} // namespace
