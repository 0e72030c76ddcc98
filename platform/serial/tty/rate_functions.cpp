#include "serial/tty/handlers.h"

#include "serial/packets.h"
#include "serial/port.h"
#include "serial/tty/device_rates.h"

#include <algorithm>
#include <string>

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
Result applyRate(Session& session, std::uint32_t rate) {
    TermState before;
    if (const auto rc = loadTerm(session, before); rc != kOk) {
        return rc;
    }
    // encodeRate refuses what this build cannot put into termios.
    TermState want = before;
    const RateModel model = rateModel(session, before.rate);
    if (!makesRate(model, rate)) {
        if (model.maker == RateMaker::Fixed) {
            return {kInvalidParameter, "the terminal has no bit rate of its own (it stays at " +
                                           std::to_string(before.rate) + ")"};
        }
        return {kInvalidParameter, "the device does not make " + std::to_string(rate) +
                                       " bit/s within 2% (its divisor or rate table)"};
    }
    if (!encodeRate(want, rate)) {
        return {kInvalidParameter, "this build encodes the standard rates only (no termios2)"};
    }
    return applyTerm(session, before, want);
}

// The current rate, or 22 when it does not fit the packet.
Result currentRate(const Session& session, std::uint16_t& rate) {
    TermState state;
    if (const auto rc = loadTerm(session, state); rc != kOk) {
        return rc;
    }
    if (state.rate > kPacketMax) {
        return {kBadCommand, "the rate " + std::to_string(state.rate) + " does not fit the packet"};
    }
    rate = static_cast<std::uint16_t>(state.rate);
    return kOk;
}

} // namespace

Result TtyPort::handle(On<fn::kSetBitRate>, const BitRate& parm) {
    return applyRate(session_, parm.usBitRate);
}

Result TtyPort::handle(On<fn::kGetBitRate>, BitRate& out) {
    std::uint16_t rate = 0;
    if (const auto rc = currentRate(session_, rate); rc != kOk) {
        return rc;
    }
    out = BitRate{rate};
    return kOk;
}

Result TtyPort::handle(On<fn::kExtSetBitRate>, const ExtBitRate& parm) {
    // Linux sets whole bits per second only.
    if (parm.FractCurrentBitRate != 0 || parm.bAlignCurrent != 0) {
        return {kInvalidParameter, "Linux sets whole bits per second only"};
    }
    return applyRate(session_, parm.CurrentBitRate);
}

Result TtyPort::handle(On<fn::kExtGetBitRate>, QryExBitRate& out) {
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
