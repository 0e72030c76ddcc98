// The settings a traffic run gives both ends of the line, and putting back what it found.
#pragma once

#include "serial/packet_layouts.h"

#include "qpm/pmtypes.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qpm::traffic {

enum class Flow { kNone, kRtsCts, kXonXoff };

// Framing in the words the probe prints: "8N1", "7E2", "5N1.5".
struct Frame {
    std::uint8_t dataBits = 8;
    std::uint8_t parity = serial::parity::kNone;
    std::uint8_t stopBits = serial::stop_bits::kOne;
};
std::optional<Frame> parseFrame(std::string_view text);
std::string frameText(const Frame& frame);
// Bits on the wire per character: start, data, parity and stop bits.
double bitsPerCharacter(const Frame& frame);

// What the run asks of both ends; an unset field keeps the end's own setting.
struct LineRequest {
    std::optional<double> rate;
    std::optional<Frame> frame;
    Flow flow = Flow::kNone;
};

// One end as the run found it: what it puts back.
struct EndState {
    HFILE handle = 0;
    serial::ExtBitRate rate{};
    bool haveRate = false;
    serial::LineSettings line{};
    bool haveLine = false;
    serial::DcbInfo dcb{};
    bool haveDcb = false;
};

// The settings one end has during the run, read back after they were set.
struct EndSettings {
    double rate = 0;
    Frame frame;
    serial::DcbInfo dcb{};
};

struct SetupResult {
    std::uint32_t rc = 0;
    std::string step; // the request that failed, e.g. "43h"
    EndSettings settings;
};

// Reads what `handle` has now, for putBack().
EndState readEnd(HFILE handle);
// Gives the end what `request` asks (the rest as found) and reads back what it has.
SetupResult applyRequest(const EndState& found, const LineRequest& request);
// Puts back the rate, framing and device control block as found; false when a request failed.
bool putBack(const EndState& found);

} // namespace qpm::traffic
