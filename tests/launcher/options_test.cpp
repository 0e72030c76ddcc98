/*
 * Runs the command-line parser on literal argument lists and compares what comes back: the port
 * map as canonical text, the flags, the script name, the options kept for Qt's window, or the
 * exact error message. One helper turns a braced list into the parser's argument, and another
 * turns the parsed ports back into URI text, so a whole map is compared at once. The usage text is
 * read on its own, without a parse, which pins the default map a second time.
 */
#include "options/options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using qpm::options::formatPortUri;
using qpm::options::Options;
using qpm::options::OptionsResult;
using qpm::options::parseOptions;

// Taking the vector by value lets a test pass a braced list, an empty one included. The views
// point at string literals, so they stay valid after the vector is gone.
OptionsResult parse(std::vector<std::string_view> args) {
    return parseOptions(args);
}

// The port map as text, COM1 first.
std::vector<std::string> mapOf(const Options& options) {
    std::vector<std::string> texts;
    // Formatting goes through formatPortUri, so tests compare the canonical text of a port and not
    // what was typed.
    for (const auto& uri : options.ports) {
        texts.push_back(formatPortUri(uri));
    }
    return texts;
}

using Map = std::vector<std::string>;

// The tests below expect these texts again for ports they do not name, except for a default port
// whose partner is taken away.
TEST(Options, NothingGivenIsTheDefaultMachine) {
    const auto result = parse({});
    // ASSERT ends the test here on failure, because the lines below dereference the optional; the
    // parser's error is printed with it.
    ASSERT_TRUE(result.options) << result.error;
    EXPECT_EQ(mapOf(*result.options), (Map{"sim?peer=COM2", "sim?peer=COM1", "sim?loop", "none"}));
    EXPECT_FALSE(result.options->trace);
    EXPECT_FALSE(result.options->script);
    EXPECT_FALSE(result.options->help);
}

// A value comes as the next argument or joined by "=". The name ends at the first "=":
// --port=COM4=tty:/dev/ttyS0 gives the value COM4=tty:/dev/ttyS0, which has an "=" of its own
// between port and URI.
TEST(Options, EveryOptionInBothSpellings) {
    const auto result = parse({"--trace", "--port", "COM3=sim?loop&fail=62h",
                               "--port=COM4=tty:/dev/ttyS0", "--script=-", "--help", "--version"});
    ASSERT_TRUE(result.options) << result.error;
    EXPECT_TRUE(result.options->trace);
    EXPECT_EQ(result.options->script, "-");
    EXPECT_TRUE(result.options->help);
    EXPECT_TRUE(result.options->version);
    EXPECT_EQ(mapOf(*result.options),
              (Map{"sim?peer=COM2", "sim?peer=COM1", "sim?loop&fail=62h", "tty:/dev/ttyS0"}));
}

// A null-modem cable is symmetric: the operator's cables must be, and a default port whose
// partner the operator took away is left unplugged rather than refusing the command line.
TEST(Options, CablesJoinTwoPortsBothWays) {
    struct Case {
        std::vector<std::string_view> args;
        Map map;
    };
    // Row 1 moves COM1 to a real line, so the default COM2 loses its partner and becomes plain
    // "sim". Row 2 cables COM3 and COM4 from both ends and leaves the default pair alone. Row 3
    // cables COM1 to COM3, which again strands COM2. Row 4 keeps COM1's partner but adds a fail
    // rule: COM2 still peers with COM1 and does not take over the rule.
    const std::vector<Case> cases = {
        {{"--port", "COM1=tty:/dev/pts/4"}, {"tty:/dev/pts/4", "sim", "sim?loop", "none"}},
        {{"--port", "COM3=sim?peer=COM4", "--port", "COM4=sim?peer=COM3"},
         {"sim?peer=COM2", "sim?peer=COM1", "sim?peer=COM4", "sim?peer=COM3"}},
        {{"--port", "COM1=sim?peer=COM3", "--port", "COM3=sim?peer=COM1"},
         {"sim?peer=COM3", "sim", "sim?peer=COM1", "none"}},
        {{"--port", "COM1=sim?peer=COM2&fail=41h"},
         {"sim?peer=COM2&fail=41h", "sim?peer=COM1", "sim?loop", "none"}},
    };
    for (const auto& c : cases) {
        const auto result = parse(c.args);
        ASSERT_TRUE(result.options) << result.error;
        // args[1] is the value of the first --port and names the row in a failure message, so each
        // row needs at least two arguments.
        EXPECT_EQ(mapOf(*result.options), c.map) << c.args[1];
    }
}

TEST(Options, ErrorsNameWhatIsWrong) {
    struct Case {
        std::vector<std::string_view> args;
        const char* error;
    };
    // A message about a value repeats the option and value as typed, then narrows down: "--port
    // COM1=sim?peer=Com2:", then "peer=Com2:", then the rule. COM1=sim?peer=COM3 is refused
    // because COM3 keeps its default loop. An empty --script= counts as a missing value. Names
    // match whole, so --tracer is not --trace and -styl is not -style. A Qt option clashes with
    // --script or --version in either order.
    const std::vector<Case> cases = {
        {{"--port", "COM5=sim?loop"}, "--port COM5=sim?loop: COM number must be 1 to 4"},
        {{"--port", "LPT1=sim?loop"}, "--port LPT1=sim?loop: a port is named COM1 to COM4"},
        {{"--port", "com1=sim?loop"},
         "--port com1=sim?loop: a port is named COM1 to COM4, in capitals"},
        {{"--port", "COM01=sim?loop"},
         "--port COM01=sim?loop: a port is named COM1 to COM4, with one digit"},
        {{"--port", "COM1=sim?peer=Com2"},
         "--port COM1=sim?peer=Com2: peer=Com2: a port is named COM1 to COM4, in capitals"},
        {{"--port", "COM1"}, "--port COM1: expected COMn=URI"},
        {{"--port"}, "--port needs COMn=URI"},
        {{"--port", "COM2=bogus"},
         "--port COM2=bogus: unknown kind of port (use sim?..., none, tty:PATH or "
         "rfc2217://HOST:PORT)"},
        {{"--port", "COM2=sim?peer=COM2"},
         "--port COM2=sim?peer=COM2: a port cannot be its own peer (use sim?loop)"},
        {{"--port", "COM1=none", "--port", "COM1=sim?loop"},
         "--port COM1=sim?loop: COM1 is given more than once"},
        {{"--port", "COM1=sim?peer=COM3"},
         "--port COM1=sim?peer=COM3: COM3 is not wired back to COM1 (give --port "
         "COM3=sim?peer=COM1)"},
        {{"--port", "COM4=sim?peer=COM1"},
         "--port COM4=sim?peer=COM1: COM1 is not wired back to COM4 (give --port "
         "COM1=sim?peer=COM4)"},
        {{"--script"}, "--script needs a file name, or - for standard input"},
        {{"--script="}, "--script needs a file name, or - for standard input"},
        {{"--script", "a", "--script", "b"}, "--script is given more than once"},
        {{"--frobnicate"}, "unknown option --frobnicate (see --help)"},
        {{"--tracer"}, "unknown option --tracer (see --help)"},
        {{"extra.script"}, "unexpected argument extra.script (see --help)"},
        // Qt's options go to the window; a run without one would drop them without a word.
        {{"--script", "-", "-style", "fusion"},
         "-style is an option of Qt's window, and --script opens no window"},
        {{"-platform", "offscreen", "--version"},
         "-platform is an option of Qt's window, and --version opens no window"},
        {{"-reverse", "--script=x"},
         "-reverse is an option of Qt's window, and --script opens no window"},
        {{"-display"}, "-display needs a value (an option of Qt's window)"},
        {{"--style", "fusion"}, "unknown option --style (see --help)"},
        {{"-styl", "fusion"}, "unknown option -styl (see --help)"},
    };
    for (const auto& c : cases) {
        const auto result = parse(c.args);
        // A refusal must leave the options empty as well as give its message. EXPECT lets the
        // remaining rows run after a failure.
        EXPECT_FALSE(result.options);
        EXPECT_EQ(result.error, c.error);
    }
}

// Qt's own options, as Qt 6 reads them: with the value after them or joined by "=", or alone;
// kept in their order for the window, a value taken as given even where it looks like an option.
TEST(Options, QtsOptionsAreKeptForTheWindow) {
    // -qwindowtitle takes the next argument as its value, so --help here is a window title and
    // help stays false. --trace stands where an option is expected and is still the launcher's
    // own. -reverse and -widgetcount take no value.
    const auto result = parse({"-style", "fusion", "--trace", "-platform", "xcb", "-reverse",
                               "-stylesheet=a.qss", "-qwindowtitle", "--help", "-display", ":1",
                               "-qmljsdebugger=port:1234", "-widgetcount", "-name", "qv"});
    ASSERT_TRUE(result.options) << result.error;
    EXPECT_TRUE(result.options->trace);
    EXPECT_FALSE(result.options->help);
    // Joined spellings stay one string and separate ones stay two; --trace is not among them.
    EXPECT_EQ(
        result.options->qtOptions,
        (std::vector<std::string>{"-style", "fusion", "-platform", "xcb", "-reverse",
                                  "-stylesheet=a.qss", "-qwindowtitle", "--help", "-display", ":1",
                                  "-qmljsdebugger=port:1234", "-widgetcount", "-name", "qv"}));
    EXPECT_TRUE(parse({}).options->qtOptions.empty());
    // Help is answered whatever else is given.
    const auto help = parse({"--help", "-style", "fusion", "--script", "-"});
    // In the error table, -style with --script - is refused; with --help added, the same pair
    // parses.
    ASSERT_TRUE(help.options) << help.error;
    EXPECT_TRUE(help.options->help);
    EXPECT_NE(qpm::options::usageText().find("  -style STYLE      and -platform NAME, -display "
                                             "DISPLAY and Qt's other options: given to\n"),
              std::string::npos);
}

// The text is matched to the letter, spaces and line ends included, so a change to the synopsis or
// the default map must be made here too.
TEST(Options, HelpShowsTheDefaultMap) {
    const std::string usage = qpm::options::usageText();
    EXPECT_TRUE(usage.starts_with("Usage: quorvel [--port COMn=URI]... [--trace] [--script "
                                  "FILE|-] [--help] [--version]\n"));
    EXPECT_NE(usage.find("Default port map:\n"
                         "  COM1 = sim?peer=COM2\n"
                         "  COM2 = sim?peer=COM1\n"
                         "  COM3 = sim?loop\n"
                         "  COM4 = none\n"),
              std::string::npos);
}

} // namespace
