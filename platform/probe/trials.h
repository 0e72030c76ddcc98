// The values a probe tries: for every settable function a few that differ from the port's own
// and are legal in the function's range, each with what its query must then show.
#pragma once

#include "probe/fields.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace qpm::probe {

struct Expectation {
    Field field;
    std::uint32_t value;
};

struct Trial {
    std::uint8_t function = 0;
    std::vector<std::uint8_t> parm;
    std::size_t dataLength = 0;
    std::string tried;                // "7N1", "DTR mode handshake", ...
    std::vector<Expectation> expect;  // what the queries must show afterwards
    std::vector<Expectation> carries; // every other field the packet holds, as it holds it
    std::vector<Field> alsoMoves;     // fields the function moves by its nature (41h: 63h)
    bool movesLines = false;          // switches DTR/RTS or sends a break: needs --lines
};

// Why a step that switches DTR or RTS or sends a break was not tried.
inline constexpr const char* kNeedsLines = "moves the modem lines or sends a break: needs --lines";

struct TrialGroup {
    std::uint8_t function = 0;
    std::string name;
    std::vector<Trial> trials;
    std::string skipped; // why the group is not tried (its setting could not be read), or empty
};

// The trials for a port that reads as `original`, in the order they run.
std::vector<TrialGroup> planTrials(const Snapshot& original);

// "set bit rate", "query line control", ... for every function of category 1 the probe sends.
const char* functionName(std::uint8_t function);

} // namespace qpm::probe
