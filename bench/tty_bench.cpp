// The termios driver on a pseudo-terminal: each request beside the raw system calls it makes
// (as strace shows them), and the settings an operator makes beside the same settings made
// through Debian's python3-serial on the same pseudo-terminal.
#include "pty.h"
#include "python_loop.h"
#include "serial/packets.h"
#include "serial/tty/tty.h"

#include <asm/termbits.h>
#include <benchmark/benchmark.h>
#include <sys/ioctl.h>

#include <array>
#include <cstdint>
#include <fcntl.h>
#include <span>
#include <unistd.h>

namespace {

using namespace qpm::serial;

struct Session {
    std::unique_ptr<Device> device;
    std::unique_ptr<Port> port;
};

Session openDriver(benchmark::State& state, const qvbench::Pty& pty) {
    Session s;
    s.device = tty::makeDevice(pty.path());
    OpenResult opened = s.device->open();
    if (opened.rc != kOk) {
        state.SkipWithError("the termios driver cannot open the pseudo-terminal");
    }
    s.port = std::move(opened.port);
    return s;
}

// One operator setting as a category-1 request; `round` picks one of two values in turn, so
// every request changes the terminal.
std::uint32_t request(Port& port, int operation, std::uint64_t round) {
    std::array<std::uint8_t, 4> parm{};
    std::array<std::uint8_t, 4> data{};
    const bool odd = round % 2 != 0;
    switch (operation) {
    case 0: // bit rate, 41h
        encode(BitRate{static_cast<std::uint16_t>(odd ? 9600 : 19200)}, parm);
        return port.ioctl(fn::kSetBitRate, std::span(parm).first(2), {});
    case 1: // line settings, 42h (a pseudo-terminal takes only the stop bits)
        encode(LineSettings{8, parity::kNone, odd ? stop_bits::kOne : stop_bits::kTwo}, parm);
        return port.ioctl(fn::kSetLineCtrl, parm, {});
    case 2: // DTR, 46h
    case 3: // RTS, 46h
    {
        const std::uint8_t bit = operation == 2 ? modem_out::kDtr : modem_out::kRts;
        encode(odd ? ModemStatus{bit, 0xFF} : ModemStatus{0, static_cast<std::uint8_t>(~bit)},
               parm);
        return port.ioctl(fn::kSetModemCtrl, std::span(parm).first(2), std::span(data).first(2));
    }
    case 4: // reading CTS, 67h
        return port.ioctl(fn::kGetModemInput, {}, std::span(data).first(1));
    case 5: // querying the bit rate, 61h
        return port.ioctl(fn::kGetBitRate, {}, std::span(data).first(2));
    default:
        return kBadCommand;
    }
}

// ---- The driver beside its system calls ----------------------------------------------------

constexpr int kDriverRequests[] = {0, 1, 5}; // 41h, 42h, 61h

void BM_TtyDriver(benchmark::State& state) {
    qvbench::Pty pty;
    Session s = openDriver(state, pty);
    if (!s.port) {
        return;
    }
    const int operation = kDriverRequests[state.range(0)];
    std::uint64_t round = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(request(*s.port, operation, round++));
    }
    (void)s.port->close();
}

// What the driver does for 41h, 42h and 61h on a pseudo-terminal, one system call for each of
// its own: 41h reads the settings, writes the new rate and reads it back (the UART's clock, which
// a pseudo-terminal does not have, was asked for once at the open); 42h reads the settings,
// writes and reads back; 61h reads.
void BM_RawSyscalls(benchmark::State& state) {
    qvbench::Pty pty;
    const int fd = ::open(pty.path().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        state.SkipWithError("cannot open the pseudo-terminal");
        return;
    }
    // The terminal as the driver works on it: raw (the line discipline's work on a settings
    // change depends on its modes), read mode wait-for-something with a second's timeout.
    termios2 raw{};
    ::ioctl(fd, TCGETS2, &raw);
    raw.c_lflag &= ~(ICANON | ECHO | ECHOE | ECHOK | ECHONL | ISIG | IEXTEN);
    raw.c_oflag &= ~OPOST;
    raw.c_iflag &= ~(ISTRIP | INLCR | IGNCR | ICRNL | IXANY | IUCLC | IMAXBEL);
    raw.c_cflag |= CREAD | CLOCAL;
    raw.c_cc[VMIN] = 0;
    raw.c_cc[VTIME] = 10;
    ::ioctl(fd, TCSETS2, &raw);
    const int operation = kDriverRequests[state.range(0)];
    std::uint64_t round = 0;
    for (auto _ : state) {
        const bool odd = round++ % 2 != 0;
        termios2 t{};
        ::ioctl(fd, TCGETS2, &t);
        switch (operation) {
        case 0: {
            termios2 want = t;
            want.c_cflag = (want.c_cflag & ~CBAUD) | (odd ? B9600 : B19200);
            want.c_ispeed = want.c_ospeed = odd ? 9600 : 19200;
            ::ioctl(fd, TCSETS2, &want);
            ::ioctl(fd, TCGETS2, &t);
            break;
        }
        case 1: {
            termios2 want = t;
            want.c_cflag = odd ? (want.c_cflag & ~CSTOPB) : (want.c_cflag | CSTOPB);
            ::ioctl(fd, TCSETS2, &want);
            ::ioctl(fd, TCGETS2, &t);
            break;
        }
        default:
            break;
        }
        benchmark::DoNotOptimize(t);
    }
    ::close(fd);
}

BENCHMARK(BM_TtyDriver)->DenseRange(0, 2);
BENCHMARK(BM_RawSyscalls)->DenseRange(0, 2);

// ---- Quorvel beside pyserial ---------------------------------------------------------------

void BM_QuorvelPty(benchmark::State& state) {
    qvbench::Pty pty;
    Session s = openDriver(state, pty);
    if (!s.port) {
        return;
    }
    const auto operation = static_cast<int>(state.range(0));
    std::uint64_t round = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(request(*s.port, operation, round++));
    }
    (void)s.port->close();
    state.SetLabel(qvbench::kOperations[operation]);
}

// One child runs the whole loop; its time per operation is this benchmark's one iteration.
void BM_PySerialPty(benchmark::State& state) {
    qvbench::Pty pty;
    const char* operation = qvbench::kOperations[state.range(0)];
    for (auto _ : state) {
        const qvbench::PyResult r = qvbench::timePySerial(pty.path(), operation, 5000);
        if (!r.secondsPerOp) {
            state.SkipWithError(r.error.c_str());
            return;
        }
        state.SetIterationTime(*r.secondsPerOp);
    }
    state.SetLabel(operation);
}

BENCHMARK(BM_QuorvelPty)->DenseRange(0, 4);
BENCHMARK(BM_PySerialPty)->DenseRange(0, 4)->Iterations(1)->UseManualTime();

} // namespace

BENCHMARK_MAIN();
