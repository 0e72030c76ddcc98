/*
 * Sends each snapshot query in turn and takes in the successful answers; a failed one adds
 * nothing.
 */
#include "probe/snapshot_reader.h"

namespace qpm::probe {

Snapshot readSnapshot(Requester& port) {
    Snapshot snap;
    for (std::uint8_t query : kSnapshotQueries) {
        const Answer a = port.call(query, {}, queryLength(query));
        if (a.ok()) {
            takeAnswer(snap, query, a.data);
        }
    }
    return snap;
}

} // namespace qpm::probe
