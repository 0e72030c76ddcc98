// The probe's command line: what it takes, and the one-line message for what it does not.
#include "options/port_uri.h"
#include "probe/lab.h"
#include "probe/probe_options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using qpm::probe::parseProbeOptions;

qpm::probe::ProbeOptionsResult parse(std::vector<std::string_view> args) {
    return parseProbeOptions(args);
}

TEST(ProbeOptions, TakesComNamesAndPortUris) {
    // The list of targets ends at the next option, so COM3 is the only one here.
    const auto r = parse({"--probe", "COM3", "--lines", "--json", "out.json"});
    ASSERT_TRUE(r.options) << r.error;
    ASSERT_EQ(r.options->targets.size(), 1u);
    EXPECT_EQ(r.options->targets[0].com, 3);
    EXPECT_TRUE(r.options->lines);
    EXPECT_EQ(*r.options->json, "out.json");

    // COM names and URIs share one list and keep the order they were given in; a URI is kept as
    // its full text, scheme included.
    const auto lab = parse({"--probe", "sim?loop", "tty:/dev/ttyS0", "rfc2217://lab:2001"});
    ASSERT_TRUE(lab.options) << lab.error;
    ASSERT_EQ(lab.options->targets.size(), 3u);
    EXPECT_EQ(lab.options->targets[1].uri, "tty:/dev/ttyS0");
}

TEST(ProbeOptions, APortUriIsProbedAsComOneOfItsOwnMachine) {
    const auto r = parse({"--probe", "sim?peer=COM2", "--peer", "COM2"});
    ASSERT_TRUE(r.options) << r.error;
    const auto single = qpm::probe::singlePort(*r.options);
    EXPECT_EQ(single.com, 1);
    EXPECT_EQ(single.ports[0].driver->scheme, "sim");
    EXPECT_EQ(r.options->peer, 2);
    // The default COM2 names COM1 back, and the URI names COM2: the cable stays.
    EXPECT_EQ(qpm::options::formatPortUri(single.ports[1]), "sim?peer=COM1");

    // A default port wired to COM1 whose new COM1 does not name it back has lost its other end.
    const auto alone = parse({"--probe", "sim?loop"});
    ASSERT_TRUE(alone.options) << alone.error;
    EXPECT_EQ(qpm::options::formatPortUri(qpm::probe::singlePort(*alone.options).ports[1]), "sim");
}

TEST(ProbeOptions, EachChildGetsItsPortAsGiven) {
    // A URI as the user wrote it (the child probes it as its COM1 and heads its table by it);
    // a COM name with the port map.
    const auto r =
        parse({"--probe", "tty:/dev/ttyS0", "COM3", "--lines", "--port", "COM3=sim?loop"});
    ASSERT_TRUE(r.options) << r.error;
    using Args = std::vector<std::string>;
    EXPECT_EQ(qpm::probe::childArguments(*r.options, r.options->targets[0]),
              (Args{"--probe", "tty:/dev/ttyS0", "--lines", "--json", "/dev/fd/3"}));
    EXPECT_EQ(
        qpm::probe::childArguments(*r.options, r.options->targets[1]),
        (Args{"--probe", "COM3", "--port", "COM3=sim?loop", "--lines", "--json", "/dev/fd/3"}));
}

// The drivers of real lines cannot see the other end, so the operator's --peer or --loop is taken
// as given; the simulated ports' cables are taken where they match.
TEST(ProbeOptions, ASecondEndIsTakenWhereTheWiringAgreesOrIsUnknown) {
    const std::vector<std::vector<std::string_view>> good = {
        {"--probe", "COM1", "--peer", "COM2"},
        {"--probe", "COM3", "--loop"},
        {"--probe", "tty:/dev/ttyS0", "--loop"},
        {"--probe", "rfc2217://lab:2001", "--loop"},
        {"--probe", "tty:/dev/ttyS0", "--peer", "COM2", "--port", "COM2=tty:/dev/ttyS1"},
        {"--probe", "COM2", "--port", "COM2=rfc2217://lab:2001", "--peer", "COM3", "--port",
         "COM3=tty:/dev/ttyS1"},
    };
    for (const auto& args : good) {
        const auto r = parse(args);
        EXPECT_TRUE(r.options) << r.error;
    }
}

// `message` is only the start of the expected error. Entries that end in a colon and a space leave
// the reason after it open.
struct BadLine {
    std::vector<std::string_view> args;
    const char* message;
};

TEST(ProbeOptions, BadLinesGetOneLineEach) {
    const BadLine bad[] = {
        {{"--probe"}, "--probe: name the ports to probe: COMn or port URIs"},
        {{"--probe", "COM1", "--loop", "--peer", "COM2"},
         "--probe: --peer and --loop exclude each other"},
        {{"--probe", "COM1", "COM2", "--loop"}, "--probe: --loop needs a single port"},
        {{"--probe", "COM1", "COM3", "--peer", "COM2"}, "--probe: --peer needs a single port"},
        {{"--probe", "COM2", "--peer", "COM2"},
         "--probe: --peer COM2: the port cannot be its own peer (use --loop)"},
        {{"--probe", "COM1", "--peer", "COM7"}, "--probe: --peer COM7: "},
        {{"--probe", "COM1", "--json"}, "--probe: --json needs a file name"},
        {{"--probe", "COM1", "--script", "x"}, "--probe: unknown option --script"},
        {{"--probe", "COM1", "-style", "fusion"},
         "--probe: -style is an option of Qt's window, and --probe opens no window"},
        {{"--probe", "COM1", "-platform=xcb"}, "--probe: unknown option -platform=xcb"},
        {{"--probe", "bogus"}, "--probe: bogus: neither COMn nor a port URI"},
        {{"--probe", "sim?loop", "--port", "COM1=none"},
         "--probe: a port URI is probed as COM1: leave out --port COM1=..."},
        {{"--probe", "COM1", "--port", "COM5=none"}, "--probe: --port COM5=none: "},
        // Given twice, the last would win without a word.
        {{"--probe", "COM1", "--json", "a.json", "--json=b.json"},
         "--probe: --json is given more than once"},
        {{"--probe", "COM1", "--peer", "COM2", "--peer=COM3"},
         "--probe: --peer is given more than once"},
        {{"--probe", "COM3", "--loop", "--loop"}, "--probe: --loop is given more than once"},
        // A second end the simulated ports' wiring contradicts, at either end of the cable.
        {{"--probe", "COM1", "--peer", "COM3"},
         "--probe: --peer COM3: COM1 (sim?peer=COM2) is not wired to COM3"},
        {{"--probe", "COM3", "--peer", "COM1"},
         "--probe: --peer COM1: COM3 (sim?loop) is not wired to COM1"},
        {{"--probe", "tty:/dev/null", "--peer", "COM2"},
         "--probe: --peer COM2: COM2 (sim) is not wired to COM1"},
        {{"--probe", "COM1", "--peer", "COM4"}, "--probe: --peer COM4: COM1 (sim?peer=COM2) is"},
        {{"--probe", "tty:/dev/null", "--peer", "COM4"},
         "--probe: --peer COM4: COM4 (none) is not wired to COM1"},
        {{"--probe", "COM1", "--loop"},
         "--probe: --loop: COM1 (sim?peer=COM2) has no loopback plug"},
        {{"--probe", "COM4", "--loop"}, "--probe: --loop: COM4 (none) has no loopback plug"},
    };
    for (const BadLine& line : bad) {
        const auto r = parseProbeOptions(line.args);
        EXPECT_FALSE(r.options) << line.message;
        EXPECT_TRUE(r.error.starts_with(line.message)) << r.error;
        EXPECT_EQ(r.error.find('\n'), std::string::npos);
    }
}

} // namespace
