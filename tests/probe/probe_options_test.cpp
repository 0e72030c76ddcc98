// The probe's command line: what it takes, and the one-line message for what it does not.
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
    const auto r = parse({"--probe", "COM3", "--lines", "--json", "out.json"});
    ASSERT_TRUE(r.options) << r.error;
    ASSERT_EQ(r.options->targets.size(), 1u);
    EXPECT_EQ(r.options->targets[0].com, 3);
    EXPECT_TRUE(r.options->lines);
    EXPECT_EQ(*r.options->json, "out.json");

    const auto lab = parse({"--probe", "sim?loop", "tty:/dev/ttyS0", "rfc2217://lab:2001"});
    ASSERT_TRUE(lab.options) << lab.error;
    ASSERT_EQ(lab.options->targets.size(), 3u);
    EXPECT_EQ(lab.options->targets[1].uri, "tty:/dev/ttyS0");
}

TEST(ProbeOptions, APortUriIsProbedAsComOneOfItsOwnMachine) {
    const auto r = parse({"--probe", "sim?loop", "--peer", "COM2", "--port", "COM2=sim"});
    ASSERT_TRUE(r.options) << r.error;
    const auto single = qpm::probe::singlePort(*r.options);
    EXPECT_EQ(single.com, 1);
    EXPECT_EQ(single.ports[0].driver->scheme, "sim");
    EXPECT_EQ(r.options->peer, 2);
}

TEST(ProbeOptions, EachChildGetsItsPortAsComOne) {
    const auto r =
        parse({"--probe", "tty:/dev/ttyS0", "COM3", "--lines", "--port", "COM3=sim?loop"});
    ASSERT_TRUE(r.options) << r.error;
    using Args = std::vector<std::string>;
    EXPECT_EQ(qpm::probe::childArguments(*r.options, r.options->targets[0]),
              (Args{"--probe", "COM1", "--port", "COM1=tty:/dev/ttyS0", "--lines", "--json",
                    "/dev/fd/3"}));
    EXPECT_EQ(
        qpm::probe::childArguments(*r.options, r.options->targets[1]),
        (Args{"--probe", "COM3", "--port", "COM3=sim?loop", "--lines", "--json", "/dev/fd/3"}));
}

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
        {{"--probe", "bogus"}, "--probe: bogus: neither COMn nor a port URI"},
        {{"--probe", "sim?loop", "--port", "COM1=none"},
         "--probe: a port URI is probed as COM1: leave out --port COM1=..."},
        {{"--probe", "COM1", "--port", "COM5=none"}, "--probe: --port COM5=none: "},
    };
    for (const BadLine& line : bad) {
        const auto r = parseProbeOptions(line.args);
        EXPECT_FALSE(r.options) << line.message;
        EXPECT_TRUE(r.error.starts_with(line.message)) << r.error;
        EXPECT_EQ(r.error.find('\n'), std::string::npos);
    }
}

} // namespace
