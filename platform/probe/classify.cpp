/*
 * Sorts a tried request into a verdict by comparing its answer with snapshots taken before and
 * after it. judge() takes failures first, then refusals, then accepted requests, whose expected
 * fields are checked before any side effects. The text helpers word the detail that goes with the
 * verdict.
 */
#include "probe/classify.h"

#include <algorithm>
#include <cstdio>

namespace qpm::probe {

namespace {

bool listed(const std::vector<Field>& fields, Field f) {
    return std::find(fields.begin(), fields.end(), f) != fields.end();
}

} // namespace

std::string rcText(const Answer& a) {
    // A time-out is worded by its duration alone, leaving out `rc` and `reason`.
    if (a.timedOut) {
        char text[48];
        std::snprintf(text, sizeof text, "no answer within %.1f s",
                      std::chrono::duration<double>(a.took).count());
        return text;
    }
    std::string text = "rc " + std::to_string(a.rc);
    if (!a.reason.empty()) {
        text.append(" (").append(a.reason).append(")");
    }
    return text;
}

// Only for an answer that is not 0: the code is not tested here, so a success would come out as
// refused.
Verdict failureVerdict(const Answer& a) {
    if (a.failed()) {
        return Verdict::kFails;
    }
    return a.notThere() ? Verdict::kNotThere : Verdict::kRefused;
}

std::string describeFields(const std::vector<Field>& fields, const Snapshot& snap) {
    std::string text;
    for (Field f : fields) {
        if (!text.empty()) {
            text += ", ";
        }
        text += fieldName(f);
        text += ' ';
        const auto v = snap[f];
        text += v ? formatValue(f, *v) : "unknown";
    }
    return text;
}

Judgement judge(const Trial& trial, const Answer& answer, const Snapshot& before,
                const Snapshot& after) {
    // Compared before the answer is looked at, since a failed or refused request may have changed
    // the port too.
    const std::vector<Field> changed = changedFields(before, after);
    if (answer.failed()) {
        std::string detail = rcText(answer);
        if (!changed.empty()) {
            detail += "; changed: " + describeFields(changed, after);
        }
        return {Verdict::kFails, detail};
    }
    if (answer.rc != serial::kOk) {
        // A refusal that still moved a setting gets a verdict of its own, ahead of the plain one.
        if (!changed.empty()) {
            return {Verdict::kChangedThoughRefused,
                    rcText(answer) + "; changed: " + describeFields(changed, after)};
        }
        return {failureVerdict(answer), rcText(answer)};
    }
    // Accepted: every field asked for must read back as asked.
    std::vector<Field> unread;
    // Collects the fields that read back with another value, while `unread` takes those with no
    // value to compare.
    std::string otherwise;
    for (const Expectation& e : trial.expect) {
        const auto v = after[e.field];
        if (!v) {
            unread.push_back(e.field);
        } else if (*v != e.value) {
            if (!otherwise.empty()) {
                otherwise += ", ";
            }
            otherwise += std::string(fieldName(e.field)) + " reads " + formatValue(e.field, *v);
        }
    }
    // A wrong value outweighs a missing one: if one field reads otherwise and another is unread,
    // the verdict is kClaimsButDoesNot.
    if (!otherwise.empty()) {
        return {Verdict::kClaimsButDoesNot, otherwise};
    }
    if (!unread.empty()) {
        char query[8];
        // Only the first unread field's query is named; 0x73 gives "73h".
        std::snprintf(query, sizeof query, "%02Xh", queryOf(unread.front()));
        return {Verdict::kFails, std::string("accepted, but ") + query + " did not answer"};
    }
    // Another field that changed is coupled, unless the packet itself set it so (it carries
    // every field of its layout, the earlier trial's value put back among them).
    std::vector<Field> coupled;
    for (Field f : changed) {
        const bool asked = std::any_of(trial.expect.begin(), trial.expect.end(),
                                       [&](const Expectation& e) { return e.field == f; });
        const bool carried =
            std::any_of(trial.carries.begin(), trial.carries.end(),
                        [&](const Expectation& e) { return e.field == f && e.value == *after[f]; });
        // A DTR or RTS mode that changes drives its line.
        const bool driven =
            (f == Field::kDtr && before[Field::kDtrMode] != after[Field::kDtrMode]) ||
            (f == Field::kRts && before[Field::kRtsMode] != after[Field::kRtsMode]);
        // One of these four reasons is enough to excuse a change.
        if (!asked && !carried && !driven && !listed(trial.alsoMoves, f)) {
            coupled.push_back(f);
        }
    }
    if (!coupled.empty()) {
        return {Verdict::kCoupled, "also changed: " + describeFields(coupled, after)};
    }
    // Side effects the trial allows for leave no detail, so the text stays empty.
    return {Verdict::kHonoured, {}};
}

} // namespace qpm::probe
