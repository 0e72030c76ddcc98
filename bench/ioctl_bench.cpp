// One category-1 request on a simulated port: through DosDevIOCtl (handle lookup, packet spans,
// the trace wrapper with tracing off) beside the same request made on the driver's session
// directly. The difference is what the control-program services add to every request. And the
// same DosDevIOCtl while a slow-request observer is connected, as with the Qt front end, where
// the driver works on a thread of its own for each request.
#include "dos/devices.h"
#include "dos/slow_request.h"
#include "qpm/devioctl.h"
#include "qpm/pmdos.h"
#include "serial/packets.h"
#include "serial/sim/sim.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>

namespace {

using namespace qpm;

// The requests measured: a query with a short answer, a set, and the longest packet.
struct Request {
    std::uint8_t function;
    std::size_t parmLength;
    std::size_t dataLength;
};
constexpr std::array<Request, 3> kRequests{{
    {serial::fn::kGetBitRate, 0, 2},
    {serial::fn::kSetBitRate, 2, 0},
    {serial::fn::kGetDcbInfo, 0, 12},
}};

// A set request alternates between two rates so the driver really changes something.
void fillParm(const Request& request, std::array<std::uint8_t, 12>& parm, std::uint64_t round) {
    if (request.function == serial::fn::kSetBitRate) {
        serial::encode(serial::BitRate{static_cast<std::uint16_t>(round % 2 ? 9600 : 19200)}, parm);
    }
}

void label(benchmark::State& state, const Request& request) {
    static const char* const kNames[] = {"61h query bit rate", "41h set bit rate", "73h query DCB"};
    state.SetLabel(kNames[&request - kRequests.data()]);
}

// Stands for the windowed front end; a request this quick is never told to it.
class QuietObserver final : public dos::SlowRequestObserver {
  public:
    void slowRequestBegan() override {}
    void slowRequestWaiting() override {}
    void slowRequestEnded() override {}
};

void dosRequests(benchmark::State& state) {
    const Request& request = kRequests[static_cast<std::size_t>(state.range(0))];
    serial::sim::Bench bench;
    serial::sim::Options loop;
    loop.wiring = serial::sim::Options::Wiring::kLoop;
    dos::setDevice(3, bench.makeDevice(3, loop));
    HFILE handle = 0;
    ULONG action = 0;
    if (DosOpen("COM3", &handle, &action, 0, FILE_NORMAL, OPEN_ACTION_OPEN_IF_EXISTS,
                OPEN_SHARE_DENYNONE | OPEN_ACCESS_READWRITE, nullptr) != NO_ERROR) {
        state.SkipWithError("DosOpen COM3 failed");
        return;
    }
    std::array<std::uint8_t, 12> parm{};
    std::array<std::uint8_t, 12> data{};
    std::uint64_t round = 0;
    for (auto _ : state) {
        fillParm(request, parm, round++);
        ULONG parmLength = static_cast<ULONG>(request.parmLength);
        ULONG dataLength = static_cast<ULONG>(request.dataLength);
        const APIRET rc =
            DosDevIOCtl(handle, IOCTL_ASYNC, request.function,
                        request.parmLength ? parm.data() : nullptr, parmLength, &parmLength,
                        request.dataLength ? data.data() : nullptr, dataLength, &dataLength);
        benchmark::DoNotOptimize(rc);
        benchmark::DoNotOptimize(data);
    }
    DosClose(handle);
    dos::resetDevices();
    label(state, request);
}

void BM_DosDevIOCtl(benchmark::State& state) {
    dosRequests(state);
}

void BM_DosDevIOCtlWatched(benchmark::State& state) {
    QuietObserver observer;
    dos::setSlowRequestObserver(&observer);
    dosRequests(state);
    dos::setSlowRequestObserver(nullptr);
}

void BM_DirectDriver(benchmark::State& state) {
    const Request& request = kRequests[static_cast<std::size_t>(state.range(0))];
    serial::sim::Bench bench;
    serial::sim::Options loop;
    loop.wiring = serial::sim::Options::Wiring::kLoop;
    const auto device = bench.makeDevice(3, loop);
    serial::OpenResult opened = device->open();
    if (opened.rc != serial::kOk) {
        state.SkipWithError("open failed");
        return;
    }
    std::array<std::uint8_t, 12> parm{};
    std::array<std::uint8_t, 12> data{};
    std::uint64_t round = 0;
    for (auto _ : state) {
        fillParm(request, parm, round++);
        const std::uint32_t rc =
            opened.port->ioctl(request.function, std::span(parm).first(request.parmLength),
                               std::span(data).first(request.dataLength));
        benchmark::DoNotOptimize(rc);
        benchmark::DoNotOptimize(data);
    }
    (void)opened.port->close();
    label(state, request);
}

BENCHMARK(BM_DosDevIOCtl)->DenseRange(0, kRequests.size() - 1);
BENCHMARK(BM_DosDevIOCtlWatched)->DenseRange(0, kRequests.size() - 1);
BENCHMARK(BM_DirectDriver)->DenseRange(0, kRequests.size() - 1);

} // namespace

BENCHMARK_MAIN();
