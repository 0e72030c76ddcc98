#include "launcher/connection.h"

#include "dos/process.h"

namespace qpm::launcher {
namespace {

// DosBeep's sink is a plain function, so the front end that sounds it is held here while a run
// lasts.
win::FrontEnd* toneTarget = nullptr;

void soundTone(ULONG frequency, ULONG milliseconds) {
    if (toneTarget) {
        toneTarget->tone(frequency, milliseconds);
    }
}

} // namespace

Connection::Connection(win::FrontEnd& frontEnd, dos::TraceSink* trace,
                       dos::SlowRequestObserver* slowRequests) {
    toneTarget = &frontEnd;
    win::setFrontEnd(&frontEnd);
    dos::setToneSink(&soundTone);
    dos::setTraceSink(trace);
    dos::setSlowRequestObserver(slowRequests);
}

Connection::~Connection() {
    dos::setSlowRequestObserver(nullptr);
    dos::setTraceSink(nullptr);
    dos::setToneSink(nullptr);
    win::setFrontEnd(nullptr);
    toneTarget = nullptr;
}

} // namespace qpm::launcher
