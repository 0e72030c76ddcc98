// The probe of a remote port whose server keeps hardware flow control when the open asks for
// none: the port is reported as the server keeps it, so the probe finds it as it left it.
#include "rfc2217/fake_server.h"

#include "dos/devices.h"
#include "probe/probe.h"
#include "serial/rfc2217/rfc2217.h"

#include <gtest/gtest.h>

#include <string>

namespace qpm::serial::rfc2217::testing {
namespace {

TEST(ProbeOfARemotePort, AServerThatKeepsHardwareFlowControlShowsNoFalseChange) {
    auto server = std::make_shared<FakeServer>();
    server->flow = comport::control::kFlowHardware;
    server->refusedControls = {comport::control::kFlowNone};
    dos::resetDevices();
    dos::setDevice(1, makeDevice("127.0.0.1", server->port(), server, Timing{}));
    probe::ProbeSettings settings;
    settings.com = 1;
    settings.device = "rfc2217://127.0.0.1:" + std::to_string(server->port());
    const probe::Report report = probe::probePort(settings);
    dos::resetDevices();
    ASSERT_TRUE(report.probed()) << report.openProblem;
    std::string rows;
    for (const probe::Row& row : report.rows) {
        if (row.verdict == probe::Verdict::kChangedThoughRefused ||
            row.verdict == probe::Verdict::kClaimsButDoesNot) {
            rows += row.name + " " + row.tried + ": " + row.detail + "\n";
        }
    }
    EXPECT_EQ(rows, "");
    // Beside the driver's general caveats, no setting that reads back otherwise than it was
    // found ("CTS output handshake: was off, is on").
    for (const std::string& line : report.notRestored) {
        EXPECT_EQ(line.find(": was "), std::string::npos) << line;
    }
    EXPECT_EQ(server->flow, comport::control::kFlowHardware);
}

} // namespace
} // namespace qpm::serial::rfc2217::testing
