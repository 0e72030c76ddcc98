// Terminal settings through termios2, which carries any bit rate (BOTHER).
#if QV_TTY_TERMIOS2

#include "serial/tty/term_state.h"

#include <asm/termbits.h>
#include <sys/ioctl.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <tuple>

namespace qpm::serial::tty {

int readTermState(int fd, TermState& state) {
    termios2 t; // the kernel writes all of it
    if (::ioctl(fd, TCGETS2, &t) != 0) {
        return errno;
    }
    state.iflag = t.c_iflag;
    state.oflag = t.c_oflag;
    state.cflag = t.c_cflag;
    state.lflag = t.c_lflag;
    static_assert(NCCS <= std::tuple_size_v<decltype(state.cc)>);
    std::memcpy(state.cc.data(), t.c_cc, NCCS);
    std::memset(state.cc.data() + NCCS, 0, state.cc.size() - NCCS);
    state.rate = (t.c_cflag & CBAUD) == BOTHER ? t.c_ospeed : rateOfStandardCode(t.c_cflag & CBAUD);
    state.line = t.c_line;
    return 0;
}

// Builds the structure from zero without reading the terminal, so the state must be complete: a
// line left at 0 would select discipline 0.
int writeTermState(int fd, const TermState& state) {
    termios2 t{};
    t.c_line = state.line;
    t.c_iflag = state.iflag;
    t.c_oflag = state.oflag;
    t.c_cflag = state.cflag;
    t.c_lflag = state.lflag;
    std::copy_n(state.cc.begin(), std::min<std::size_t>(NCCS, state.cc.size()), t.c_cc);
    t.c_ospeed = state.rate;
    t.c_ispeed = state.rate;
    if (::ioctl(fd, TCSETS2, &t) != 0) {
        return errno;
    }
    return 0;
}

bool encodeRate(TermState& state, std::uint32_t rate) {
    // Without this test 0, which has no standard code, would be encoded as BOTHER with a speed of
    // 0.
    if (rate == 0) {
        return false;
    }
    // A standard rate keeps its own code, so that tools reading the old interface see it.
    const std::uint32_t code = standardRateCode(rate);
    // 9600 becomes B9600, while 31250 becomes BOTHER and relies on state.rate to carry the number.
    // Clearing CIBAUD makes the input rate follow the output rate.
    state.cflag = (state.cflag & ~(CBAUD | CIBAUD)) | (code != 0 ? code : BOTHER);
    state.rate = rate;
    return true;
}

std::uint32_t lowestEncodableRate() {
    return 1;
}
std::uint32_t highestEncodableRate() {
    return 0xFFFFFFFFu;
}

} // namespace qpm::serial::tty

#endif
