// One traffic run: a counting pattern sent at full speed through a loopback plug (one
// direction) or a null-modem pair (both directions), through the control-program services, with
// what arrived checked against it and the driver's own words and counters read before and after.
#pragma once

#include "traffic/counting_pattern.h"
#include "traffic/line_setup.h"

#include "serial/line_counters.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qpm::traffic {

struct TrafficSettings {
    int com = 1;  // the port, COMn in the device table
    int peer = 0; // the far end of a null-modem pair, or 0 for a loopback plug on `com`
    LineRequest line;
    // What the far end of a null-modem pair gets instead of `line` (a check's negative control:
    // the far end at another rate must receive damage).
    std::optional<LineRequest> peerLine;
    std::chrono::milliseconds duration{std::chrono::seconds(5)};
    // Stop sending after this many bytes in each direction, or what the line carries in
    // `duration` if less; 0: as many as `duration` allows.
    std::uint64_t byteLimit = 0;
    // Read each end only this long after its last read: the receiver held back on purpose.
    std::optional<std::chrono::milliseconds> slowReader;
    std::function<std::chrono::steady_clock::time_point()> now;
    std::function<void(std::chrono::microseconds)> sleep;
    std::function<void(std::string_view)> progress; // one line about every second; may be empty
    std::function<bool()> stopRequested;            // a signal asks to end early; may be empty
};

// One direction of the run: from one end's transmitter to the other end's receiver.
struct Direction {
    std::string from; // "COM1"
    std::string to;
    std::uint64_t sent = 0;
    PatternCounts counts;
    double seconds = 0;        // from the first byte sent to the last one received
    double ceiling = 0;        // characters per second the line can carry at its rate and framing
    bool senderPaused = false; // the sender's transmitter was seen waiting (CTS, XOFF)
    double bytesPerSecond() const {
        return seconds > 0 ? static_cast<double>(counts.received) / seconds : 0;
    }
};

// What one end's driver said of the run.
struct EndReport {
    std::string name;
    EndSettings settings;
    std::uint16_t comError = 0; // 6Dh after the run (the word clears on reading)
    std::uint16_t comEvent = 0; // 72h after the run
    std::optional<serial::LineCounters> countersBefore;
    std::optional<serial::LineCounters> countersAfter;
};

struct TrafficReport {
    std::string portName;     // the ports as the user named them
    std::string peerName;     // empty with a loopback plug
    std::uint32_t openRc = 0; // not 0: an end could not be opened
    std::string failedStep;   // a setting the run could not make, e.g. "COM1 43h rc=87"
    std::string dataError;    // the data path failed: "COM2 DosWrite rc=22"
    Flow flow = Flow::kNone;
    bool slowReader = false;
    std::vector<EndReport> ends;
    std::vector<Direction> directions;
    bool putBack = true; // every end got its settings back
    bool interrupted = false;

    // Every byte arrived as sent, but for losses the run provoked on purpose (a slow reader
    // without flow control).
    bool carriedEverything() const;
};

TrafficReport runTraffic(const TrafficSettings& settings);

} // namespace qpm::traffic
