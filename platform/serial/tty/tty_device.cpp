// Opening a terminal device: its own use of it, raw mode, and the session that follows.
#include "serial/tty/tty.h"

#include "serial/cancel.h"
#include "serial/dispatch.h"
#include "serial/packets.h"
#include "serial/tty/device_identity.h"
#include "serial/tty/errno_rc.h"
#include "serial/tty/handlers.h"
#include "serial/tty/session.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>

namespace qpm::serial::tty {

namespace {

// VTIME tenths that a DCB read timeout of hundredths-less-one stands for, and back.
constexpr std::uint16_t readTimeoutOf(std::uint8_t vtime) {
    return static_cast<std::uint16_t>(vtime * 10 - 1);
}

// The device is the driver's own: no line discipline between it and the requests. Echo would
// send every received byte back; the modem lines must not hang the terminal up. The settings
// the DCB maps (flow control, replacement, rate, framing) stay as the device had them.
void makeRaw(TermState& t, const Kept& kept) {
    t.lflag &= ~(ICANON | ECHO | ECHOE | ECHOK | ECHONL | ISIG | IEXTEN);
    t.oflag &= ~OPOST;
    t.iflag &= ~(ISTRIP | INLCR | IGNCR | ICRNL | IXANY | IUCLC | IMAXBEL);
    t.cflag |= CREAD | CLOCAL;
    const std::uint8_t vmin = t.cc[VMIN];
    const std::uint8_t vtime = t.cc[VTIME];
    // Keep a read mode that maps onto the DCB as it is; anything else becomes wait-for-something.
    const bool mapped = vmin == 0 || (vmin == 255 && vtime > 0);
    if (!mapped) {
        encodeReadMode(t, timeout::kReadWaitForSomething, kept.readTimeout);
    }
}

class TtyDevice final : public Device {
  public:
    explicit TtyDevice(std::string path) : path_(std::move(path)) {}

    OpenResult open() override {
        // An open can block in the device's driver however it is asked; one the operator gave
        // up meanwhile is not kept.
        UniqueFd fd(::open(path_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
        if (waitCancelled()) {
            return {kDeviceFailure, nullptr};
        }
        if (!fd) {
            return {openFailureRc(errno), nullptr};
        }
        if (::isatty(fd.get()) == 0) {
            return {kNoDevice, nullptr};
        }
        // flock keeps out every other open, root's too, which TIOCEXCL lets through.
        if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) {
            return {openFailureRc(errno), nullptr};
        }
        (void)::ioctl(fd.get(), TIOCEXCL);

        Session session;
        session.fd = std::move(fd);
        session.kept = kept_;
        TermState term;
        if (const int err = readTermState(session.fd.get(), term); err != 0) {
            return {openFailureRc(err), nullptr};
        }
        if (term.cc[VTIME] > 0 && (term.cc[VMIN] == 0 || term.cc[VMIN] == 255)) {
            kept_->readTimeout = readTimeoutOf(term.cc[VTIME]);
        }
        TermState raw = term;
        makeRaw(raw, *kept_);
        if (raw != term) {
            if (const int err = writeTermState(session.fd.get(), raw); err != 0) {
                return {openFailureRc(err), nullptr};
            }
        }
        int lines = 0;
        session.lineHardware = ::ioctl(session.fd.get(), TIOCMGET, &lines) == 0;
        const DeviceNames names = identifyDevice(session.fd.get());
        session.limits =
            limitsOf({names.driver, names.bus, names.release, names.ttyDriver, names.serialCore});
        Counters counters;
        if (readCounters(session.fd.get(), counters) == 0) {
            session.countersKnown = true;
            session.errorBase = counters;
            session.eventBase = counters;
        }
        return {kOk, std::make_unique<TtyPort>(std::move(session))};
    }

  private:
    std::string path_;
    std::shared_ptr<Kept> kept_ = std::make_shared<Kept>();
};

} // namespace

TtyPort::TtyPort(Session session) : session_(std::move(session)) {}

TtyPort::~TtyPort() {
    TtyPort::close();
}

std::uint32_t TtyPort::ioctl(std::uint8_t function, std::span<const std::uint8_t> parm,
                             std::span<std::uint8_t> data) {
    if (!session_.fd) {
        return 6; // the session is closed
    }
    // Bytes of 44h still waiting leave at the first chance; a failing device shows in the
    // request's own answer.
    (void)sendPending(session_);
    return dispatch(function, parm, data, *this);
}

std::uint32_t TtyPort::close() {
    if (session_.fd) {
        (void)::ioctl(session_.fd.get(), TIOCNXCL);
        session_.fd.reset(); // a vanished device closes all the same
    }
    return kOk;
}

std::unique_ptr<Device> makeDevice(const std::string& path) {
    return std::make_unique<TtyDevice>(path);
}

} // namespace qpm::serial::tty
