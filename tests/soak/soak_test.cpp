// Thousands of random but valid operator actions against the simulated ports, through the window
// services and the program: the program must never crash or refuse a valid gesture, and after
// every action the ports must be as the model of a port predicts from the requests that reached
// them.
#include "dos/devices.h"
#include "dos/process.h"
#include "qpm/qpm.h"
#include "serial/sim/sim.h"
#include "soak/port_model.h"
#include "soak/random_operator.h"
#include "soak/watched_port.h"
#include "win/switches.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <optional>

#undef main

extern const qpm::res::Bundle& QvProgramResources();

namespace {

using namespace qpm;
using serial::sim::Options;
using testing::IsEmpty;

constexpr std::uint32_t kSeed = 20261222;
constexpr int kActions = 20000;

Options peer(int n) {
    Options o;
    o.wiring = Options::Wiring::kPeer;
    o.peer = n;
    return o;
}

Options loopFailing(std::uint8_t function) {
    Options o;
    o.wiring = Options::Wiring::kLoop;
    o.fails.push_back({function, serial::kDeviceFailure});
    return o;
}

// COM1 and COM2 on a null-modem cable, COM3 looped with one failing function, no COM4.
const std::array<std::optional<Options>, 4> kPorts{peer(2), peer(1), loopFailing(0x64),
                                                   std::nullopt};

TEST(Soak, RandomOperatorActionsLeaveThePortsAsTheModelPredicts) {
    soak::PortModel model(kPorts);
    soak::Watch watch(model);
    serial::sim::Bench bench;
    for (int n = 1; n <= 4; ++n) {
        const auto& options = kPorts[static_cast<std::size_t>(n - 1)];
        dos::setDevice(n,
                       options ? soak::watched(n, bench.makeDevice(n, *options), watch) : nullptr);
    }
    win::resetWindowServices();
    win::setModuleResources(&QvProgramResources());

    std::string whenFirstWrong;
    soak::RandomOperator* operatorSeen = nullptr;
    soak::RandomOperator op(kSeed, kActions, [&] {
        watch.checkOpenPorts();
        if (!watch.mismatches.empty() && whenFirstWrong.empty() && operatorSeen) {
            whenFirstWrong = operatorSeen->recentActions();
        }
    });
    operatorSeen = &op;
    win::setFrontEnd(&op);
    const int code = dos::runProgram(&QvProgramMain);
    win::setFrontEnd(nullptr);
    win::setModuleResources(nullptr);
    dos::resetDevices();

    EXPECT_EQ(code, 0);
    EXPECT_GE(op.made, kActions);
    EXPECT_THAT(op.refusals, IsEmpty());
    EXPECT_THAT(watch.mismatches, IsEmpty()) << "after the actions:\n" << whenFirstWrong;
    // The run reached the ports: some port was opened and dialogs other than the port
    // selection were shown.
    EXPECT_GE(op.dialogsShown.size(), 2u);
    EXPECT_GE(watch.requests, kActions / 10);
    std::string shown;
    for (const auto& [id, times] : op.dialogsShown) {
        shown += ' ';
        shown += std::to_string(id) + "x" + std::to_string(times);
    }
    RecordProperty("dialogs", shown);
    std::printf("soak: %d actions, %d requests, %d boxes, dialogs shown:%s\n", op.made,
                watch.requests, op.boxes, shown.c_str());
}

// The model itself catches a port that does not do what it was asked.
TEST(SoakModel, CatchesAnswersThatDisagreeWithTheRequestsMade) {
    struct Case {
        const char* what;
        std::uint8_t function;
        std::vector<std::uint8_t> parm;
        std::vector<std::uint8_t> data;
        std::uint32_t rc;
    };
    const Case cases[] = {
        {"a rate above the maximum taken", 0x41, {0x01, 0xE1}, {}, 0},
        {"a valid rate refused", 0x41, {0x80, 0x25}, {}, 87},
        {"5 data bits with 2 stop bits taken", 0x42, {5, 0, 2, 0}, {}, 0},
        {"the power-on rate misreported", 0x61, {}, {0x80, 0x26}, 0},
        {"DTR reported high on a closed port", 0x66, {}, {0x01}, 0},
        {"an injected failure not reported", 0x64, {}, {0x00}, 0},
        {"an unknown function answered", 0x99, {}, {}, 0},
    };
    for (const Case& c : cases) {
        soak::PortModel model(kPorts);
        const int n = c.function == 0x64 ? 3 : 1;
        EXPECT_TRUE(model.request(n, c.function, c.parm, c.data, c.rc).has_value()) << c.what;
    }
    soak::PortModel model(kPorts);
    EXPECT_FALSE(model.request(1, 0x41, std::vector<std::uint8_t>{0x00, 0x4B}, {}, 0));
    EXPECT_FALSE(model.request(1, 0x61, {}, std::vector<std::uint8_t>{0x00, 0x4B}, 0));
    EXPECT_FALSE(model.request(3, 0x64, {}, std::vector<std::uint8_t>{0x00}, 31));
}

} // namespace
