/*
 * Puts changed port settings back by comparing two snapshots and sending, for each group of
 * settings that differs, the one request that sets the whole group. The groups form an ordered
 * table; a pass walks it once and then reads a new snapshot, which decides what the second pass
 * sends. The comparison afterwards sends nothing and only turns remaining differences into text.
 * The request builders dereference original values unchecked, so a pass must establish that these
 * are known before it calls them.
 */
#include "probe/restore.h"

#include "probe/snapshot_reader.h"
#include "probe/trials.h"
#include "serial/packets.h"

#include <algorithm>
#include <optional>

namespace qpm::probe {

namespace {

using namespace serial;
using Bytes = std::vector<std::uint8_t>;

struct Request {
    std::uint8_t function;
    Bytes parm;
    std::size_t dataLength;
};

// One setting the probe can put back with one request, and the fields that request covers.
struct Unit {
    std::vector<Field> fields;
    // Answers nothing when another unit's request already covers the setting.
    std::optional<Request> (*request)(const Snapshot& original);
};

template <class P> Bytes packet(const P& p) {
    Bytes bytes(P::kSize, 0);
    encode(p, bytes);
    return bytes;
}

std::optional<Request> xoff(const Snapshot& o) {
    return Request{static_cast<std::uint8_t>(*o[Field::kXoffReceived] ? 0x47 : 0x48), {}, 0};
}

// 4Bh switches the break on and 45h switches it off; both return a data packet, so room for it is
// passed.
std::optional<Request> breakState(const Snapshot& o) {
    return Request{static_cast<std::uint8_t>(*o[Field::kBreak] ? 0x4B : 0x45), {}, ComError::kSize};
}

// Starts from the packet as it was read but keeps only the enable bit and the two DMA mode fields
// of the flags; the other flag bits are sent as zero.
std::optional<Request> enhancedMode(const Snapshot& o) {
    auto p = decode<EnhancedModeParams>(o.enhanced);
    p->EnhancedFlags &= enhanced::kEnabled | enhanced::kDmaRxMask | enhanced::kDmaTxMask;
    return Request{0x54, packet(*p), 0};
}

// The block goes back byte for byte as it was read, so one differing field rewrites all the fields
// of its unit.
std::optional<Request> dcb(const Snapshot& o) {
    return Request{0x53, o.dcb, 0};
}

std::optional<Request> line(const Snapshot& o) {
    const LineControl l{static_cast<std::uint8_t>(*o[Field::kDataBits]),
                        static_cast<std::uint8_t>(*o[Field::kParity]),
                        static_cast<std::uint8_t>(*o[Field::kStopBits]), 0};
    return Request{0x42, packet(l), 0};
}

std::optional<Request> extRate(const Snapshot& o) {
    return Request{0x43, o.extRate, 0};
}

std::optional<Request> rate(const Snapshot& o) {
    if (!o.extRate.empty()) {
        return std::nullopt; // 43h puts the rate back with its fraction
    }
    return Request{0x41, o.rate, 0};
}

// The first mask names the lines to raise; in the second a zero bit drops a line. 0xFC leaves the
// upper six bits alone, and OR-ing in `on` spares the lines that are to be up: with both up the
// masks are `on` and 0xFF, with both down 0 and 0xFC.
std::optional<Request> modemLines(const Snapshot& o) {
    const std::uint8_t on =
        (*o[Field::kDtr] ? modem_out::kDtr : 0) | (*o[Field::kRts] ? modem_out::kRts : 0);
    return Request{0x46, packet(ModemStatus{on, static_cast<std::uint8_t>(0xFC | on)}),
                   ComError::kSize};
}

// In the order they are put back: the handshake modes of the block before the lines they drive.
const std::vector<Unit>& units() {
    static const std::vector<Unit> all = {
        {{Field::kXoffReceived}, &xoff},
        {{Field::kBreak}, &breakState},
        {{Field::kEnhanced, Field::kDmaRx, Field::kDmaTx}, &enhancedMode},
        {{Field::kWriteTimeout,     Field::kReadTimeout,   Field::kDtrMode,
          Field::kCtsOutput,        Field::kDsrOutput,     Field::kDcdOutput,
          Field::kDsrSensitivity,   Field::kAutoTransmit,  Field::kAutoReceive,
          Field::kErrorReplacement, Field::kNullStripping, Field::kBreakReplacement,
          Field::kFullDuplex,       Field::kRtsMode,       Field::kWriteInfinite,
          Field::kReadMode,         Field::kBuffering,     Field::kTrigger,
          Field::kTxLoad,           Field::kErrorChar,     Field::kBreakChar,
          Field::kXonChar,          Field::kXoffChar},
         &dcb},
        {{Field::kDataBits, Field::kParity, Field::kStopBits}, &line},
        {{Field::kExtBitRate}, &extRate},
        {{Field::kBitRate}, &rate},
        {{Field::kDtr, Field::kRts}, &modemLines},
    };
    return all;
}

// One unread original field rules out the whole unit, since its request would have to set that
// field as well.
bool known(const Snapshot& s, const Unit& u) {
    for (Field f : u.fields) {
        if (!s[f]) {
            return false;
        }
    }
    return true;
}

// Needs known() to hold for the original. A field that can't be read now counts as different, so
// it is set again.
bool differs(const Snapshot& original, const Snapshot& current, const Unit& u) {
    for (Field f : u.fields) {
        if (!current[f] || *current[f] != *original[f]) {
            return true;
        }
    }
    return false;
}

// Differences are judged against `current` as passed in, not refreshed between requests. With
// nothing sent the port is not read again and `current` is still valid.
Snapshot onePass(Requester& port, const Snapshot& original, const Snapshot& current) {
    bool sent = false;
    for (const Unit& u : units()) {
        if (!known(original, u) || !differs(original, current, u)) {
            continue;
        }
        if (const auto r = u.request(original)) {
            (void)port.call(r->function, r->parm, r->dataLength);
            sent = true;
        }
    }
    return sent ? readSnapshot(port) : current;
}

} // namespace

Snapshot restoreDiffering(Requester& port, const Snapshot& original, const Snapshot& current) {
    // A second pass for what a first one could not reach: a line that a handshake mode held.
    const Snapshot once = onePass(port, original, current);
    // A snapshot without a single value means that the port has gone silent; a second pass would
    // see every known unit as different and send all the requests in vain.
    const bool silent = std::none_of(once.values.begin(), once.values.end(),
                                     [](const auto& v) { return v.has_value(); });
    return silent ? once : onePass(port, original, once); // a port that no longer answers
}

std::vector<std::string> unrestored(const Snapshot& original, const Snapshot& final) {
    std::vector<std::string> lines;
    // Going query by query lets a packet that no longer answers give one line instead of one for
    // each of its fields. A packet that was empty in the original has nothing to compare with.
    for (std::uint8_t query : kSnapshotQueries) {
        const auto* was = original.packetOf(query);
        const auto* now = final.packetOf(query);
        if (was->empty()) {
            continue;
        }
        if (now->empty()) {
            lines.push_back(std::string(functionName(query)) +
                            ": no longer answers, so its settings could not be checked");
            continue;
        }
        for (std::size_t i = 0; i < kFieldCount; ++i) {
            const auto f = static_cast<Field>(i);
            if (queryOf(f) == query && original[f] && final[f] && *original[f] != *final[f]) {
                lines.push_back(std::string(fieldName(f)) + ": was " +
                                formatValue(f, *original[f]) + ", is " + formatValue(f, *final[f]));
            }
        }
    }
    return lines;
}

} // namespace qpm::probe
