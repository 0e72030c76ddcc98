/*
 * Sends one ASYNC request at a time to an open handle, times it with the given clock and keeps the
 * running counts. The limit is compared after the call has returned, so a slow request is marked
 * late but not cut short.
 */
#include "probe/requester.h"

#include "qpm/devioctl.h"
#include "qpm/pmdos.h"

namespace qpm::probe {

Clock steadyClock() {
    return [] { return std::chrono::steady_clock::now(); };
}

Requester::Requester(HFILE handle, Clock clock, std::chrono::nanoseconds limit)
    : handle_(handle), clock_(std::move(clock)), limit_(limit) {}

Answer Requester::call(std::uint8_t function, std::span<const std::uint8_t> parm,
                       std::size_t dataLength) {
    std::vector<std::uint8_t> parmCopy(parm.begin(), parm.end());
    Answer answer;
    answer.data.assign(dataLength, 0);
    ULONG parmLen = static_cast<ULONG>(parmCopy.size());
    ULONG dataLen = static_cast<ULONG>(dataLength);
    const auto start = clock_();
    answer.rc = DosDevIOCtl(handle_, IOCTL_ASYNC, function,
                            parmCopy.empty() ? nullptr : parmCopy.data(), parmLen, &parmLen,
                            answer.data.empty() ? nullptr : answer.data.data(), dataLen, &dataLen);
    answer.took = clock_() - start;
    answer.timedOut = answer.took > limit_;
    ++requests_;
    if (answer.ok()) {
        ++answered_;
    }
    // A refusal such as 22 also resets the run, since the device did respond; success that came
    // too late extends it.
    failingInARow_ = answer.failed() ? failingInARow_ + 1 : 0;
    return answer;
}

} // namespace qpm::probe
