/*
 * Reads, changes and puts back the settings of a serial port through IOCTL_ASYNC requests, and
 * turns framings such as 8N1 into numbers and back. A caller takes an EndState from readEnd(),
 * hands it to applyRequest() with the settings wanted, and later gives that same EndState to
 * putBack(). The EndState carries the handle, the values found and a flag for each part that could
 * be read; nothing is kept here between calls. The requests go through ask(), with query() and
 * set() converting between packet structs and their bytes.
 */
#include "traffic/line_setup.h"

#include "qpm/devioctl.h"
#include "qpm/pmdos.h"
#include "serial/packet_bits.h"

#include <array>
#include <cmath>
#include <span>

namespace qpm::traffic {

namespace {

using serial::decode;
using serial::encode;

// An empty span goes to DosDevIOCtl as a null pointer with length 0, so one helper serves requests
// with only parameters or only data. The caller gets the return code, 0 for success.
std::uint32_t ask(HFILE handle, std::uint8_t function, std::span<std::uint8_t> parm,
                  std::span<std::uint8_t> data) {
    ULONG parmLen = static_cast<ULONG>(parm.size());
    ULONG dataLen = static_cast<ULONG>(data.size());
    return DosDevIOCtl(handle, IOCTL_ASYNC, function, parm.empty() ? nullptr : parm.data(), parmLen,
                       &parmLen, data.empty() ? nullptr : data.data(), dataLen, &dataLen);
}

// The buffer starts as zeros, so a byte the driver leaves unwritten decodes as 0. T::kSize must
// not exceed 32, here and in set(); a larger packet needs larger buffers in both.
template <class T> std::optional<T> query(HFILE handle, std::uint8_t function) {
    std::array<std::uint8_t, 32> data{};
    if (ask(handle, function, {}, std::span(data).first(T::kSize)) != 0) {
        return std::nullopt;
    }
    return decode<T>(data);
}

template <class T> std::uint32_t set(HFILE handle, std::uint8_t function, const T& value) {
    std::array<std::uint8_t, 32> parm{};
    encode(value, parm);
    return ask(handle, function, std::span(parm).first(T::kSize), {});
}

// The fraction travels in 256ths: 134.5 becomes CurrentBitRate 134 and FractCurrentBitRate 128.
// The whole part has 16 bits, so the rate must be below 65536, which parseTrafficOptions() checks
// for the command line.
serial::ExtBitRate extRate(double rate) {
    serial::ExtBitRate r;
    const double whole = std::floor(rate);
    r.CurrentBitRate = static_cast<std::uint16_t>(whole);
    r.FractCurrentBitRate = static_cast<std::uint8_t>(std::lround((rate - whole) * 256.0) & 0xFF);
    return r;
}

// The reverse of extRate(): 134 and 128 give 134 + 128 / 256 = 134.5.
double rateOf(std::uint16_t whole, std::uint8_t fraction) {
    return whole + fraction / 256.0;
}

// The end's device control block with only what the flow control needs changed: the rest
// (DTR and RTS modes that are no handshake, replacements, timeouts) as the end has it, since a
// driver may take only some of those (a pseudo-terminal has no DTR or RTS to switch).
serial::DcbInfo withFlow(serial::DcbInfo dcb, Flow flow) {
    namespace hs = serial::hndshake;
    namespace fl = serial::flow;
    // Every handshake on an input line is cleared first, so one left over from the port's earlier
    // use cannot hold up the sender; CTS comes back below for kRtsCts.
    dcb.fbCtlHndShake =
        static_cast<std::uint8_t>(dcb.fbCtlHndShake & ~(hs::kCtsOutput | hs::kDsrOutput |
                                                        hs::kDcdOutput | hs::kDsrInputSensitivity));
    // DTR as input handshake would be flow control the run did not ask for, so it becomes steadily
    // on. Other DTR modes stay as found.
    if ((dcb.fbCtlHndShake & hs::kDtrModeMask) == hs::kDtrInputHandshake) {
        dcb.fbCtlHndShake =
            static_cast<std::uint8_t>((dcb.fbCtlHndShake & ~hs::kDtrModeMask) | hs::kDtrOn);
    }
    dcb.fbFlowReplace =
        static_cast<std::uint8_t>(dcb.fbFlowReplace & ~(fl::kAutoTransmit | fl::kAutoReceive));
    const std::uint8_t rtsMode = dcb.fbFlowReplace & fl::kRtsModeMask;
    if (flow == Flow::kRtsCts) {
        dcb.fbCtlHndShake |= hs::kCtsOutput;
        dcb.fbFlowReplace = static_cast<std::uint8_t>((dcb.fbFlowReplace & ~fl::kRtsModeMask) |
                                                      fl::kRtsInputHandshake);
    } else if (rtsMode == fl::kRtsInputHandshake || rtsMode == fl::kRtsToggle) {
        // Without RTS/CTS, a mode in which the driver switches RTS by itself gives way to steadily
        // on. RTS modes other than these two are kept.
        dcb.fbFlowReplace =
            static_cast<std::uint8_t>((dcb.fbFlowReplace & ~fl::kRtsModeMask) | fl::kRtsOn);
    }
    if (flow == Flow::kXonXoff) {
        dcb.fbFlowReplace |= fl::kAutoTransmit | fl::kAutoReceive;
    }
    return dcb;
}

} // namespace

// Accepts one digit from 5 to 8, one capital parity letter and then exactly 1, 1.5 or 2. The whole
// rest is compared, so 8N1x is refused. For 5N1.5 the digit gives 5 data bits, N no parity, and
// the rest "1.5" one and a half stop bits.
std::optional<Frame> parseFrame(std::string_view text) {
    if (text.size() < 3) {
        return std::nullopt;
    }
    Frame f;
    if (text[0] < '5' || text[0] > '8') {
        return std::nullopt;
    }
    f.dataBits = static_cast<std::uint8_t>(text[0] - '0');
    switch (text[1]) {
    case 'N':
        f.parity = serial::parity::kNone;
        break;
    case 'O':
        f.parity = serial::parity::kOdd;
        break;
    case 'E':
        f.parity = serial::parity::kEven;
        break;
    case 'M':
        f.parity = serial::parity::kMark;
        break;
    case 'S':
        f.parity = serial::parity::kSpace;
        break;
    default:
        return std::nullopt;
    }
    const std::string_view stop = text.substr(2);
    if (stop == "1") {
        f.stopBits = serial::stop_bits::kOne;
    } else if (stop == "1.5") {
        f.stopBits = serial::stop_bits::kOneAndHalf;
    } else if (stop == "2") {
        f.stopBits = serial::stop_bits::kTwo;
    } else {
        return std::nullopt;
    }
    return f;
}

std::string frameText(const Frame& frame) {
    // Indexed by the parity number itself, so the letters must stay in the order of the
    // serial::parity values. A number past the end prints as a question mark.
    static constexpr std::array<char, 5> kParity{'N', 'O', 'E', 'M', 'S'};
    std::string text(1, static_cast<char>('0' + frame.dataBits));
    text += frame.parity < kParity.size() ? kParity[frame.parity] : '?';
    text += frame.stopBits == serial::stop_bits::kOneAndHalf ? "1.5"
            : frame.stopBits == serial::stop_bits::kTwo      ? "2"
                                                             : "1";
    return text;
}

// 8N1 gives 1 + 8 + 0 + 1 = 10 bits, 7E2 gives 1 + 7 + 1 + 2 = 11, and 5N1.5 gives 7.5, which is
// why the result is a double.
double bitsPerCharacter(const Frame& frame) {
    const double stop = frame.stopBits == serial::stop_bits::kOneAndHalf ? 1.5
                        : frame.stopBits == serial::stop_bits::kTwo      ? 2.0
                                                                         : 1.0;
    return 1.0 + frame.dataBits + (frame.parity != serial::parity::kNone ? 1.0 : 0.0) + stop;
}

EndState readEnd(HFILE handle) {
    EndState s;
    s.handle = handle;
    // The extended request is tried first because it also tells the fraction of the rate. A driver
    // that refuses it is asked the plain one, and the fraction then stays 0.
    if (const auto q = query<serial::QryExBitRate>(handle, ASYNC_EXTGETBAUDRATE)) {
        s.rate.CurrentBitRate = q->CurrentBitRate;
        s.rate.FractCurrentBitRate = q->FractCurrentBitRate;
        s.haveRate = true;
    } else if (const auto b = query<serial::BitRate>(handle, ASYNC_GETBAUDRATE)) {
        s.rate.CurrentBitRate = b->usBitRate;
        s.haveRate = true;
    }
    if (const auto l = query<serial::LineControl>(handle, ASYNC_GETLINECTRL)) {
        s.line = {l->bDataBits, l->bParity, l->bStopBits};
        s.haveLine = true;
    }
    if (const auto d = query<serial::DcbInfo>(handle, ASYNC_GETDCBINFO)) {
        s.dcb = *d;
        s.haveDcb = true;
    }
    return s;
}

// Sets rate, framing and control block in that order and stops at the first refusal, naming the
// request in `step`. Settings made before the refusal remain in force, so the caller still needs
// putBack() with the same `found`.
SetupResult applyRequest(const EndState& found, const LineRequest& request) {
    SetupResult result;
    const HFILE h = found.handle;
    if (request.rate) {
        const double rate = *request.rate;
        // A whole rate such as 57600 goes by 41h, which more drivers may know; 134.5 needs 43h for
        // its fraction.
        const bool whole = rate == std::floor(rate) && rate <= 65535;
        result.rc =
            whole ? set(h, ASYNC_SETBAUDRATE, serial::BitRate{static_cast<std::uint16_t>(rate)})
                  : set(h, ASYNC_EXTSETBAUDRATE, extRate(rate));
        if (result.rc != 0) {
            result.step = whole ? "41h" : "43h";
            return result;
        }
    }
    if (request.frame) {
        const serial::LineSettings line{request.frame->dataBits, request.frame->parity,
                                        request.frame->stopBits};
        if ((result.rc = set(h, ASYNC_SETLINECTRL, line)) != 0) {
            result.step = "42h";
            return result;
        }
    }
    // withFlow() edits the block that was read. Without one, a block of defaults would overwrite
    // timeouts and replacements nobody had saved.
    if (found.haveDcb) {
        if ((result.rc = set(h, ASYNC_SETDCBINFO, withFlow(found.dcb, request.flow))) != 0) {
            result.step = "53h";
            return result;
        }
    }
    // What the end has now, as its driver reads it back.
    const EndState now = readEnd(h);
    result.settings.rate =
        now.haveRate ? rateOf(now.rate.CurrentBitRate, now.rate.FractCurrentBitRate) : 0;
    result.settings.frame = {now.line.bDataBits, now.line.bParity, now.line.bStopBits};
    result.settings.dcb = now.dcb;
    return result;
}

bool putBack(const EndState& found) {
    bool ok = true;
    const HFILE h = found.handle;
    if (found.haveDcb) {
        // The request stands to the left of `&& ok`, so it is made even after an earlier one
        // failed; the other way round, one failure would skip the rest. The same holds for the two
        // below.
        ok = set(h, ASYNC_SETDCBINFO, found.dcb) == 0 && ok;
    }
    if (found.haveLine) {
        ok = set(h, ASYNC_SETLINECTRL, found.line) == 0 && ok;
    }
    if (found.haveRate) {
        // With fraction 0 the plain request is used, so an end that answered just the plain query
        // is also put back with the plain one.
        const bool whole = found.rate.FractCurrentBitRate == 0;
        ok = (whole ? set(h, ASYNC_SETBAUDRATE, serial::BitRate{found.rate.CurrentBitRate})
                    : set(h, ASYNC_EXTSETBAUDRATE, found.rate)) == 0 &&
             ok;
    }
    return ok;
}

} // namespace qpm::traffic
