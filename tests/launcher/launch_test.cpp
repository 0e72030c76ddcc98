// The launcher's answers before any program runs: bad options, help, version, a missing script.
#include "launcher/launch.h"
#include "support/tiny_program.h"
#include "win/switches.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include <sstream>
#include <string>
#include <vector>

namespace {

struct RunResult {
    int status = -1;
    std::string out;
    std::string err;
};

// Runs the launcher in this process with string streams in place of the standard ones. The
// arguments are taken by value because the program name is inserted and the launcher needs
// writable char pointers.
RunResult launch(std::vector<std::string> args) {
    args.insert(args.begin(), "quorvel");
    std::vector<char*> argv;
    for (std::string& arg : args) {
        // These pointers lead into the strings of args, so args must not grow or change from here
        // until the launcher returns.
        argv.push_back(arg.data());
    }
    // The closing null follows the C convention for argv and is not counted: {"--version"} gives
    // an argc of 2 and three entries here.
    argv.push_back(nullptr);
    std::istringstream in;
    std::ostringstream out;
    std::ostringstream err;
    // Window services are shared by the whole process, so they are reset on both sides of a launch
    // to keep one call from affecting the next.
    qpm::win::resetWindowServices();
    RunResult result;
    result.status =
        qpm::launcher::launch(static_cast<int>(args.size()), argv.data(),
                              {&tinytest::tinyMain, &tinytest::tinyBundle()}, {in, out, err});
    qpm::win::resetWindowServices();
    result.out = out.str();
    result.err = err.str();
    return result;
}

TEST(Launch, ABadCommandLineRunsNothing) {
    const RunResult result = launch({"--port", "COM5=sim?loop", "--script", "-"});
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.err, "quorvel: --port COM5=sim?loop: COM number must be 1 to 4\n");
    EXPECT_EQ(result.out, "");
}

TEST(Launch, HelpAndVersionAnswerAndStop) {
    // The script option is given as well, to show that help wins over running a script.
    const RunResult help = launch({"--help", "--script", "-"});
    EXPECT_EQ(help.status, 0);
    EXPECT_TRUE(help.out.starts_with("Usage: quorvel "));
    EXPECT_NE(help.out.find("  COM4 = none\n"), std::string::npos);
    EXPECT_EQ(help.err, "");
    const RunResult version = launch({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_TRUE(version.out.starts_with("quorvel ")) << version.out;
}

TEST(Launch, AScriptThatCannotBeOpened) {
    const RunResult result = launch({"--script", "/nonexistent/quorvel.script"});
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.err,
              "quorvel: --script /nonexistent/quorvel.script: cannot open (No such file or "
              "directory)\n");
    EXPECT_EQ(result.out, "");
    // Opening a directory for reading can succeed on Linux, so this case has a message of its own
    // rather than the system's reason.
    const RunResult directory = launch({"--script", "/"});
    EXPECT_EQ(directory.status, 2);
    EXPECT_EQ(directory.err, "quorvel: --script /: is a directory\n");
}

// Without --script the launcher starts the windowed front end; where there is none it says so
// in one line and shows the way to run headless.
TEST(Launch, WithoutADisplayItPointsToTheScriptFrontEnd) {
    ::unsetenv("DISPLAY");
    ::unsetenv("WAYLAND_DISPLAY");
    ::unsetenv("QT_QPA_PLATFORM");
    const RunResult result = launch({});
    EXPECT_EQ(result.status, 1);
    EXPECT_TRUE(result.err.starts_with("quorvel: ")) << result.err;
    EXPECT_NE(result.err.find("use --script FILE"), std::string::npos) << result.err;
    // The first newline is also the last character, which makes the message exactly one line.
    EXPECT_EQ(result.err.find('\n'), result.err.size() - 1) << result.err;
    EXPECT_EQ(result.out, "");
}

} // namespace
