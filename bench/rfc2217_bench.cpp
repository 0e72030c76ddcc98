// The same settings through Quorvel's RFC 2217 driver and through python3-serial's rfc2217://
// client, against one ser2net serving a pseudo-terminal on 127.0.0.1. Each figure is the time
// of one acknowledged setting (or reading CTS). ser2net leaves DTR and RTS unanswered on a
// pseudo-terminal: the driver's figure for them is the wait for an answer that never comes (it
// follows the link's round trip, the least, 1 s, on the loopback), measured over few requests.
#include "python_loop.h"
#include "ser2net_server.h"
#include "serial/packets.h"
#include "serial/rfc2217/rfc2217.h"

#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

namespace {

using namespace qpm::serial;

qvbench::Ser2net& server() {
    return qvbench::sharedSer2net();
}

// Sends setting number `operation` with a value picked by the parity of `round`, so calls with
// consecutive rounds ask for a change each time instead of repeating a value. The case numbers are
// also the indexes into qvbench::kOperations that the benchmarks use for their labels, so the two
// orders must stay matched.
std::uint32_t request(Port& port, int operation, std::uint64_t round) {
    std::array<std::uint8_t, 4> parm{};
    std::array<std::uint8_t, 4> data{};
    const bool odd = round % 2 != 0;
    switch (operation) {
    case 0:
        encode(BitRate{static_cast<std::uint16_t>(odd ? 9600 : 19200)}, parm);
        return port.ioctl(fn::kSetBitRate, std::span(parm).first(2), {});
    case 1:
        encode(LineSettings{8, parity::kNone, odd ? stop_bits::kOne : stop_bits::kTwo}, parm);
        return port.ioctl(fn::kSetLineCtrl, parm, {});
    case 2:
    case 3: {
        const std::uint8_t bit = operation == 2 ? modem_out::kDtr : modem_out::kRts;
        // The first mask names the bits to raise and the second the bits to keep. For a bit of
        // 0x01, odd rounds send {0x01, 0xFF} and even rounds {0x00, 0xFE}, so the other line is
        // left alone.
        encode(odd ? ModemStatus{bit, 0xFF} : ModemStatus{0, static_cast<std::uint8_t>(~bit)},
               parm);
        return port.ioctl(fn::kSetModemCtrl, std::span(parm).first(2), std::span(data).first(2));
    }
    // Operation 4 only reads, so `round` has no effect on it.
    default:
        return port.ioctl(fn::kGetModemInput, {}, std::span(data).first(1));
    }
}

// Requests per iteration: many where the server answers, one where it never does.
int roundsOf(int operation) {
    return operation == 2 || operation == 3 ? 1 : 40;
}

void BM_QuorvelRfc2217(benchmark::State& state) {
    std::string why;
    const std::unique_ptr<Port> port = qvbench::openDriverOnSharedSer2net(why);
    if (!port) {
        state.SkipWithError(why.c_str());
        return;
    }
    const auto operation = static_cast<int>(state.range(0));
    std::uint64_t round = 0;
    int refused = 0;
    const int rounds = roundsOf(operation);
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        // An unanswered change leaves the line where it was: each one asks for the same change.
        for (int i = 0; i < rounds; ++i) {
            refused += request(*port, operation, rounds == 1 ? 0 : round++) != kOk;
        }
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        state.SetIterationTime(took.count() / rounds);
    }
    (void)port->close();
    state.counters["refused"] = refused;
    state.SetLabel(qvbench::kOperations[operation]);
}

void BM_PySerialRfc2217(benchmark::State& state) {
    if (!server().error().empty()) {
        state.SkipWithError(server().error().c_str());
        return;
    }
    const char* operation = qvbench::kOperations[state.range(0)];
    for (auto _ : state) {
        qvbench::PyResult r;
        // A failed Python run is tried again up to 20 times with 100 ms between. Only the seconds
        // the successful run reports are recorded, so neither the failed attempts nor the sleeps
        // reach the figure.
        for (int attempt = 0; attempt < 20 && !r.secondsPerOp; ++attempt) {
            r = qvbench::timePySerial(server().url(), operation, 10);
            if (!r.secondsPerOp) {
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
        }
        if (!r.secondsPerOp) {
            state.SkipWithError(r.error.c_str());
            return;
        }
        state.SetIterationTime(*r.secondsPerOp);
    }
    state.SetLabel(operation);
}

BENCHMARK(BM_QuorvelRfc2217)->Arg(0)->Arg(1)->Arg(4)->Iterations(5)->UseManualTime();
BENCHMARK(BM_QuorvelRfc2217)->Arg(2)->Arg(3)->Iterations(2)->UseManualTime();
BENCHMARK(BM_PySerialRfc2217)->DenseRange(0, 4)->Iterations(1)->UseManualTime();

} // namespace

BENCHMARK_MAIN();
