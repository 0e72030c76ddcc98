/*
 * Sends a request to the open port, times it and turns the outcome into an Answer. The reason
 * comes from the watch when it has one, otherwise from the meaning of the return code. The
 * counters are updated last, from the finished Answer.
 */
#include "probe/requester.h"

#include "probe/reason_watch.h"
#include "qpm/devioctl.h"
#include "qpm/pmdos.h"
#include "serial/result.h"

namespace qpm::probe {

Clock steadyClock() {
    return [] { return std::chrono::steady_clock::now(); };
}

Requester::Requester(HFILE handle, Clock clock, std::chrono::nanoseconds limit,
                     ReasonWatch* reasons)
    : handle_(handle), clock_(std::move(clock)), limit_(limit), reasons_(reasons) {}

Answer Requester::call(std::uint8_t function, std::span<const std::uint8_t> parm,
                       std::size_t dataLength) {
    std::vector<std::uint8_t> parmCopy(parm.begin(), parm.end());
    Answer answer;
    // The reply keeps this length, zeros where the driver wrote nothing, as dataLen is not used to
    // shrink it.
    answer.data.assign(dataLength, 0);
    ULONG parmLen = static_cast<ULONG>(parmCopy.size());
    ULONG dataLen = static_cast<ULONG>(dataLength);
    if (reasons_ != nullptr) {
        (void)reasons_->take(); // nothing of an earlier request
    }
    const auto start = clock_();
    answer.rc = DosDevIOCtl(handle_, IOCTL_ASYNC, function,
                            parmCopy.empty() ? nullptr : parmCopy.data(), parmLen, &parmLen,
                            answer.data.empty() ? nullptr : answer.data.data(), dataLen, &dataLen);
    answer.took = clock_() - start;
    answer.timedOut = answer.took > limit_;
    if (reasons_ != nullptr) {
        answer.reason = reasons_->take();
    }
    if (answer.reason.empty() && answer.rc != serial::kOk) {
        answer.reason = serial::rcMeaning(answer.rc);
    }
    ++requests_;
    if (answer.ok()) {
        ++answered_;
    }
    // An in-time refusal such as 22 ends the run of failures; a success past the limit lengthens
    // it.
    failingInARow_ = answer.failed() ? failingInARow_ + 1 : 0;
    return answer;
}

} // namespace qpm::probe
