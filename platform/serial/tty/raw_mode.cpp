#include "serial/tty/raw_mode.h"

#include "serial/packet_bits.h"
#include "serial/tty/session.h"

#include <termios.h>

namespace qpm::serial::tty {

namespace {

// What the raw access changes: these and nothing else go back at the end.
constexpr std::uint32_t kLocalRaw = ICANON | ECHO | ECHOE | ECHOK | ECHONL | ISIG | IEXTEN;
constexpr std::uint32_t kOutputRaw = OPOST;
constexpr std::uint32_t kInputRaw = ISTRIP | INLCR | IGNCR | ICRNL | IXANY | IUCLC | IMAXBEL;
constexpr std::uint32_t kControlRaw = CREAD | CLOCAL;

std::uint32_t mixed(std::uint32_t now, std::uint32_t found, std::uint32_t bits) {
    return (now & ~bits) | (found & bits);
}

} // namespace

TermState rawFrom(const TermState& found, std::uint16_t readTimeout) {
    // Echo would send every received byte back; the modem lines must not hang the terminal up.
    TermState t = found;
    t.lflag &= ~kLocalRaw;
    t.oflag &= ~kOutputRaw;
    t.iflag &= ~kInputRaw;
    t.cflag |= kControlRaw;
    const std::uint8_t vmin = t.cc[VMIN];
    const std::uint8_t vtime = t.cc[VTIME];
    const bool mapped = vmin == 0 || (vmin == 255 && vtime > 0);
    if (!mapped) {
        encodeReadMode(t, timeout::kReadWaitForSomething, readTimeout);
    }
    return t;
}

TermState restoredFrom(const TermState& found, const TermState& now, bool readModeSet) noexcept {
    TermState t = now;
    t.lflag = mixed(now.lflag, found.lflag, kLocalRaw);
    t.oflag = mixed(now.oflag, found.oflag, kOutputRaw);
    t.iflag = mixed(now.iflag, found.iflag, kInputRaw);
    t.cflag = mixed(now.cflag, found.cflag, kControlRaw);
    if (!readModeSet) {
        t.cc[VMIN] = found.cc[VMIN];
        t.cc[VTIME] = found.cc[VTIME];
    }
    return t;
}

} // namespace qpm::serial::tty
