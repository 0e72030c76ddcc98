// The process services: tones, the exit list, DosExit, and running the program as a process.
#include "dos/process.h"

#include "dos/handle_table.h"
#include "qpm/pmdos.h"

#include <algorithm>
#include <vector>

namespace qpm::dos {

namespace {

// Carries DosExit's code out of the program to runProgram; nothing else catches it.
struct ExitRequest {
    ULONG code;
};

struct Process {
    FailureSwitches switches;
    ToneSink tones = nullptr;
    std::vector<PFNEXITLIST> exitList;
};

Process& process() {
    static Process p;
    return p;
}

constexpr ULONG kTerminatedNormally = 0;

void runExitList() {
    // Taken out first: a routine that adds or removes routines changes the next process's list.
    const std::vector<PFNEXITLIST> routines = std::move(process().exitList);
    process().exitList.clear();
    for (const PFNEXITLIST routine : routines) {
        try {
            routine(kTerminatedNormally);
        } catch (const ExitRequest&) {
            // DosExit inside an exit routine ends that routine only.
        }
    }
}

} // namespace

void setFailureSwitches(const FailureSwitches& switches) {
    process().switches = switches;
}

void setToneSink(ToneSink sink) {
    process().tones = sink;
}

int runProgram(LONG (*entry)()) {
    int code = 0;
    try {
        code = static_cast<int>(entry());
    } catch (const ExitRequest& exit) {
        code = static_cast<int>(exit.code);
    }
    runExitList();
    closeAllHandles();
    return code;
}

} // namespace qpm::dos

using namespace qpm;

APIRET DosBeep(ULONG frequency, ULONG duration) {
    if (dos::ToneSink sink = dos::process().tones) {
        sink(frequency, duration);
    }
    return NO_ERROR;
}

APIRET DosExitList(ULONG ordercode, PFNEXITLIST pfn) {
    auto& list = dos::process().exitList;
    const auto found = std::find(list.begin(), list.end(), pfn);
    switch (ordercode & 0xFF) { // the order byte above it is not used: routines run as added
    case EXLST_ADD:
        if (pfn == nullptr || dos::process().switches.exitList) {
            return ERROR_INVALID_PARAMETER;
        }
        if (found == list.end()) {
            list.push_back(pfn);
        }
        return NO_ERROR;
    case EXLST_REMOVE:
        if (found == list.end()) {
            return ERROR_INVALID_PARAMETER;
        }
        list.erase(found);
        return NO_ERROR;
    case EXLST_EXIT:
        return NO_ERROR; // the running routine is done; runProgram goes on to the next
    default:
        return ERROR_INVALID_PARAMETER;
    }
}

[[noreturn]] VOID DosExit(ULONG /*action*/, ULONG result) {
    throw dos::ExitRequest{result};
}
