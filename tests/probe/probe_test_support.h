// A probe run on a simulated port behind a chosen fault, and the port's settings read past it.
#pragma once

#include "lying_port.h"
#include "probe/probe.h"
#include "serial/sim/sim.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace qvtest {

using Settings = std::map<std::uint8_t, std::vector<std::uint8_t>>;

class ProbeOnFakePort : public ::testing::Test {
  protected:
    void TearDown() override;

    // Installs a simulated port (with a loopback plug) behind `fault` as COM1.
    void install(Fault fault);
    qpm::probe::Report probe(bool lines = true,
                             qpm::probe::SecondEnd secondEnd = qpm::probe::SecondEnd::kNone);
    // Every setting of the honest port, read past the fault.
    Settings settings();

    std::string device_ = "lying:sim?loop"; // the URI the report names
    qpm::serial::sim::Bench bench_;
    std::shared_ptr<qpm::serial::Device> honest_;
    std::shared_ptr<TestClock> clock_ = std::make_shared<TestClock>();
    std::shared_ptr<CallLog> calls_ = std::make_shared<CallLog>();
};

// The rows of the trials of `function` (queries and skipped steps left out).
std::vector<qpm::probe::Row> triedRows(const qpm::probe::Report& report, std::uint8_t function);

} // namespace qvtest
