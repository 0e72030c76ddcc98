#include "serial/tty/handlers.h"

#include "serial/packets.h"
#include "serial/port.h"
#include "serial/tty/device_rates.h"

#include <algorithm>

namespace qpm::serial::tty {

namespace {

constexpr std::uint32_t kPacketMax = 0xFFFF; // the packets carry 16-bit rates

// Whether this build can put RATE into termios: termios2 carries any rate, the old interface
// only the standard ones.
bool encodable(std::uint32_t rate) {
    TermState probe;
    return rate >= lowestEncodableRate() && rate <= highestEncodableRate() &&
           encodeRate(probe, rate);
}

// The rates a 16-bit packet carries that the device makes and this build can encode; CURRENT is
// the rate the terminal has.
RateBounds carriedBounds(const Session& session, std::uint32_t current) {
    const RateModel model = rateModel(session, current);
    RateBounds bounds =
        madeBounds(model, lowestEncodableRate(), std::min(highestEncodableRate(), kPacketMax));
    // Without termios2 only standard rates exist: narrow to the nearest of them inside.
    while (bounds.lowest != 0 && bounds.lowest <= bounds.highest && !encodable(bounds.lowest)) {
        ++bounds.lowest;
    }
    while (bounds.highest > bounds.lowest && !encodable(bounds.highest)) {
        --bounds.highest;
    }
    return bounds;
}

// The device's own arithmetic decides, before the kernel is asked: the 8250 driver keeps any
// rate and runs the nearest its divisor gives, a USB serial driver writes back whatever it was
// asked. A rate refused here is never programmed, not even for a moment.
std::uint32_t applyRate(Session& session, std::uint32_t rate) {
    TermState before;
    if (const auto rc = loadTerm(session, before); rc != kOk) {
        return rc;
    }
    // encodeRate refuses what this build cannot put into termios.
    TermState want = before;
    if (!makesRate(rateModel(session, before.rate), rate) || !encodeRate(want, rate)) {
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

std::uint32_t TtyPort::handle(On<fn::kSetBitRate>, const BitRate& parm) {
    return applyRate(session_, parm.usBitRate);
}

std::uint32_t TtyPort::handle(On<fn::kGetBitRate>, BitRate& out) {
    std::uint16_t rate = 0;
    if (const auto rc = currentRate(session_, rate); rc != kOk) {
        return rc;
    }
    out = BitRate{rate};
    return kOk;
}

std::uint32_t TtyPort::handle(On<fn::kExtSetBitRate>, const ExtBitRate& parm) {
    // Linux sets whole bits per second only.
    if (parm.FractCurrentBitRate != 0 || parm.bAlignCurrent != 0) {
        return kInvalidParameter;
    }
    return applyRate(session_, parm.CurrentBitRate);
}

std::uint32_t TtyPort::handle(On<fn::kExtGetBitRate>, QryExBitRate& out) {
    std::uint16_t rate = 0;
    if (const auto rc = currentRate(session_, rate); rc != kOk) {
        return rc;
    }
    const RateBounds bounds = carriedBounds(session_, rate);
    out.CurrentBitRate = rate;
    out.MinimumBitRate = static_cast<std::uint16_t>(bounds.lowest);
    out.MaxBitRate = static_cast<std::uint16_t>(bounds.highest);
    return kOk;
}

} // namespace qpm::serial::tty
