/*
 * Turns a snapshot of the port into an ordered plan of trials, without sending anything itself.
 * Each builder takes one settable function, picks values that differ from the snapshot, and stores
 * the request packet together with the fields a later query should show. A builder that needs the
 * present setting returns a group with no trials and a reason when the snapshot lacks it, since
 * that setting could not be put back. The builders for 43h, 53h and 54h start from the packet that
 * was read, so what a trial does not change goes out as the port reported it. planTrials joins the
 * groups in their running order.
 */
#include "probe/trials.h"

#include "serial/packets.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <tuple>

namespace qpm::probe {

namespace {

using namespace serial;
using Bytes = std::vector<std::uint8_t>;

// Encodes into a buffer of at least the layout's size, so encode has room even when a shorter
// packet is wanted, and only then cuts to `size`. A larger `size` leaves zeros after the encoded
// bytes.
template <class P> Bytes packet(const P& p, std::size_t size = P::kSize) {
    Bytes bytes(std::max(size, P::kSize), 0);
    encode(p, bytes);
    bytes.resize(size);
    return bytes;
}

// A field the snapshot does not hold reads as 0, the same as a real 0. Builders therefore check
// that the query answered before they compare anything with this.
std::uint32_t value(const Snapshot& s, Field f) {
    return s[f].value_or(0);
}

// True only when each listed query left a packet that is not empty; the packet's length and
// contents are not checked here.
bool known(const Snapshot& s, std::initializer_list<std::uint8_t> queries) {
    return std::all_of(queries.begin(), queries.end(), [&](std::uint8_t q) {
        const auto* p = s.packetOf(q);
        return p != nullptr && !p->empty();
    });
}

std::string unreadable(std::uint8_t query) {
    char text[64];
    std::snprintf(text, sizeof text, "%02Xh did not answer: nothing to put back", query);
    return text;
}

// The fields `parm` sets when it is read as the answer of `query`, besides those of `t.expect`.
void carry(Trial& t, std::uint8_t query, std::initializer_list<Field> ignored = {}) {
    // Runs the request through the same decoder as a real answer, so the fields found are the ones
    // a query would report. Both `t.parm` and `t.expect` must be filled before the call: an
    // expected field that is not yet listed would end up in `carries` as well.
    Snapshot held;
    takeAnswer(held, query, t.parm);
    for (std::size_t i = 0; i < kFieldCount; ++i) {
        const auto f = static_cast<Field>(i);
        const bool expected = std::any_of(t.expect.begin(), t.expect.end(),
                                          [&](const Expectation& e) { return e.field == f; });
        if (held[f] && !expected && std::find(ignored.begin(), ignored.end(), f) == ignored.end()) {
            t.carries.push_back({f, *held[f]});
        }
    }
}

// ---- 41h and 43h ----------------------------------------------------------------------------

TrialGroup bitRate(const Snapshot& s) {
    TrialGroup g{0x41, functionName(0x41), {}, {}};
    if (!known(s, {0x61})) {
        g.skipped = unreadable(0x61);
        return g;
    }
    // Three rates of the fixed list; 9600 stands in for the one the port already has.
    std::vector<std::uint16_t> rates;
    // The port's own rate is passed over and the count stops at three, so 9600 is reached only
    // when one of the first three is the present rate. A port at 19200 gets 1200, 57600 and 9600;
    // a port at 9600 gets 19200, 1200 and 57600.
    for (std::uint16_t r : {19200, 1200, 57600, 9600}) {
        if (r != value(s, Field::kBitRate) && rates.size() < 3) {
            rates.push_back(r);
        }
    }
    for (std::uint16_t r : rates) {
        Trial t;
        t.function = 0x41;
        t.parm = packet(BitRate{r});
        t.tried = std::to_string(r);
        t.expect = {{Field::kBitRate, r}};
        // 63h reports the same line rate in its extended form, so a change there is no side effect
        // to complain of.
        t.alsoMoves = {Field::kExtBitRate};
        g.trials.push_back(std::move(t));
    }
    return g;
}

TrialGroup extBitRate(const Snapshot& s) {
    TrialGroup g{0x43, functionName(0x43), {}, {}};
    const auto q = decode<QryExBitRate>(s.extRate);
    if (!q) {
        g.skipped = unreadable(0x63);
        return g;
    }
    // The fraction byte counts 256ths of a bit per second, so a fraction of 128 adds 0.5.
    const double lowest = q->MinimumBitRate + q->FractMinBitRate / 256.0;
    const double highest = q->MaxBitRate + q->FractMaxBitRate / 256.0;
    struct Rate {
        std::uint16_t whole;
        std::uint8_t fraction;
    };
    // A rate between the fixed ones, the highest the port says it takes, and a fraction.
    std::vector<Rate> rates;
    // The order is the priority, as only three are kept: 4000 gets in when an earlier candidate is
    // out of range, a duplicate or the present rate. A port at 14400 with a range of 2 to 57600
    // gets 57600, 1200.5 and 4000.
    for (Rate r : {Rate{14400, 0}, Rate{q->MaxBitRate, q->FractMaxBitRate}, Rate{1200, 128},
                   Rate{4000, 0}}) {
        const double asked = r.whole + r.fraction / 256.0;
        // Whole rate above, fraction in the low eight bits, the form the snapshot field has:
        // 1200.5 becomes 1200 * 256 + 128 = 307328. Packed so, two rates compare exactly, without
        // floating point.
        const std::uint32_t code = std::uint32_t{r.whole} << 8 | r.fraction;
        const bool differs = code != value(s, Field::kExtBitRate);
        // The port's highest rate may be one of the fixed candidates, for example 14400, and would
        // otherwise be tried twice.
        const bool fresh = std::none_of(rates.begin(), rates.end(), [&](Rate o) {
            return o.whole == r.whole && o.fraction == r.fraction;
        });
        if (asked >= lowest && asked <= highest && differs && fresh && rates.size() < 3) {
            rates.push_back(r);
        }
    }
    for (Rate r : rates) {
        // A fresh copy of the 63h answer for each rate: the limits go out as read and only the
        // current rate is replaced.
        QryExBitRate p = *q;
        p.CurrentBitRate = r.whole;
        p.FractCurrentBitRate = r.fraction;
        p.bAlignCurrent = 0;
        Trial t;
        t.function = 0x43;
        t.parm = packet(p);
        t.expect = {{Field::kExtBitRate, std::uint32_t{r.whole} << 8 | r.fraction}};
        // Reads the value out of `expect`, so it has to follow the line that fills it.
        t.tried = formatValue(Field::kExtBitRate, t.expect[0].value);
        t.alsoMoves = {Field::kBitRate};
        g.trials.push_back(std::move(t));
    }
    return g;
}

// ---- 42h --------------------------------------------------------------------------------------

std::string lineName(std::uint8_t data, std::uint8_t par, std::uint8_t stop) {
    // Indexed by the parity and stop bit codes; a code past the end gives a question mark instead
    // of reading beyond the table. Data 8, parity 2, stop 0 reads as 8E1.
    static constexpr const char* kParity = "NOEMS";
    static constexpr std::array<const char*, 3> kStop = {"1", "1.5", "2"};
    std::string text = std::to_string(data);
    text += par < 5 ? kParity[par] : '?';
    text += stop < 3 ? kStop[stop] : "?";
    return text;
}

TrialGroup lineControl(const Snapshot& s) {
    TrialGroup g{0x42, functionName(0x42), {}, {}};
    if (!known(s, {0x62})) {
        g.skipped = unreadable(0x62);
        return g;
    }
    const auto data = static_cast<std::uint8_t>(value(s, Field::kDataBits));
    const auto par = static_cast<std::uint8_t>(value(s, Field::kParity));
    const auto stop = static_cast<std::uint8_t>(value(s, Field::kStopBits));
    // 1.5 stop bits go only with 5 data bits, 2 only with more.
    auto legalStop = [](std::uint8_t d, std::uint8_t st) -> std::uint8_t {
        // Only the pairs the rule forbids are changed; one stop bit passes through with any data
        // length.
        if (d == 5 && st == stop_bits::kTwo) {
            return stop_bits::kOneAndHalf;
        }
        if (d > 5 && st == stop_bits::kOneAndHalf) {
            return stop_bits::kTwo;
        }
        return st;
    };
    // Adds one combination, unless it is what the port already has or an earlier pass has planned
    // it. The passes below overlap freely and rely on this.
    auto add = [&](std::uint8_t d, std::uint8_t p, std::uint8_t st) {
        if (d == data && p == par && st == stop) {
            return;
        }
        // The label serves as the key for duplicates, so it must stay distinct for each legal
        // combination of the three settings.
        for (const Trial& t : g.trials) {
            if (t.tried == lineName(d, p, st)) {
                return;
            }
        }
        Trial t;
        t.function = 0x42;
        t.parm = packet(LineControl{d, p, st, 0}); // four bytes, as the program sends
        t.tried = lineName(d, p, st);
        t.expect = {{Field::kDataBits, d}, {Field::kParity, p}, {Field::kStopBits, st}};
        g.trials.push_back(std::move(t));
    };
    // The stop bits follow the data length here. A port at 8N2 gets 5N1.5, 6N2 and 7N2, and its
    // own 8N2 is dropped.
    for (std::uint8_t d = 5; d <= 8; ++d) {
        add(d, par, legalStop(d, stop));
    }
    // Data and stop bits are the port's own pair, already in use together, so they need no
    // adjustment.
    for (std::uint8_t p = parity::kNone; p <= parity::kSpace; ++p) {
        add(data, p, stop);
    }
    for (std::uint8_t st : {stop_bits::kOne, stop_bits::kTwo}) {
        add(data, par, legalStop(data, st));
    }
    // Makes sure 1.5 stop bits are tried whatever the port has now; add drops it where a pass
    // above produced it. A port at 8N1 ends up with 5N1, 6N1, 7N1, 8O1, 8E1, 8M1, 8S1, 8N2 and
    // 5N1.5.
    add(5, par, stop_bits::kOneAndHalf);
    return g;
}

// ---- 46h, 4Bh/45h, 44h, 47h/48h ----------------------------------------------------------------

TrialGroup modemControl(const Snapshot& s) {
    TrialGroup g{0x46, functionName(0x46), {}, {}};
    if (!known(s, {0x66})) {
        g.skipped = unreadable(0x66);
        return g;
    }
    for (auto [signal, field, name] :
         {std::tuple{modem_out::kDtr, Field::kDtr, "DTR"}, {modem_out::kRts, Field::kRts, "RTS"}}) {
        const bool on = value(s, field) != 0;
        // The opposite of the port's present state comes first, then the present state: with DTR
        // on, the trials are DTR off and DTR on.
        for (bool raise : {!on, on}) {
            Trial t;
            t.function = 0x46;
            // The first byte holds the bits to turn on, the second is a mask whose zero bits turn
            // signals off. For a signal bit of 01h, raising sends 00000001 and FFh, lowering sends
            // 0 and FEh. The other signal is left alone in both cases, which is why the unused
            // half must be 0 or FFh.
            const ModemStatus m{raise ? signal : std::uint8_t{0},
                                raise ? std::uint8_t{0xFF}
                                      : static_cast<std::uint8_t>(0xFF & ~signal)};
            t.parm = packet(m);
            // Room for the COM error word that 46h answers with.
            t.dataLength = ComError::kSize;
            t.tried = std::string(name) + (raise ? " on" : " off");
            t.expect = {{field, raise ? 1u : 0u}};
            t.movesLines = true;
            g.trials.push_back(std::move(t));
        }
    }
    return g;
}

// Builds a group of exactly one trial that needs nothing from the snapshot, so it is never marked
// as skipped. `expect` may be empty where no setting shows the effect.
TrialGroup simple(std::uint8_t function, std::string tried, std::vector<Expectation> expect,
                  bool movesLines, Bytes parm = {}, std::size_t dataLength = 0) {
    Trial t;
    t.function = function;
    t.parm = std::move(parm);
    t.dataLength = dataLength;
    t.tried = std::move(tried);
    t.expect = std::move(expect);
    t.movesLines = movesLines;
    return TrialGroup{function, functionName(function), {std::move(t)}, {}};
}

// ---- 53h ----------------------------------------------------------------------------------------

struct DcbChange {
    Field field;
    // The plain field value as a snapshot holds it, not shifted to its place in the packet;
    // `changed` does the shifting.
    std::uint32_t value;
    std::string tried;
    bool movesLines;
};

// Works on its own copy of the block and returns it with one field replaced; every other bit stays
// as it came in.
DcbInfo changed(DcbInfo d, Field f, std::uint32_t v) {
    // Replaces only the bits under `mask`, and `bits` must already be in position. Bits that fall
    // outside the mask are dropped, so a value too large cannot spill into a neighbouring field.
    auto put = [](std::uint8_t& byte, std::uint8_t mask, std::uint32_t bits) {
        byte = static_cast<std::uint8_t>((byte & ~mask) | (bits & mask));
    };
    auto flag = [&](std::uint8_t& byte, std::uint8_t mask) { put(byte, mask, v ? mask : 0); };
    switch (f) {
    case Field::kWriteTimeout:
        d.usWriteTimeout = static_cast<std::uint16_t>(v);
        break;
    case Field::kReadTimeout:
        d.usReadTimeout = static_cast<std::uint16_t>(v);
        break;
    case Field::kDtrMode:
        put(d.fbCtlHndShake, hndshake::kDtrModeMask, v);
        break;
    case Field::kCtsOutput:
        flag(d.fbCtlHndShake, hndshake::kCtsOutput);
        break;
    case Field::kDsrOutput:
        flag(d.fbCtlHndShake, hndshake::kDsrOutput);
        break;
    case Field::kDcdOutput:
        flag(d.fbCtlHndShake, hndshake::kDcdOutput);
        break;
    case Field::kDsrSensitivity:
        flag(d.fbCtlHndShake, hndshake::kDsrInputSensitivity);
        break;
    case Field::kAutoTransmit:
        flag(d.fbFlowReplace, flow::kAutoTransmit);
        break;
    case Field::kAutoReceive:
        flag(d.fbFlowReplace, flow::kAutoReceive);
        break;
    case Field::kErrorReplacement:
        flag(d.fbFlowReplace, flow::kErrorReplacement);
        break;
    case Field::kNullStripping:
        flag(d.fbFlowReplace, flow::kNullStripping);
        break;
    case Field::kBreakReplacement:
        flag(d.fbFlowReplace, flow::kBreakReplacement);
        break;
    case Field::kFullDuplex:
        flag(d.fbFlowReplace, flow::kFullDuplex);
        break;
    case Field::kRtsMode:
        // The mode lies in the top two bits: mode 2 becomes 80h. The other shifted fields below
        // work alike, each by its own distance; read mode 3, for example, becomes 06h.
        put(d.fbFlowReplace, flow::kRtsModeMask, v << 6);
        break;
    case Field::kWriteInfinite:
        flag(d.fbTimeout, timeout::kWriteInfinite);
        break;
    case Field::kReadMode:
        put(d.fbTimeout, timeout::kReadModeMask, v << 1);
        break;
    case Field::kBuffering:
        put(d.fbTimeout, timeout::kBufferingMask, v << 3);
        break;
    case Field::kTrigger:
        put(d.fbTimeout, timeout::kTriggerMask, v << 5);
        break;
    case Field::kTxLoad:
        flag(d.fbTimeout, timeout::kTxLoad16);
        break;
    case Field::kErrorChar:
        d.bErrorReplacementChar = static_cast<std::uint8_t>(v);
        break;
    case Field::kBreakChar:
        d.bBreakReplacementChar = static_cast<std::uint8_t>(v);
        break;
    case Field::kXonChar:
        d.bXONChar = static_cast<std::uint8_t>(v);
        break;
    case Field::kXoffChar:
        d.bXOFFChar = static_cast<std::uint8_t>(v);
        break;
    // A field without a case leaves the block as it was. Any field added to dcbChanges needs a
    // case here too, or its trial would send the port's own settings while expecting a new value.
    default:
        break;
    }
    return d;
}

std::vector<DcbChange> dcbChanges(const Snapshot& s) {
    std::vector<DcbChange> out;
    // Gives `a`, or `b` when the port already has `a`, so the result always differs from the
    // present value as long as the two differ.
    auto other = [&](Field f, std::uint32_t a, std::uint32_t b) {
        return value(s, f) == a ? b : a;
    };
    // Plans every listed value but the present one. `lines` marks changes that can switch DTR or
    // RTS, which run only with --lines.
    auto each = [&](Field f, std::initializer_list<std::uint32_t> values, bool lines) {
        for (std::uint32_t v : values) {
            if (v != value(s, f)) {
                out.push_back({f, v, std::string(fieldName(f)) + " " + formatValue(f, v), lines});
            }
        }
    };
    // Any nonzero value counts as on and is turned to 0; the change is never marked as moving the
    // lines.
    auto toggle = [&](Field f) {
        const std::uint32_t v = value(s, f) != 0 ? 0 : 1;
        out.push_back({f, v, std::string(fieldName(f)) + " " + formatValue(f, v), false});
    };
    // Timeouts count hundredths of a second less one: whole tenths read back exactly wherever
    // the port keeps tenths.
    for (Field f : {Field::kWriteTimeout, Field::kReadTimeout}) {
        // 99 stands for one second and 499 for five; five is taken only when the port is already
        // at one.
        const std::uint32_t v = other(f, 99, 499);
        out.push_back({f, v, std::string(fieldName(f)) + " " + std::to_string(v), false});
    }
    each(Field::kDtrMode, {0, 1, 2}, true);
    for (Field f : {Field::kCtsOutput, Field::kDsrOutput, Field::kDcdOutput, Field::kDsrSensitivity,
                    Field::kAutoTransmit, Field::kAutoReceive, Field::kErrorReplacement,
                    Field::kNullStripping, Field::kBreakReplacement, Field::kFullDuplex}) {
        toggle(f);
    }
    each(Field::kRtsMode, {0, 1, 2, 3}, true);
    toggle(Field::kWriteInfinite);
    each(Field::kReadMode, {1, 2, 3}, false);
    each(Field::kBuffering, {1, 2, 3}, false);
    each(Field::kTrigger, {0, 1, 2, 3}, false);
    toggle(Field::kTxLoad);
    // The second character is used only when the port already has the first. An XON character of
    // 11h is changed to 51h, and one of 51h is changed to 11h.
    for (auto [f, a, b] : {std::tuple{Field::kErrorChar, 0x3Fu, 0x2Au},
                           {Field::kBreakChar, 0x21u, 0x2Bu},
                           {Field::kXonChar, 0x51u, 0x11u},
                           {Field::kXoffChar, 0x53u, 0x13u}}) {
        const std::uint32_t v = other(f, a, b);
        out.push_back({f, v, std::string(fieldName(f)) + " " + formatValue(f, v), false});
    }
    return out;
}

TrialGroup dcb(const Snapshot& s) {
    TrialGroup g{0x53, functionName(0x53), {}, {}};
    const auto d = decode<DcbInfo>(s.dcb);
    if (!d) {
        g.skipped = unreadable(0x73);
        return g;
    }
    // Each trial starts again from the block that was read, so changes do not add up from one
    // trial to the next.
    for (const DcbChange& c : dcbChanges(s)) {
        Trial t;
        t.function = 0x53;
        t.parm = s.dcb; // twelve bytes, the filler as read
        encode(changed(*d, c.field, c.value), t.parm);
        t.tried = c.tried;
        t.expect = {{c.field, c.value}};
        t.movesLines = c.movesLines;
        // Comes last because it reads the finished packet and the expectation: the changed field
        // stays out, and the rest of the block is recorded as what should still hold.
        carry(t, 0x73);
        g.trials.push_back(std::move(t));
    }
    return g;
}

// ---- 54h ----------------------------------------------------------------------------------------

TrialGroup enhancedMode(const Snapshot& s) {
    TrialGroup g{0x54, functionName(0x54), {}, {}};
    const auto e = decode<EnhancedModeParams>(s.enhanced);
    if (!e) {
        g.skipped = unreadable(0x74);
        return g;
    }
    // The supported and active bits are the driver's report, never asked for.
    const auto settable =
        static_cast<std::uint8_t>(enhanced::kEnabled | enhanced::kDmaRxMask | enhanced::kDmaTxMask);
    // `flags` replaces the whole flags byte, so the driver's report bits go out as 0 and a DMA
    // setting not named in it is asked to be 0 as well. The expectations are taken from the same
    // byte, shifted down to plain field values.
    auto add = [&](std::uint8_t flags, std::string tried) {
        EnhancedModeParams p = *e;
        p.EnhancedFlags = flags;
        Trial t;
        t.function = 0x54;
        t.parm = packet(p);
        t.tried = std::move(tried);
        t.expect = {{Field::kEnhanced, (flags & enhanced::kEnabled) ? 1u : 0u},
                    {Field::kDmaRx, static_cast<std::uint32_t>((flags & enhanced::kDmaRxMask) >>
                                                               enhanced::kDmaRxShift)},
                    {Field::kDmaTx, static_cast<std::uint32_t>((flags & enhanced::kDmaTxMask) >>
                                                               enhanced::kDmaTxShift)}};
        carry(t, 0x74);
        g.trials.push_back(std::move(t));
    };
    const bool on = value(s, Field::kEnhanced) != 0;
    // Reduced to the bits a trial may ask for, since the comparison at the end is with the first
    // packet byte, which holds just those. A port that already has enhanced mode on with receive
    // DMA enabled, and transmit DMA at 0, keeps the trials for mode off and for transmit DMA and
    // loses the one for receive DMA.
    const auto own = static_cast<std::uint8_t>(e->EnhancedFlags & settable);
    if (on) {
        add(0, "enhanced mode off");
    } else {
        add(enhanced::kEnabled, "enhanced mode on");
    }
    // Enhanced mode is switched on in the same request, so the DMA trials do not depend on the
    // trial before them.
    add(static_cast<std::uint8_t>(enhanced::kEnabled | (1 << enhanced::kDmaRxShift)),
        "enhanced mode on, receive DMA enabled");
    add(static_cast<std::uint8_t>(enhanced::kEnabled | (2 << enhanced::kDmaTxShift)),
        "enhanced mode on, transmit DMA dedicated");
    // Drop the trials that ask for what the port already has.
    std::erase_if(g.trials, [&](const Trial& t) { return t.parm[0] == own; });
    return g;
}

} // namespace

// Returns string literals, so the pointer stays valid, and an unlisted code gives a question mark
// rather than null: the result can go straight into a std::string.
const char* functionName(std::uint8_t function) {
    switch (function) {
    case 0x41:
        return "set bit rate";
    case 0x42:
        return "set line control";
    case 0x43:
        return "set extended bit rate";
    case 0x44:
        return "transmit byte immediate";
    case 0x45:
        return "set break off";
    case 0x46:
        return "set modem control";
    case 0x47:
        return "behave as XOFF received";
    case 0x48:
        return "behave as XON received";
    case 0x4B:
        return "set break on";
    case 0x53:
        return "set device control block";
    case 0x54:
        return "set enhanced mode";
    case 0x61:
        return "query bit rate";
    case 0x62:
        return "query line control";
    case 0x63:
        return "query extended bit rate";
    case 0x64:
        return "query COM status";
    case 0x65:
        return "query transmit data status";
    case 0x66:
        return "query modem output signals";
    case 0x67:
        return "query modem input signals";
    case 0x68:
        return "query receive queue";
    case 0x69:
        return "query transmit queue";
    case 0x6D:
        return "query COM error";
    case 0x72:
        return "query COM event";
    case 0x73:
        return "query device control block";
    case 0x74:
        return "query enhanced mode";
    default:
        return "?";
    }
}

// Groups that could not be planned stay in the list with their reason, so the result has the same
// eleven groups in the same order for every port.
std::vector<TrialGroup> planTrials(const Snapshot& s) {
    std::vector<TrialGroup> groups;
    groups.push_back(bitRate(s));
    groups.push_back(extBitRate(s));
    groups.push_back(lineControl(s));
    groups.push_back(modemControl(s));
    // 4Bh must come before 45h: the second ends the break that the first begins. The data length
    // leaves room for the COM error word both answer with.
    groups.push_back(simple(0x4B, "on", {{Field::kBreak, 1}}, true, {}, ComError::kSize));
    groups.push_back(simple(0x45, "off", {{Field::kBreak, 0}}, true, {}, ComError::kSize));
    // No expectation, as sending a byte changes no setting that a query could show.
    groups.push_back(simple(0x44, "55h", {}, false, packet(TransmitImmediate{0x55}, 4)));
    // 47h before 48h for the same reason as the break pair: 48h lifts the hold on transmission
    // that 47h sets.
    groups.push_back(simple(0x47, "-", {{Field::kXoffReceived, 1}}, false));
    groups.push_back(simple(0x48, "-", {{Field::kXoffReceived, 0}}, false));
    groups.push_back(dcb(s));
    groups.push_back(enhancedMode(s));
    return groups;
}

} // namespace qpm::probe
