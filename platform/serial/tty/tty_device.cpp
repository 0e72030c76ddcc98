// Opening a terminal device: its own use of it, raw mode, and the session that follows.
#include "serial/tty/tty.h"

#include "serial/cancel.h"
#include "serial/dispatch.h"
#include "serial/packets.h"
#include "serial/tty/device_identity.h"
#include "serial/tty/errno_rc.h"
#include "serial/tty/handlers.h"
#include "serial/tty/put_back.h"
#include "serial/tty/raw_mode.h"
#include "serial/tty/session.h"
#include "serial/tty/uucp_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

namespace qpm::serial::tty {

namespace {

// VTIME tenths that a DCB read timeout of hundredths-less-one stands for, and back.
constexpr std::uint16_t readTimeoutOf(std::uint8_t vtime) {
    return static_cast<std::uint16_t>(vtime * 10 - 1);
}

class TtyDevice final : public Device {
  public:
    TtyDevice(std::string path, std::vector<std::string> lockDirs)
        : path_(std::move(path)), lockDirs_(std::move(lockDirs)) {}

    OpenResult open() override {
        // Before the device is touched: opening a terminal raises its DTR and RTS.
        UucpLock lock;
        if (std::string held = lock.take(path_, lockDirs_); !held.empty()) {
            return {kDeviceInUse, nullptr, std::move(held)};
        }
        // An open can block in the device's driver however it is asked; one the operator gave
        // up meanwhile is not kept.
        UniqueFd fd(::open(path_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
        if (waitCancelled()) {
            return {kDeviceFailure, nullptr};
        }
        if (!fd) {
            const Result failed = openFailure(errno, path_);
            return {failed.code(), nullptr, failed.reason()};
        }
        if (::isatty(fd.get()) == 0) {
            return {kNoDevice, nullptr, path_ + " is not a terminal"};
        }
        // flock keeps out every other open, root's too, which TIOCEXCL lets through.
        if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) {
            const int err = errno;
            if (err == EWOULDBLOCK) {
                return {kDeviceInUse, nullptr, "held by another open of the device (flock)"};
            }
            const Result failed = openFailure(err, path_);
            return {failed.code(), nullptr, failed.reason()};
        }
        (void)::ioctl(fd.get(), TIOCEXCL);

        Session session;
        session.fd = std::move(fd);
        session.kept = kept_;
        TermState found;
        if (const int err = readTermState(session.fd.get(), found); err != 0) {
            (void)::ioctl(session.fd.get(), TIOCNXCL);
            return {openFailureRc(err), nullptr, "reading its settings: " + errnoText(err)};
        }
        if (found.cc[VTIME] > 0 && (found.cc[VMIN] == 0 || found.cc[VMIN] == 255)) {
            kept_->readTimeout = readTimeoutOf(found.cc[VTIME]);
        }
        // Registered before the raw mode is written, so that a signal in between puts it back.
        session.putBack = std::make_unique<PutBack>(session.fd.get(), found, lock.file());
        if (const TermState raw = rawFrom(found, kept_->readTimeout); raw != found) {
            if (const int err = writeTermState(session.fd.get(), raw); err != 0) {
                session.putBack.reset();
                (void)::ioctl(session.fd.get(), TIOCNXCL);
                return {openFailureRc(err), nullptr, "taking it raw: " + errnoText(err)};
            }
        }
        learnDevice(session);
        session.lock = std::move(lock);
        return {kOk, std::make_unique<TtyPort>(std::move(session))};
    }

  private:
    // What the device is does not change while it is open: asked once, here.
    static void learnDevice(Session& session) {
        const int fd = session.fd.get();
        int lines = 0;
        session.lineHardware = ::ioctl(fd, TIOCMGET, &lines) == 0;
        const DeviceNames names = identifyDevice(fd);
        session.limits =
            limitsOf({names.driver, names.bus, names.release, names.ttyDriver, names.serialCore});
        if (session.limits.rates == RateMaker::Uart && readBaudBase(fd, session.baudBase) != 0) {
            session.baudBase = 0;
        }
        bool empty = false;
        session.hasLsr = readTransmitterEmpty(fd, empty) == 0;
        bool rtsOnSend = false;
        session.hasRs485 = readRtsOnSend(fd, rtsOnSend) == 0;
        Counters counters;
        if (readCounters(fd, counters) == 0) {
            session.countersKnown = true;
            session.errorBase = counters;
            session.eventBase = counters;
        }
    }

    std::string path_;
    std::vector<std::string> lockDirs_;
    std::shared_ptr<Kept> kept_ = std::make_shared<Kept>();
};

} // namespace

TtyPort::TtyPort(Session session) : session_(std::move(session)) {}

TtyPort::~TtyPort() {
    (void)TtyPort::close();
}

Result TtyPort::ioctl(std::uint8_t function, std::span<const std::uint8_t> parm,
                      std::span<std::uint8_t> data) {
    if (!session_.fd) {
        return {kInvalidHandle, "the session is closed"};
    }
    // Bytes of 44h still waiting leave at the first chance; a failing device shows in the
    // request's own answer.
    (void)sendPending(session_);
    return dispatch(function, parm, data, *this);
}

Result TtyPort::close() {
    if (session_.fd) {
        // What the raw access changed goes back; a vanished device closes all the same.
        (void)session_.putBack->putBackNow();
        session_.putBack.reset();
        (void)::ioctl(session_.fd.get(), TIOCNXCL);
        session_.fd.reset();
        session_.lock.release();
    }
    return kOk;
}

std::unique_ptr<Device> makeDevice(const std::string& path) {
    return makeDevice(path, defaultLockDirs());
}

std::unique_ptr<Device> makeDevice(const std::string& path, std::vector<std::string> lockDirs) {
    return std::make_unique<TtyDevice>(path, std::move(lockDirs));
}

} // namespace qpm::serial::tty
