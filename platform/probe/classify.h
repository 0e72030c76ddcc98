// Sorting one tried request into its verdict, from its return code and the settings before and
// after it.
#pragma once

#include "probe/fields.h"
#include "probe/report.h"
#include "probe/requester.h"
#include "probe/trials.h"

#include <string>

namespace qpm::probe {

struct Judgement {
    Verdict verdict;
    std::string detail;
};

// `after` is read once the request has returned; a field `after` does not know (its query failed)
// can confirm nothing.
Judgement judge(const Trial& trial, const Answer& answer, const Snapshot& before,
                const Snapshot& after);

// "rc 31 (connection refused)", "no answer within 2.0 s": how a request failed.
std::string rcText(const Answer& answer);

// A request that did not answer 0: 31 or a time-out fails, 22 is not there, any other code
// refuses.
Verdict failureVerdict(const Answer& answer);

// "parity mark, stop bits 2": fields with their values in `snap`.
std::string describeFields(const std::vector<Field>& fields, const Snapshot& snap);

} // namespace qpm::probe
