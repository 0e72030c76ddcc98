// Terminal settings through POSIX termios: only the standard rates, where termios2 is missing.
#if !QV_TTY_TERMIOS2

#include "serial/tty/term_state.h"

#include <termios.h>

#include <algorithm>
#include <cerrno>

namespace qpm::serial::tty {

int readTermState(int fd, TermState& state) {
    termios t{};
    if (::tcgetattr(fd, &t) != 0) {
        return errno;
    }
    state.iflag = t.c_iflag;
    state.oflag = t.c_oflag;
    state.cflag = t.c_cflag;
    state.lflag = t.c_lflag;
    // Clears what an earlier reading left in the slots past NCCS, since comparing two states
    // compares the whole array.
    state.cc.fill(0);
    std::copy_n(t.c_cc, std::min<std::size_t>(NCCS, state.cc.size()), state.cc.begin());
    // B0 and a code missing from the table both give rate 0.
    state.rate = rateOfStandardCode(::cfgetospeed(&t));
    return 0;
}

// Starts from the terminal's current settings, so that what TermState does not supply here, such
// as the line discipline, stays as it is. The rate is taken from the code in cflag; state.rate is
// not read.
int writeTermState(int fd, const TermState& state) {
    termios t{};
    if (::tcgetattr(fd, &t) != 0) {
        return errno;
    }
    t.c_iflag = state.iflag;
    t.c_oflag = state.oflag;
    t.c_cflag = state.cflag;
    t.c_lflag = state.lflag;
    std::copy_n(state.cc.begin(), std::min<std::size_t>(NCCS, state.cc.size()), t.c_cc);
    if (::tcsetattr(fd, TCSANOW, &t) != 0) {
        return errno;
    }
    return 0;
}

bool encodeRate(TermState& state, std::uint32_t rate) {
    const std::uint32_t code = standardRateCode(rate);
    // Rate 0 is refused here too, and a refused rate leaves the state untouched.
    if (code == 0) {
        return false;
    }
    // The old code has to be cleared first, or its bits would mix with the new one.
    state.cflag = (state.cflag & ~(CBAUD | CIBAUD)) | code;
    state.rate = rate;
    return true;
}

// The two limits are the first and last entries of kRates.
std::uint32_t lowestEncodableRate() {
    return 50;
}
std::uint32_t highestEncodableRate() {
    return 4000000;
}

} // namespace qpm::serial::tty

#endif
