/*
 * Checks the port URI parser from both sides: good URIs must come out in one canonical text and
 * survive a second parse, and bad ones must be refused with an exact message. The table rows run
 * as parameterised tests, while the plain tests look behind the text at the driver that claimed
 * the URI, the settings it filled in and the wiring it reports. Those settings travel in a
 * std::any, so each check must cast to the type belonging to the driver that read the URI. One
 * test goes past the parser and asks the driver rows directly, to show that no two of them claim
 * the same example.
 */
#include "options/port_uri.h"

#include "options/port_drivers.h"
#include "serial/rfc2217/registration.h"
#include "serial/sim/registration.h"
#include "serial/sim/sim.h"
#include "serial/tty/registration.h"

#include <gtest/gtest.h>

#include <any>
#include <ostream>
#include <string>

namespace {

using qpm::options::formatPortUri;
using qpm::options::parsePortUri;
using qpm::options::PortUri;
using SimOptions = qpm::serial::sim::Options;
using Wiring = SimOptions::Wiring;

// Each case of a table is named by its `name`, so a failure says which URI it was.
template <typename Case> std::string caseName(const ::testing::TestParamInfo<Case>& tested) {
    // googletest takes only letters, digits and underscores here, and the names must be unique
    // within a table, so the URI itself could not serve as the name.
    return tested.param.name;
}

// Good URIs and the canonical text each one stands for.
struct GoodCase {
    const char* name; // of the test case
    const char* text;
    // What formatPortUri must print for the parsed text; the same string where the text is already
    // canonical.
    const char* canonical;
};

// googletest finds this overload through the argument's namespace. Without it, a failure would
// show the row as raw bytes, which here are just pointers.
void PrintTo(const GoodCase& c, std::ostream* os) {
    *os << c.name;
}

// The fixture holds no state; it ties TEST_P to rows of GoodCase, so the good and the bad table
// cannot be mixed up.
class GoodUri : public ::testing::TestWithParam<GoodCase> {};

// The second pass shows that the canonical text is stable: it parses, and formatting it again
// changes nothing. Thus /dev/pts/3 becomes tty:/dev/pts/3 and stays so. With one pass alone, a
// formatter could print text that the parser refuses.
TEST_P(GoodUri, ParsesToItsCanonicalForm) {
    const auto result = parsePortUri(GetParam().text);
    ASSERT_TRUE(result.uri) << result.error;
    EXPECT_EQ(formatPortUri(*result.uri), GetParam().canonical);
    const auto again = parsePortUri(formatPortUri(*result.uri));
    ASSERT_TRUE(again.uri) << again.error;
    EXPECT_EQ(formatPortUri(*again.uri), GetParam().canonical);
}

// The canonical text puts the wiring before fail=, writes a function as two capital hex digits
// with a small h, leaves out the return code 31 and keeps the functions in the order given. So
// sim?fail=62H:87,41h,4b:5&peer=COM1 becomes sim?peer=COM1&fail=62h:87,41h,4Bh:5; the h may be
// missing on input, as in 4b. In 61h:31@odd the 31 goes and @odd stays. A bare absolute path gains
// tty:, and a space inside a path is kept.
INSTANTIATE_TEST_SUITE_P(
    Table, GoodUri,
    ::testing::Values(
        GoodCase{"None", "none", "none"}, GoodCase{"Loopback", "sim?loop", "sim?loop"},
        GoodCase{"Peer", "sim?peer=COM2", "sim?peer=COM2"}, GoodCase{"Unplugged", "sim", "sim"},
        GoodCase{"LoopWithOneFailure", "sim?loop&fail=62h", "sim?loop&fail=62h"},
        GoodCase{"FailuresInAnyCaseBeforeThePeer", "sim?fail=62H:87,41h,4b:5&peer=COM1",
                 "sim?peer=COM1&fail=62h:87,41h,4Bh:5"},
        GoodCase{"DefaultReturnCodeLeftOut", "sim?loop&fail=62h:31", "sim?loop&fail=62h"},
        GoodCase{"OddAndEvenCallsWithCodesOfTheirOwn", "sim?loop&fail=61h:31@odd,61h:87@even",
                 "sim?loop&fail=61h@odd,61h:87@even"},
        GoodCase{"OddAndEvenOfDifferentFunctions", "sim?loop&fail=44h@even,41h@odd",
                 "sim?loop&fail=44h@even,41h@odd"},
        GoodCase{"TtyPath", "tty:/dev/ttyUSB0", "tty:/dev/ttyUSB0"},
        GoodCase{"BareAbsolutePath", "/dev/pts/3", "tty:/dev/pts/3"},
        GoodCase{"TtyPathWithASpaceInside", "tty:/dev/serial/by-id/usb My Adapter",
                 "tty:/dev/serial/by-id/usb My Adapter"},
        GoodCase{"Rfc2217HostName", "rfc2217://localhost:2217", "rfc2217://localhost:2217"},
        GoodCase{"Rfc2217Ipv6InBrackets", "rfc2217://[::1]:7000", "rfc2217://[::1]:7000"}),
    caseName<GoodCase>);

// Each driver's row reads its own URIs into the settings its device is built from.
TEST(PortUri, CarriesTheSettingsTheDevicesNeed) {
    // The list gives two rules in the order written: 62h with its own code 87, and 41h without
    // one, which falls back to 31. Neither names odd or even calls, so the checked rule applies to
    // every call.
    const auto sim = parsePortUri("sim?peer=COM3&fail=62h:87,41h");
    ASSERT_TRUE(sim.uri);
    // Drivers are told apart by address: the parsed URI must point at the registration object
    // itself, and an equal copy would fail here.
    EXPECT_EQ(sim.uri->driver, &qpm::serial::sim::kRegistration);
    // The cast yields a reference into the URI's own settings, so sim must outlive wired. Had
    // another driver filled the settings, the cast would throw std::bad_any_cast and the test
    // would fail.
    const auto& wired = std::any_cast<const SimOptions&>(sim.uri->settings);
    EXPECT_EQ(wired.wiring, Wiring::kPeer);
    EXPECT_EQ(wired.peer, 3);
    // The size is asserted before indexing, since reading past the end of the list would be
    // undefined behaviour.
    ASSERT_EQ(wired.fails.size(), 2u);
    EXPECT_EQ(wired.fails[0].function, 0x62);
    EXPECT_EQ(wired.fails[0].rc, 87u);
    EXPECT_EQ(wired.fails[1].function, 0x41);
    EXPECT_EQ(wired.fails[1].rc, 31u);
    EXPECT_EQ(wired.fails[1].calls, qpm::serial::sim::FailRule::Calls::kEvery);

    // The same function may stand twice when the calls are split: odd calls of 61h fail with 31
    // and even ones with 87, held as two separate rules.
    const auto pair = parsePortUri("sim?loop&fail=61h:31@odd,61h:87@even");
    ASSERT_TRUE(pair.uri);
    const auto& fails = std::any_cast<const SimOptions&>(pair.uri->settings).fails;
    ASSERT_EQ(fails.size(), 2u);
    EXPECT_EQ(fails[0].calls, qpm::serial::sim::FailRule::Calls::kOdd);
    EXPECT_EQ(fails[1].calls, qpm::serial::sim::FailRule::Calls::kEven);
    EXPECT_EQ(fails[1].rc, 87u);

    // The brackets keep the address's own colons apart from the one before the port. They belong
    // to the URI text only: the host is stored as fe80::1 and the port as the number 2217.
    const auto remote = parsePortUri("rfc2217://[fe80::1]:2217");
    ASSERT_TRUE(remote.uri);
    EXPECT_EQ(remote.uri->driver, &qpm::serial::rfc2217::kRegistration);
    const auto& address =
        std::any_cast<const qpm::serial::rfc2217::UriSettings&>(remote.uri->settings);
    EXPECT_EQ(address.host, "fe80::1");
    EXPECT_EQ(address.tcpPort, 2217);

    const auto local = parsePortUri("tty:/dev/ttyS1");
    ASSERT_TRUE(local.uri);
    EXPECT_EQ(local.uri->driver, &qpm::serial::tty::kRegistration);
    // The settings hold the bare path, without the tty: in front.
    EXPECT_EQ(std::any_cast<const qpm::serial::tty::UriSettings&>(local.uri->settings).path,
              "/dev/ttyS1");

    const auto none = parsePortUri("none");
    ASSERT_TRUE(none.uri);
    // A place with no port still has a driver entry of its own, so "none" is told by comparing
    // with kNoPort and not by a null pointer.
    EXPECT_EQ(none.uri->driver, &qpm::options::kNoPort);
}

// What the port map can check of a port's other end: the simulated ports know their cables, a
// real line's other end is out of any driver's sight.
TEST(PortUri, TellsTheWiringWhereTheDriverKnowsIt) {
    using Kind = qpm::serial::Wiring::Kind;
    struct Case {
        const char* uri;
        Kind kind;
        // The COM number at the other end of the cable; 0 in the rows where the kind is not kPeer.
        int peer;
    };
    // A plain sim and none come from different drivers, yet both report kUnplugged. The real lines
    // report kUnknown, which keeps an end that cannot be seen apart from one known to be open. The
    // peer of sim?peer=COM4 is the number 4, not the name.
    for (const Case& c :
         {Case{"sim?peer=COM4", Kind::kPeer, 4}, Case{"sim?loop", Kind::kLoop, 0},
          Case{"sim", Kind::kUnplugged, 0}, Case{"none", Kind::kUnplugged, 0},
          Case{"tty:/dev/ttyS0", Kind::kUnknown, 0}, Case{"rfc2217://h:1", Kind::kUnknown, 0}}) {
        const auto parsed = parsePortUri(c.uri);
        ASSERT_TRUE(parsed.uri) << c.uri;
        const qpm::serial::Wiring wiring = qpm::options::wiringOf(*parsed.uri);
        // The URI is added to each message because the loop runs inside one test, where a failure
        // would not otherwise say which row it came from.
        EXPECT_EQ(wiring.kind, c.kind) << c.uri;
        EXPECT_EQ(wiring.peer, c.peer) << c.uri;
    }
}

// Every driver of the list answers for its own URIs and for no other's: each row's canonical
// example is read by that row alone.
TEST(PortUri, EachUriIsReadByItsOwnRowAlone) {
    for (const char* text : {"sim?loop", "none", "tty:/dev/ttyS0", "/dev/ttyS0", "rfc2217://h:1"}) {
        // Exactly one reader is required: with none the URI would be unknown, and with two the
        // outcome could depend on the order of the driver list. The bare path /dev/ttyS0 is tried
        // beside its tty: form because both spellings must reach a single row.
        int readers = 0;
        for (const qpm::serial::DriverRow* row : qpm::options::portDrivers()) {
            readers += row->parse(text, qpm::options::portNames()) ? 1 : 0;
        }
        EXPECT_EQ(readers, 1) << text;
    }
}

struct BadCase {
    const char* name; // of the test case
    const char* text;
    // The whole message, compared exactly. It lacks the "--port COMn=URI:" that the command-line
    // parser puts in front, so a change of wording here also touches the tables of the options
    // tests.
    const char* error;
};

// Does for this table what the GoodCase overload does for the other: a failure prints the row's
// name.
void PrintTo(const BadCase& c, std::ostream* os) {
    *os << c.name;
}

class BadUri : public ::testing::TestWithParam<BadCase> {};

// Both halves matter. An absent URI alone would not show which rule refused it, and several rows
// break one rule in different ways or sit close to another rule's border.
TEST_P(BadUri, IsRefusedWithItsReason) {
    const auto result = parsePortUri(GetParam().text);
    EXPECT_FALSE(result.uri);
    EXPECT_EQ(result.error, GetParam().error);
}

// Empty pieces are not skipped: sim? and a trailing & yield the parameter "", and a trailing comma
// yields the function "". Ranges are tried just outside their ends: COM0 and COM5, return code 0,
// TCP ports 0 and 65536. 99999999999 does not fit in 32 bits and must be refused, not wrapped.
// 4bh@odd,4Bh:5@odd is a duplicate although spelling and code differ. Everything from @ on is the
// choice of calls, so in 62h@odd:87 the code comes too late. White space at either end of a path
// is refused, not trimmed.
INSTANTIATE_TEST_SUITE_P(
    Table, BadUri,
    ::testing::Values(
        BadCase{"Empty", "", "no URI after = (use sim?..., none, tty:PATH or rfc2217://HOST:PORT)"},
        BadCase{"UnknownKind", "serial",
                "unknown kind of port (use sim?..., none, tty:PATH or rfc2217://HOST:PORT)"},
        BadCase{"SimWithoutQuestionMark", "simloop",
                "unknown kind of port (use sim?..., none, tty:PATH or rfc2217://HOST:PORT)"},
        BadCase{"EmptySimParameter", "sim?",
                "unknown sim parameter \"\" (use peer=COMm, loop, timed or fail=FN[:RC],...)"},
        BadCase{"TrailingAmpersand", "sim?loop&",
                "unknown sim parameter \"\" (use peer=COMm, loop, timed or fail=FN[:RC],...)"},
        BadCase{"MisspeltParameter", "sim?lop",
                "unknown sim parameter \"lop\" (use peer=COMm, loop, timed or fail=FN[:RC],...)"},
        BadCase{
            "LoopWithValue", "sim?loop=1",
            "unknown sim parameter \"loop=1\" (use peer=COMm, loop, timed or fail=FN[:RC],...)"},
        BadCase{"PeerCom5", "sim?peer=COM5", "peer=COM5: COM number must be 1 to 4"},
        BadCase{"PeerCom0", "sim?peer=COM0", "peer=COM0: COM number must be 1 to 4"},
        BadCase{"PeerInSmallLetters", "sim?peer=com4",
                "peer=com4: a port is named COM1 to COM4, in capitals"},
        BadCase{"PeerWithLeadingZeros", "sim?peer=COM0001",
                "peer=COM0001: a port is named COM1 to COM4, with one digit"},
        BadCase{"PeerNotACom", "sim?peer=LPT1", "peer=LPT1: a port is named COM1 to COM4"},
        BadCase{"PeerEmpty", "sim?peer=", "peer=: a port is named COM1 to COM4"},
        BadCase{"LoopAndPeer", "sim?loop&peer=COM2",
                "a simulated port takes one of peer= and loop"},
        BadCase{"LoopTwice", "sim?loop&loop", "a simulated port takes one of peer= and loop"},
        BadCase{"FailWithoutFunction",
                "sim?fail=", "fail= needs at least one function, e.g. fail=62h"},
        BadCase{"FunctionOfThreeDigits", "sim?fail=162h",
                "bad function \"162h\" in fail= (two hex digits, e.g. 62h)"},
        BadCase{"FunctionNotHex", "sim?fail=xyh",
                "bad function \"xyh\" in fail= (two hex digits, e.g. 62h)"},
        BadCase{"EmptyFunctionAfterComma", "sim?fail=62h,",
                "bad function \"\" in fail= (two hex digits, e.g. 62h)"},
        BadCase{"FunctionWithoutDigits", "sim?fail=h",
                "bad function \"h\" in fail= (two hex digits, e.g. 62h)"},
        BadCase{"ReturnCodeZero", "sim?fail=62h:0", "bad return code \"0\" in fail= (1 to 65535)"},
        BadCase{"ReturnCodeEmpty", "sim?fail=62h:", "bad return code \"\" in fail= (1 to 65535)"},
        BadCase{"ReturnCodeNegative", "sim?fail=62h:-1",
                "bad return code \"-1\" in fail= (1 to 65535)"},
        BadCase{"ReturnCodeTooLarge", "sim?fail=62h:99999999999",
                "bad return code \"99999999999\" in fail= (1 to 65535)"},
        BadCase{"FailTwice", "sim?fail=62h&fail=41h",
                "fail= is given twice (list the functions in one fail=)"},
        // Only the functions of category 1 the drivers know, each once, or twice as the odd
        // and the even calls.
        BadCase{"UnknownFunction", "sim?fail=FFh",
                "unknown function \"FFh\" in fail= (a function of category 1, e.g. 62h)"},
        BadCase{"FunctionZero", "sim?fail=00",
                "unknown function \"00\" in fail= (a function of category 1, e.g. 62h)"},
        BadCase{"FunctionTwice", "sim?fail=62h,62h",
                "function 62h is given twice in fail= (twice only as 62h@odd and 62h@even)"},
        BadCase{"EveryCallAndEvenCalls", "sim?fail=62h:87,62h@even",
                "function 62h is given twice in fail= (twice only as 62h@odd and 62h@even)"},
        BadCase{"OddCallsTwice", "sim?fail=4bh@odd,4Bh:5@odd",
                "function 4Bh is given twice in fail= (twice only as 4Bh@odd and 4Bh@even)"},
        BadCase{"OddEvenAndEveryCall", "sim?fail=62h@odd,62h@even,62h",
                "function 62h is given twice in fail= (twice only as 62h@odd and 62h@even)"},
        BadCase{"UnknownCalls", "sim?fail=62h@first", "bad \"@first\" in fail= (@odd or @even)"},
        BadCase{"NoCallsAfterAt", "sim?fail=62h@", "bad \"@\" in fail= (@odd or @even)"},
        BadCase{"ReturnCodeAfterCalls", "sim?fail=62h@odd:87",
                "bad \"@odd:87\" in fail= (@odd or @even)"},
        BadCase{"CallsWithoutFunction", "sim?fail=@odd",
                "bad function \"\" in fail= (two hex digits, e.g. 62h)"},
        BadCase{"TtyWithoutPath", "tty:", "no device path after tty: (e.g. tty:/dev/ttyUSB0)"},
        BadCase{"TtyPathAfterASpace", "tty: /dev/null",
                "device path \" /dev/null\" begins or ends with white space (give the path "
                "without it)"},
        BadCase{"TtyPathBeforeASpace", "tty:/dev/ttyS0 ",
                "device path \"/dev/ttyS0 \" begins or ends with white space (give the path "
                "without it)"},
        BadCase{"TtyPathBeforeATab", "tty:/dev/ttyS0\t",
                "device path \"/dev/ttyS0\t\" begins or ends with white space (give the path "
                "without it)"},
        BadCase{"BarePathBeforeASpace", "/dev/ttyS0 ",
                "device path \"/dev/ttyS0 \" begins or ends with white space (give the path "
                "without it)"},
        BadCase{"TtyPathOfOnlyASpace", "tty: ",
                "device path \" \" begins or ends with white space (give the path without it)"},
        BadCase{"Rfc2217WithoutPort", "rfc2217://localhost",
                "rfc2217:// needs HOST:PORT, e.g. rfc2217://localhost:2217"},
        BadCase{"Rfc2217WithoutHost", "rfc2217://:2217",
                "rfc2217:// needs a host name or address before the port"},
        BadCase{"TcpPortZero", "rfc2217://host:0", "bad TCP port \"0\" in rfc2217:// (1 to 65535)"},
        BadCase{"TcpPortTooLarge", "rfc2217://host:65536",
                "bad TCP port \"65536\" in rfc2217:// (1 to 65535)"},
        BadCase{"TcpPortNotANumber", "rfc2217://host:22x",
                "bad TCP port \"22x\" in rfc2217:// (1 to 65535)"},
        BadCase{"HostWithSlash", "rfc2217://host/x:22", "bad host \"host/x\" in rfc2217://"},
        BadCase{"Ipv6WithoutBrackets", "rfc2217://::1:2217",
                "rfc2217:// needs an IPv6 address in brackets, e.g. [::1]:2217"},
        BadCase{"Ipv6WithoutColonBeforePort", "rfc2217://[::1]2217",
                "rfc2217:// needs [ADDRESS]:PORT for an IPv6 address"}),
    caseName<BadCase>);

} // namespace
