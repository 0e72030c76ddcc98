/*
 * Keeps the state that each of four simulated ports should have and judges every request's return
 * code and reply against it. request() settles the expected code first: an injected failure wins,
 * then an unknown function, then a short packet, and only then predict(), which changes the state
 * when it answers kOk. After a matching zero code, answer() builds the expected reply from the
 * state as it stands then. opened() and closed() keep the session count that decides when the
 * control modes act on the signals. Modem input is worked out from the state at the other end of
 * the cable, so requests must be fed in the order they reached the ports.
 */
#include "soak/port_model.h"

#include "serial/hex.h"
#include "serial/packets.h"

#include <algorithm>

namespace soak {

namespace {

using namespace qpm::serial;

// Both limits are accepted values, and kExtGetBitRate reports them back as the port's range.
constexpr std::uint16_t kMinRate = 10;
constexpr std::uint16_t kMaxRate = 57600;

// Five data bits exclude stop value 2, and more than five exclude stop value 1: (8, 0, 0) and (5,
// 0, 1) pass, while (8, 0, 1) and (5, 0, 2) are refused.
bool lineAccepted(std::uint8_t data, std::uint8_t parityBits, std::uint8_t stop) {
    if (data < 5 || data > 8 || parityBits > 4 || stop > 2) {
        return false;
    }
    return !(data == 5 && stop == 2) && !(data > 5 && stop == 1);
}

// Low byte first: 0x80 0x25 gives 0x2580, which is 9600. There is no bounds check, so the caller
// must have at least at + 2 bytes.
std::uint16_t word(std::span<const std::uint8_t> bytes, std::size_t at) {
    return static_cast<std::uint16_t>(bytes[at] | (bytes[at + 1] << 8));
}

} // namespace

PortModel::PortModel(const std::array<std::optional<sim::Options>, 4>& ports) : options_(ports) {}

// A loop plug returns the port's own state, so its outputs come back as its inputs. A cable counts
// only if both ports name each other; otherwise the result is null, which answer() treats as all
// signals low.
const PortState* PortModel::farEnd(int n) const {
    const auto& o = options_[static_cast<std::size_t>(n - 1)];
    if (!o) {
        return nullptr;
    }
    if (o->wiring == sim::Options::Wiring::kLoop) {
        return &state(n);
    }
    // The peer number is checked before it becomes an array index on the next step.
    if (o->wiring != sim::Options::Wiring::kPeer || o->peer < 1 || o->peer > 4) {
        return nullptr;
    }
    const auto& other = options_[static_cast<std::size_t>(o->peer - 1)];
    const bool mutual = other && other->wiring == sim::Options::Wiring::kPeer && other->peer == n;
    return mutual ? &state(o->peer) : nullptr;
}

// The first matching rule wins. COMn must have a device, because its options are dereferenced
// without a test.
std::optional<std::uint32_t> PortModel::injected(int n, std::uint8_t function) const {
    for (const auto& rule : options_[static_cast<std::size_t>(n - 1)]->fails) {
        if (rule.function == function) {
            return rule.rc;
        }
    }
    return std::nullopt;
}

// Enabled and input handshaking raise the signal; disabled and toggling leave it low.
void PortModel::applyControlModes(PortState& p) {
    const std::uint8_t dtrMode = p.dcb[4] & hndshake::kDtrModeMask;
    const std::uint8_t rtsMode = p.dcb[5] & flow::kRtsModeMask;
    p.dtr = dtrMode == hndshake::kDtrOn || dtrMode == hndshake::kDtrInputHandshake;
    p.rts = rtsMode == flow::kRtsOn || rtsMode == flow::kRtsInputHandshake;
}

void PortModel::opened(int n) {
    // Only the first session applies the modes; a further open leaves DTR and RTS as earlier
    // requests set them.
    if (port(n).sessions++ == 0) {
        applyControlModes(port(n));
    }
}

void PortModel::closed(int n) {
    PortState& p = port(n);
    // The test before the decrement keeps the count from going below zero. Only the signals drop
    // on the last close; rate, line settings and control block stay for the next open.
    if (p.sessions > 0 && --p.sessions == 0) {
        p.dtr = p.rts = false;
    }
}

// The return code the port must give, moving the model on when it is 0.
std::uint32_t PortModel::predict(int n, std::uint8_t function, std::span<const std::uint8_t> parm) {
    // The packet is indexed without length checks here; request() has already compared it with the
    // layout's minimum.
    PortState& p = port(n);
    switch (function) {
    case fn::kSetBitRate: {
        const std::uint16_t rate = word(parm, 0);
        if (rate < kMinRate || rate > kMaxRate) {
            return kInvalidParameter;
        }
        p.rate = rate;
        // A plain rate replaces the whole value, so a fraction left by an earlier extended request
        // must not survive.
        p.fraction = 0;
        return kOk;
    }
    case fn::kExtSetBitRate: {
        const std::uint16_t rate = word(parm, 0);
        // The fraction counts at the top end: 57599 with fraction 1 is accepted, 57600 with
        // fraction 1 is not.
        const bool aboveMax = rate > kMaxRate || (rate == kMaxRate && parm[2] != 0);
        if (parm[3] != 0 || rate < kMinRate || aboveMax) {
            return kInvalidParameter;
        }
        p.rate = rate;
        p.fraction = parm[2];
        return kOk;
    }
    case fn::kSetLineCtrl:
        if (!lineAccepted(parm[0], parm[1], parm[2])) {
            return kInvalidParameter;
        }
        std::copy_n(parm.begin(), 3, p.line.begin());
        return kOk;
    case fn::kSetBreakOn:
        p.breakOn = true;
        return kOk;
    case fn::kSetBreakOff:
        p.breakOn = false;
        return kOk;
    case fn::kSetModemCtrl: {
        const auto raise = static_cast<std::uint8_t>(parm[0] & modem_out::kSignals);
        const auto keep = static_cast<std::uint8_t>(parm[1] & modem_out::kSignals);
        // A signal may be raised only if the keep mask has its bit too.
        if ((raise & ~keep) != 0) {
            return kInvalidParameter;
        }
        // A raised bit sets the signal, a bit only in the keep mask leaves it as it was, and a bit
        // in neither lowers it. With raise 0 and keep kRts, DTR drops and RTS is unchanged.
        p.dtr = (raise & modem_out::kDtr) != 0 || (p.dtr && (keep & modem_out::kDtr) != 0);
        p.rts = (raise & modem_out::kRts) != 0 || (p.rts && (keep & modem_out::kRts) != 0);
        return kOk;
    }
    case fn::kSetDcbInfo: {
        if ((parm[4] & hndshake::kDtrModeMask) == hndshake::kDtrModeMask ||
            (parm[6] & timeout::kReadModeMask) == 0) {
            return kInvalidParameter;
        }
        // This must be compared before the copy below overwrites the old modes.
        const bool modesChanged =
            (p.dcb[4] & hndshake::kDtrModeMask) != (parm[4] & hndshake::kDtrModeMask) ||
            (p.dcb[5] & flow::kRtsModeMask) != (parm[5] & flow::kRtsModeMask);
        std::copy_n(parm.begin(), DcbInfo::kSize, p.dcb.begin());
        // The last byte is taken only from a packet long enough to carry it; after a shorter one
        // the previous value is still reported.
        if (parm.size() >= DcbInfo::kStorageSize) {
            p.dcb[DcbInfo::kSize] = parm[DcbInfo::kSize];
        }
        // Sending the same modes again must not undo signals set through kSetModemCtrl. On a
        // closed port the new modes wait for opened().
        if (p.sessions > 0 && modesChanged) {
            applyControlModes(p);
        }
        return kOk;
    }
    case fn::kSetEnhancedMode: {
        const bool on = (parm[0] & enhanced::kEnabled) != 0;
        const int rx = (parm[0] & enhanced::kDmaRxMask) >> enhanced::kDmaRxShift;
        const int tx = (parm[0] & enhanced::kDmaTxMask) >> enhanced::kDmaTxShift;
        // Value 3 is refused in either DMA field, and so is a nonzero DMA field while the mode is
        // off.
        if (rx == 3 || tx == 3 || (!on && (rx != 0 || tx != 0))) {
            return kInvalidParameter;
        }
        std::copy_n(parm.begin(), EnhancedModeParams::kSize, p.enhanced.begin());
        // Only the settable bits are stored; answer() adds the reported ones on each query.
        p.enhanced[0] &= enhanced::kEnabled | enhanced::kDmaRxMask | enhanced::kDmaTxMask;
        return kOk;
    }
    default:
        return kOk; // the queries, and the data path, which this model leaves alone
    }
}

// The answer of a query that depends only on what the model keeps; nothing for the others.
std::optional<std::vector<std::uint8_t>> PortModel::answer(int n, std::uint8_t function) const {
    const PortState& p = state(n);
    const auto le = [](std::uint16_t v) {
        return std::array<std::uint8_t, 2>{static_cast<std::uint8_t>(v & 0xFF),
                                           static_cast<std::uint8_t>(v >> 8)};
    };
    switch (function) {
    case fn::kGetBitRate: {
        const auto r = le(p.rate);
        return std::vector<std::uint8_t>{r[0], r[1]};
    }
    case fn::kExtGetBitRate: {
        const auto r = le(p.rate);
        const auto lo = le(kMinRate);
        const auto hi = le(kMaxRate);
        // Three groups of four bytes hold the current, lowest and highest rate, low byte first.
        // The highest, 57600, is 0xE100 and goes out as 00 E1 00 00.
        return std::vector<std::uint8_t>{r[0], r[1], p.fraction, 0,     lo[0], lo[1],
                                         0,    0,    hi[0],      hi[1], 0,     0};
    }
    case fn::kGetLineCtrl:
        return std::vector<std::uint8_t>{p.line[0], p.line[1], p.line[2],
                                         static_cast<std::uint8_t>(p.breakOn ? 1 : 0)};
    case fn::kGetModemOutput:
        return std::vector<std::uint8_t>{static_cast<std::uint8_t>((p.dtr ? modem_out::kDtr : 0) |
                                                                   (p.rts ? modem_out::kRts : 0))};
    case fn::kGetModemInput: {
        // The far signals are read at query time, so a change on the peer shows at once: its RTS
        // appears as CTS, its DTR as both DSR and DCD.
        const PortState* far = farEnd(n);
        std::uint8_t in = 0;
        if (far != nullptr && far->rts) {
            in |= modem_in::kCts;
        }
        if (far != nullptr && far->dtr) {
            in |= modem_in::kDsr | modem_in::kDcd;
        }
        return std::vector<std::uint8_t>{in};
    }
    case fn::kGetOutQueue:
        // A fixed reply, the words 0 and 1024, whatever the port's state.
        return std::vector<std::uint8_t>{0, 0, 0x00, 0x04};
    case fn::kGetDcbInfo:
        return std::vector<std::uint8_t>(p.dcb.begin(), p.dcb.end());
    case fn::kGetEnhancedMode: {
        std::vector<std::uint8_t> e(p.enhanced.begin(), p.enhanced.end());
        const bool on = (e[0] & enhanced::kEnabled) != 0;
        e[0] |= enhanced::kSupported;
        if (on && (e[0] & enhanced::kDmaRxMask) != 0) {
            e[0] |= enhanced::kDmaRxActive;
        }
        if (on && (e[0] & enhanced::kDmaTxMask) != 0) {
            e[0] |= enhanced::kDmaTxActive;
        }
        return e;
    }
    default:
        return std::nullopt;
    }
}

std::optional<std::string> PortModel::request(int n, std::uint8_t function,
                                              std::span<const std::uint8_t> parm,
                                              std::span<const std::uint8_t> data,
                                              std::uint32_t rc) {
    const std::string what = "COM" + std::to_string(n) + " " + hexCode(function) +
                             "h parm=" + hexOrDash(parm) + " data=" + hexOrDash(data) +
                             " rc=" + std::to_string(rc);
    std::uint32_t expected = kOk;
    const FunctionLayout* layout = layoutOf(function);
    // An injected code bypasses predict(), so the request leaves the model's state untouched.
    if (const auto rule = injected(n, function)) {
        expected = *rule;
    } else if (layout == nullptr) {
        expected = kBadCommand;
    } else if (parm.size() < layout->parmMin || data.size() < layout->dataMin) {
        expected = kInvalidParameter;
    } else {
        expected = predict(n, function, parm);
    }
    // predict() has run by now, so if the port wrongly refuses a request the model still holds the
    // settings it should have taken.
    if (rc != expected) {
        return what + ": the model expects rc=" + std::to_string(expected);
    }
    if (rc != kOk) {
        return std::nullopt;
    }
    if (const auto want = answer(n, function)) {
        // Only the bytes both sides have are compared: a 4-byte buffer for the 12-byte extended
        // rate is checked on its first 4 bytes.
        const std::size_t length = std::min(data.size(), want->size());
        if (!std::equal(data.begin(), data.begin() + static_cast<std::ptrdiff_t>(length),
                        want->begin())) {
            return what + ": the model expects data=" + hexOrDash(std::span(*want).first(length));
        }
    }
    return std::nullopt;
}

std::vector<PortModel::Expected> PortModel::expectedQueries(int n) const {
    std::vector<Expected> queries;
    for (const std::uint8_t function :
         {fn::kGetBitRate, fn::kExtGetBitRate, fn::kGetLineCtrl, fn::kGetModemOutput,
          fn::kGetModemInput, fn::kGetOutQueue, fn::kGetDcbInfo, fn::kGetEnhancedMode}) {
        if (!injected(n, function)) {
            // The dereference relies on answer() having a case for each function in the list
            // above; a query added there needs one as well. Functions with an injected failure are
            // left out, since they give no answer to compare.
            queries.push_back({function, *answer(n, function)});
        }
    }
    return queries;
}

} // namespace soak
