#include "serial/tty/handlers.h"

#include "serial/packets.h"
#include "serial/port.h"
#include "serial/tty/uart_divisor.h"

#include <algorithm>

namespace qpm::serial::tty {

namespace {

constexpr std::uint32_t kPacketMax = 0xFFFF; // the packets carry 16-bit rates

struct RateRange {
    std::uint32_t lowest;
    std::uint32_t highest;
    std::uint32_t baudBase; // 0: the port does not say what its divisor divides
};

// What the port can be set to: a UART reports the clock behind its 16-bit divisor; any other
// terminal takes whatever this build can encode.
RateRange rateRange(const Session& session) {
    std::uint32_t baudBase = 0;
    if (readBaudBase(session.fd.get(), baudBase) == 0 && baudBase > 0) {
        return {std::max<std::uint32_t>(1, (baudBase + 0xFFFE) / 0xFFFF), baudBase, baudBase};
    }
    return {lowestEncodableRate(), highestEncodableRate(), 0};
}

// The highest rate a 16-bit packet can carry that the port makes: for a UART one its divisor
// gives exactly, and a standard one when only standard rates exist.
std::uint32_t highestCarried(const RateRange& range) {
    std::uint32_t best = std::min(range.highest, kPacketMax);
    if (range.baudBase != 0) {
        best = fastestDivisorRate(range.baudBase, kPacketMax);
    }
    if (standardRateCode(best) == 0 && lowestEncodableRate() > 1) {
        while (best > 0 && standardRateCode(best) == 0) {
            --best;
        }
    }
    return best;
}

std::uint32_t applyRate(Session& session, std::uint32_t rate) {
    TermState before;
    if (const auto rc = loadTerm(session, before); rc != kOk) {
        return rc;
    }
    const RateRange range = rateRange(session);
    TermState want = before;
    if (rate < range.lowest || rate > range.highest || !encodeRate(want, rate)) {
        return kInvalidParameter;
    }
    // The kernel would keep the rate asked for while the UART ran another one.
    if (range.baudBase != 0 && !divisorMakesRate(range.baudBase, rate)) {
        return kInvalidParameter;
    }
    return applyTerm(session, before, want);
}

// The current rate, or 22 when it does not fit the packet.
std::uint32_t currentRate(const Session& session, std::uint16_t& rate) {
    TermState state;
    if (const auto rc = loadTerm(session, state); rc != kOk) {
        return rc;
    }
    if (state.rate > kPacketMax) {
        return kBadCommand;
    }
    rate = static_cast<std::uint16_t>(state.rate);
    return kOk;
}

} // namespace

std::uint32_t handle(On<fn::kSetBitRate>, Session& session, const BitRate& parm) {
    return applyRate(session, parm.usBitRate);
}

std::uint32_t handle(On<fn::kGetBitRate>, Session& session, BitRate& out) {
    std::uint16_t rate = 0;
    if (const auto rc = currentRate(session, rate); rc != kOk) {
        return rc;
    }
    out = BitRate{rate};
    return kOk;
}

std::uint32_t handle(On<fn::kExtSetBitRate>, Session& session, const ExtBitRate& parm) {
    // Linux sets whole bits per second only.
    if (parm.FractCurrentBitRate != 0 || parm.bAlignCurrent != 0) {
        return kInvalidParameter;
    }
    return applyRate(session, parm.CurrentBitRate);
}

std::uint32_t handle(On<fn::kExtGetBitRate>, Session& session, QryExBitRate& out) {
    std::uint16_t rate = 0;
    if (const auto rc = currentRate(session, rate); rc != kOk) {
        return rc;
    }
    const RateRange range = rateRange(session);
    out.CurrentBitRate = rate;
    out.MinimumBitRate = static_cast<std::uint16_t>(std::min(range.lowest, kPacketMax));
    out.MaxBitRate = static_cast<std::uint16_t>(highestCarried(range));
    return kOk;
}

} // namespace qpm::serial::tty
