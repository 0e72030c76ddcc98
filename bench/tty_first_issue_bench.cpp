// The system calls of 41h on a pseudo-terminal through the termios driver: the ioctls of the
// first issue on a freshly opened port and of the identical second one, counted by wrapping the
// C library's ioctl in this executable, and the first issue's time.
#include "pty.h"
#include "serial/packets.h"
#include "serial/tty/tty.h"

#include <benchmark/benchmark.h>
#include <dlfcn.h>

#include <array>
#include <cstdarg>

namespace {

bool counting = false;
long counted = 0;

} // namespace

// Every ioctl the driver makes in this executable comes here first.
extern "C" int ioctl(int fd, unsigned long request, ...) noexcept {
    using Real = int (*)(int, unsigned long, void*);
    static const auto real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "ioctl"));
    va_list arguments;
    va_start(arguments, request);
    void* argument = va_arg(arguments, void*);
    va_end(arguments);
    if (counting) {
        ++counted;
    }
    return real(fd, request, argument);
}

namespace {

using namespace qpm::serial;

std::uint32_t setRate(Port& port, std::uint16_t rate, long& ioctls) {
    std::array<std::uint8_t, 2> parm{};
    encode(BitRate{rate}, parm);
    counted = 0;
    counting = true;
    const std::uint32_t rc = port.ioctl(fn::kSetBitRate, parm, {});
    counting = false;
    ioctls = counted;
    return rc;
}

void BM_TtyFirstIssue(benchmark::State& state) {
    qvbench::Pty pty;
    const auto device = tty::makeDevice(pty.path());
    long first = 0;
    long second = 0;
    std::uint16_t rate = 9600;
    for (auto _ : state) {
        state.PauseTiming();
        OpenResult opened = device->open();
        if (opened.rc != kOk) {
            state.SkipWithError("the termios driver cannot open the pseudo-terminal");
            break;
        }
        rate = rate == 9600 ? 19200 : 9600; // each first issue changes the rate
        state.ResumeTiming();
        benchmark::DoNotOptimize(setRate(*opened.port, rate, first));
        state.PauseTiming();
        benchmark::DoNotOptimize(setRate(*opened.port, rate, second));
        (void)opened.port->close();
        state.ResumeTiming();
    }
    state.counters["ioctls_first"] = static_cast<double>(first);
    state.counters["ioctls_second"] = static_cast<double>(second);
    state.SetLabel("41h, first issue after the open");
}

BENCHMARK(BM_TtyFirstIssue)->Iterations(300);

} // namespace

BENCHMARK_MAIN();
