/*
 * Turns raw query answers into numbers that can be compared and printed. takeAnswer() decodes one
 * packet into a Snapshot, storing both the packet and a number per field; changedFields() compares
 * two snapshots, and formatValue() turns a number back into text. The table kFields ties them
 * together: its rows give each field's name, query and way of printing, and forget() finds a
 * query's fields through it. The numbers takeAnswer() stores must have the form formatValue()
 * expects, so the two have to change together.
 */
#include "probe/fields.h"

#include "serial/packets.h"

#include <cstdio>

namespace qpm::probe {

namespace {

using namespace serial;

enum class Shown {
    kNumber,
    kRate,
    kParity,
    kStop,
    kOnOff,
    kDtrMode,
    kRtsMode,
    kReadMode,
    kBuffering,
    kTrigger,
    kChar,
    kDma
};

struct FieldInfo {
    Field field;
    const char* name;
    std::uint8_t query;
    Shown shown;
};

// In the order of Field.
constexpr std::array<FieldInfo, kFieldCount> kFields = {{
    {Field::kBitRate, "bit rate", 0x61, Shown::kNumber},
    {Field::kExtBitRate, "extended bit rate", 0x63, Shown::kRate},
    {Field::kDataBits, "data bits", 0x62, Shown::kNumber},
    {Field::kParity, "parity", 0x62, Shown::kParity},
    {Field::kStopBits, "stop bits", 0x62, Shown::kStop},
    {Field::kBreak, "break", 0x62, Shown::kOnOff},
    {Field::kXoffReceived, "transmit held as by XOFF", 0x64, Shown::kOnOff},
    {Field::kDtr, "DTR", 0x66, Shown::kOnOff},
    {Field::kRts, "RTS", 0x66, Shown::kOnOff},
    {Field::kWriteTimeout, "write timeout", 0x73, Shown::kNumber},
    {Field::kReadTimeout, "read timeout", 0x73, Shown::kNumber},
    {Field::kDtrMode, "DTR mode", 0x73, Shown::kDtrMode},
    {Field::kCtsOutput, "CTS output handshake", 0x73, Shown::kOnOff},
    {Field::kDsrOutput, "DSR output handshake", 0x73, Shown::kOnOff},
    {Field::kDcdOutput, "DCD output handshake", 0x73, Shown::kOnOff},
    {Field::kDsrSensitivity, "DSR input sensitivity", 0x73, Shown::kOnOff},
    {Field::kAutoTransmit, "automatic transmit flow control", 0x73, Shown::kOnOff},
    {Field::kAutoReceive, "automatic receive flow control", 0x73, Shown::kOnOff},
    {Field::kErrorReplacement, "error replacement", 0x73, Shown::kOnOff},
    {Field::kNullStripping, "null stripping", 0x73, Shown::kOnOff},
    {Field::kBreakReplacement, "break replacement", 0x73, Shown::kOnOff},
    {Field::kFullDuplex, "full duplex flow control", 0x73, Shown::kOnOff},
    {Field::kRtsMode, "RTS mode", 0x73, Shown::kRtsMode},
    {Field::kWriteInfinite, "infinite write timeout", 0x73, Shown::kOnOff},
    {Field::kReadMode, "read timeout mode", 0x73, Shown::kReadMode},
    {Field::kBuffering, "hardware buffering", 0x73, Shown::kBuffering},
    {Field::kTrigger, "receive trigger level", 0x73, Shown::kTrigger},
    {Field::kTxLoad, "transmit buffer load 16", 0x73, Shown::kOnOff},
    {Field::kErrorChar, "error replacement character", 0x73, Shown::kChar},
    {Field::kBreakChar, "break replacement character", 0x73, Shown::kChar},
    {Field::kXonChar, "XON character", 0x73, Shown::kChar},
    {Field::kXoffChar, "XOFF character", 0x73, Shown::kChar},
    {Field::kEnhanced, "enhanced mode", 0x74, Shown::kOnOff},
    {Field::kDmaRx, "receive DMA", 0x74, Shown::kDma},
    {Field::kDmaTx, "transmit DMA", 0x74, Shown::kDma},
}};

// Indexes by the enumerator's own number, so a row out of Field order would give another field's
// name and query. Field::kCount lies one past the last row and must not be passed.
const FieldInfo& infoOf(Field f) {
    return kFields[static_cast<std::size_t>(f)];
}

std::string hexByte(std::uint32_t v) {
    char text[8];
    std::snprintf(text, sizeof text, "%02Xh", static_cast<unsigned>(v & 0xFF));
    return text;
}

// Looks v up by position and gives ? beyond the list, so a value the list does not foresee still
// prints: parity 3 gives mark, parity 7 gives ?.
const char* pick(std::uint32_t v, std::initializer_list<const char*> names) {
    return v < names.size() ? names.begin()[v] : "?";
}

void set(Snapshot& s, Field f, std::uint32_t v) {
    s[f] = v;
}

// Gives true or false wherever the mask sits, so a flag is stored as 0 or 1.
bool bit(std::uint8_t byte, std::uint8_t mask) {
    return (byte & mask) != 0;
}

// Splits the three packed flag bytes into separate fields. Multi-bit modes are shifted down to
// count from 0, as pick() needs: an RTS mode of 0x80 in fbFlowReplace becomes 2, which prints as
// handshake. With a wrong shift a change might still be noticed, but under the wrong name.
void takeDcb(Snapshot& s, const DcbInfo& d) {
    set(s, Field::kWriteTimeout, d.usWriteTimeout);
    set(s, Field::kReadTimeout, d.usReadTimeout);
    set(s, Field::kDtrMode, d.fbCtlHndShake & hndshake::kDtrModeMask);
    set(s, Field::kCtsOutput, bit(d.fbCtlHndShake, hndshake::kCtsOutput));
    set(s, Field::kDsrOutput, bit(d.fbCtlHndShake, hndshake::kDsrOutput));
    set(s, Field::kDcdOutput, bit(d.fbCtlHndShake, hndshake::kDcdOutput));
    set(s, Field::kDsrSensitivity, bit(d.fbCtlHndShake, hndshake::kDsrInputSensitivity));
    set(s, Field::kAutoTransmit, bit(d.fbFlowReplace, flow::kAutoTransmit));
    set(s, Field::kAutoReceive, bit(d.fbFlowReplace, flow::kAutoReceive));
    set(s, Field::kErrorReplacement, bit(d.fbFlowReplace, flow::kErrorReplacement));
    set(s, Field::kNullStripping, bit(d.fbFlowReplace, flow::kNullStripping));
    set(s, Field::kBreakReplacement, bit(d.fbFlowReplace, flow::kBreakReplacement));
    set(s, Field::kFullDuplex, bit(d.fbFlowReplace, flow::kFullDuplex));
    set(s, Field::kRtsMode, (d.fbFlowReplace & flow::kRtsModeMask) >> 6);
    set(s, Field::kWriteInfinite, bit(d.fbTimeout, timeout::kWriteInfinite));
    set(s, Field::kReadMode, (d.fbTimeout & timeout::kReadModeMask) >> 1);
    set(s, Field::kBuffering, (d.fbTimeout & timeout::kBufferingMask) >> 3);
    set(s, Field::kTrigger, (d.fbTimeout & timeout::kTriggerMask) >> 5);
    set(s, Field::kTxLoad, bit(d.fbTimeout, timeout::kTxLoad16));
    set(s, Field::kErrorChar, d.bErrorReplacementChar);
    set(s, Field::kBreakChar, d.bBreakReplacementChar);
    set(s, Field::kXonChar, d.bXONChar);
    set(s, Field::kXoffChar, d.bXOFFChar);
}

} // namespace

const char* fieldName(Field field) {
    return infoOf(field).name;
}

std::uint8_t queryOf(Field field) {
    return infoOf(field).query;
}

std::string formatValue(Field field, std::uint32_t v) {
    switch (infoOf(field).shown) {
    case Shown::kNumber:
        return std::to_string(v);
    // The low byte counts 256ths and the 16 bits above it are the whole rate. 0x258080 gives 9600
    // and 0x80 / 256 = 0.500, printed as 9600.500; a zero fraction prints just 9600. The top byte
    // is left out of the text, though it counts in comparisons.
    case Shown::kRate: {
        std::string text = std::to_string((v >> 8) & 0xFFFF);
        if ((v & 0xFF) != 0) {
            // The largest fraction, 255/256, prints as 0.996 and cannot round up to 1.000, so the
            // skipped character is always the 0.
            char fraction[8];
            std::snprintf(fraction, sizeof fraction, "%.3f", (v & 0xFF) / 256.0);
            text += fraction + 1; // without the leading 0
        }
        return text;
    }
    case Shown::kParity:
        return pick(v, {"none", "odd", "even", "mark", "space"});
    case Shown::kStop:
        return pick(v, {"1", "1.5", "2"});
    case Shown::kOnOff:
        return v != 0 ? "on" : "off";
    case Shown::kDtrMode:
        return pick(v, {"off", "on", "handshake", "3"});
    case Shown::kRtsMode:
        return pick(v, {"off", "on", "handshake", "toggle"});
    case Shown::kReadMode:
        return pick(v, {"0", "normal", "wait for something", "no wait"});
    case Shown::kBuffering:
        return pick(v, {"not supported", "disabled", "enabled", "automatic"});
    case Shown::kTrigger:
        return pick(v, {"1", "4", "8", "14"});
    case Shown::kChar:
        return hexByte(v);
    case Shown::kDma:
        return pick(v, {"disabled", "enabled", "dedicated", "3"});
    }
    return std::to_string(v);
}

std::size_t queryLength(std::uint8_t query) {
    const FunctionLayout* layout = layoutOf(query);
    return layout != nullptr ? layout->dataLength : 0;
}

// Ties a query to its stored packet. The pointer leads into this snapshot and is valid no longer
// than it; a query outside the list gives null, which forget() and takeAnswer() test for. A new
// query needs a case here as well as in takeAnswer().
std::vector<std::uint8_t>* Snapshot::packetOf(std::uint8_t query) {
    switch (query) {
    case 0x61:
        return &rate;
    case 0x62:
        return &line;
    case 0x63:
        return &extRate;
    case 0x64:
        return &comStatus;
    case 0x66:
        return &modemOut;
    case 0x73:
        return &dcb;
    case 0x74:
        return &enhanced;
    default:
        return nullptr;
    }
}

// Casting const away is allowed here because the other overload only takes an address, and the
// result is const again.
const std::vector<std::uint8_t>* Snapshot::packetOf(std::uint8_t query) const {
    return const_cast<Snapshot*>(this)->packetOf(query);
}

// Clears the packet and its fields together, so neither outlives the other. Fields of other
// queries keep their values.
void forget(Snapshot& snap, std::uint8_t query) {
    if (auto* packet = snap.packetOf(query)) {
        packet->clear();
    }
    for (const FieldInfo& info : kFields) {
        if (info.query == query) {
            snap[info.field].reset();
        }
    }
}

// Whatever the query showed before is dropped first, so an answer that does not decode leaves its
// fields unknown instead of showing the previous reading.
void takeAnswer(Snapshot& s, std::uint8_t query, const std::vector<std::uint8_t>& data) {
    forget(s, query);
    const std::span<const std::uint8_t> bytes(data);
    bool known = true;
    switch (query) {
    case 0x61:
        // Here and in the cases below, known takes the decoding result inside the condition, so a
        // failed decode sets no field and also keeps the packet out.
        if (const auto p = decode<BitRate>(bytes); (known = p.has_value())) {
            set(s, Field::kBitRate, p->usBitRate);
        }
        break;
    case 0x62:
        if (const auto p = decode<LineControl>(bytes); (known = p.has_value())) {
            set(s, Field::kDataBits, p->bDataBits);
            set(s, Field::kParity, p->bParity);
            set(s, Field::kStopBits, p->bStopBits);
            set(s, Field::kBreak, p->fTransBreak != 0);
        }
        break;
    case 0x63:
        // Rate, fraction and alignment share one number, so a change in one of them changes the
        // field: 9600 with fraction 128 and alignment 0 is 9600 * 256 + 128 = 2457728.
        if (const auto p = decode<QryExBitRate>(bytes); (known = p.has_value())) {
            // A nonzero alignment byte is a fraction the rate cannot hold: it shows as a change.
            set(s, Field::kExtBitRate,
                (std::uint32_t{p->CurrentBitRate} << 8 | p->FractCurrentBitRate) |
                    (std::uint32_t{p->bAlignCurrent} << 24));
        }
        break;
    case 0x64:
        if (const auto p = decode<ComStatus>(bytes); (known = p.has_value())) {
            set(s, Field::kXoffReceived, bit(p->fbComStatus, com_status::kTxWaitXoffReceived));
        }
        break;
    case 0x66:
        if (const auto p = decode<ModemOutput>(bytes); (known = p.has_value())) {
            set(s, Field::kDtr, bit(p->fbModemOutput, modem_out::kDtr));
            set(s, Field::kRts, bit(p->fbModemOutput, modem_out::kRts));
        }
        break;
    case 0x73:
        if (const auto p = decode<DcbInfo>(bytes); (known = p.has_value())) {
            takeDcb(s, *p);
        }
        break;
    case 0x74:
        if (const auto p = decode<EnhancedModeParams>(bytes); (known = p.has_value())) {
            set(s, Field::kEnhanced, bit(p->EnhancedFlags, enhanced::kEnabled));
            set(s, Field::kDmaRx,
                (p->EnhancedFlags & enhanced::kDmaRxMask) >> enhanced::kDmaRxShift);
            set(s, Field::kDmaTx,
                (p->EnhancedFlags & enhanced::kDmaTxMask) >> enhanced::kDmaTxShift);
        }
        break;
    default:
        // An unlisted query must not count as decoded, since known starts out true.
        known = false;
    }
    if (known) {
        if (auto* packet = s.packetOf(query)) {
            *packet = data;
        }
    }
}

// Walks the table, so the result is in Field order. A field unknown on either side is left out: a
// query that failed is not a change.
std::vector<Field> changedFields(const Snapshot& before, const Snapshot& after) {
    std::vector<Field> changed;
    for (const FieldInfo& info : kFields) {
        const auto a = before[info.field];
        const auto b = after[info.field];
        if (a && b && *a != *b) {
            changed.push_back(info.field);
        }
    }
    return changed;
}

} // namespace qpm::probe
