/*
 * Holds the latest traced reason while registered as the trace sink; a line without one clears it,
 * and take() empties it.
 */
#include "probe/reason_watch.h"

#include <utility>

namespace qpm::probe {

ReasonWatch::ReasonWatch() {
    dos::setTraceSink(this);
}

ReasonWatch::~ReasonWatch() {
    dos::setTraceSink(nullptr);
}

void ReasonWatch::traceLine(std::string_view) {
    last_.clear();
}

void ReasonWatch::traceWithReason(std::string_view, std::string_view reason) {
    last_ = reason;
}

std::string ReasonWatch::take() {
    return std::exchange(last_, {});
}

} // namespace qpm::probe
