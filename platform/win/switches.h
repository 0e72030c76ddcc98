// Machine switches that make start-up services fail, and a full reset of the window services.
//
// They stand for a machine that is out of resources; tests use them to walk the program's
// start-up failure paths. Nothing in normal operation sets them.
#pragma once

namespace qpm::win {

struct FailureSwitches {
    bool initialize = false;     // WinInitialize answers 0
    bool createMsgQueue = false; // WinCreateMsgQueue answers 0
    bool registerClass = false;  // WinRegisterClass answers FALSE
    bool createWindow = false;   // WinCreateStdWindow answers NULLHANDLE
};

void setFailureSwitches(const FailureSwitches& switches);

// Destroys every window, empties the queue, forgets classes, the front end stays as set.
void resetWindowServices();

} // namespace qpm::win
