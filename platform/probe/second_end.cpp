#include "probe/second_end.h"

#include "probe/classify.h"
#include "probe/trials.h"
#include "serial/packets.h"

#include <cstdio>
#include <thread>

namespace qpm::probe {

namespace {

using namespace serial;
using namespace std::chrono_literals;

constexpr int kLooks = 250;         // a line or byte on its way: at most this many looks
constexpr auto kBetweenLooks = 2ms; // ... this far apart
constexpr auto kBreakLength = 50ms; // longer than a character at 300 bit/s
// How long a held byte is watched for at the far end before 48h lets it go: several
// characters' time at 300 bit/s.
constexpr int kHoldLooks = 50;

double ms(const Answer& a) {
    return std::chrono::duration<double, std::milli>(a.took).count();
}

std::string hex16(std::uint16_t v) {
    char text[8];
    std::snprintf(text, sizeof text, "%04Xh", v);
    return text;
}

class Check {
  public:
    Check(Requester& near, Requester& far, const ProbeSettings& s)
        : near_(near), far_(far), settings_(s) {}

    // A pause function in the settings replaces the real sleep, so the polling loops can run
    // without waiting.
    void pause(std::chrono::milliseconds d) const {
        if (settings_.pause) {
            settings_.pause(d);
        } else {
            std::this_thread::sleep_for(d);
        }
    }

    std::optional<std::uint8_t> modemInput() {
        const Answer a = far_.call(0x67, {}, ModemInput::kSize);
        if (!a.ok()) {
            farLinesMissing_ = a.notThere();
            return std::nullopt;
        }
        return a.data[0];
    }

    // The far end's receive queue count, or nothing; `absent` says whether it has none (22).
    std::optional<std::uint16_t> farQueued(bool& absent) {
        const Answer a = far_.call(0x68, {}, RxQueue::kSize);
        absent = a.notThere();
        if (!a.ok()) {
            return std::nullopt;
        }
        return decode<RxQueue>(a.data)->cch;
    }

    // Looks until the far end's input lines satisfy `want` or the looks run out.
    std::optional<std::uint8_t> waitForLines(std::uint8_t mask, std::uint8_t want) {
        // Ends at once when a read fails. When the looks run out it answers the last state read,
        // so the caller has to test the mask again to tell success from a time-out.
        std::optional<std::uint8_t> lines;
        for (int i = 0; i < kLooks; ++i) {
            lines = modemInput();
            if (!lines || (*lines & mask) == want) {
                return lines;
            }
            pause(kBetweenLooks);
        }
        return lines;
    }

    // A failed read gives 0, the same as a word with no bits set.
    std::uint16_t word(Requester& end, std::uint8_t query) {
        const Answer a = end.call(query, {}, 2);
        return a.ok() ? decode<ComEvent>(a.data)->usComEvent : 0;
    }

    // The event word (cleared by reading) of both ends since the last look, and their errors.
    std::string words() {
        // Adds the events that brk() took from the far end while polling; without them the text
        // would lack the very break it reports.
        std::uint16_t farEvents = events_ | word(far_, 0x72);
        const std::uint16_t farErrors = word(far_, 0x6D);
        events_ = 0;
        std::string text = "far end: events " + hex16(farEvents) + ", errors " + hex16(farErrors);
        // With one Requester for both ends a second read would only find the words just cleared.
        if (&near_ != &far_) {
            text += "; near end: events " + hex16(word(near_, 0x72)) + ", errors " +
                    hex16(word(near_, 0x6D));
        }
        return text;
    }

    // Only `signal` moves: raising it sends an off mask of all ones, which drops nothing, and
    // dropping it sends an off mask with just that bit zero.
    Answer setSignal(std::uint8_t signal, bool on) {
        const ModemStatus m{on ? signal : std::uint8_t{0},
                            on ? std::uint8_t{0xFF} : static_cast<std::uint8_t>(0xFF & ~signal)};
        std::vector<std::uint8_t> parm(ModemStatus::kSize);
        encode(m, parm);
        return near_.call(0x46, parm, ComError::kSize);
    }

    // An output line switched on and off, and the input lines that must follow it.
    // A primary input (DSR for DTR, CTS for RTS) that does not follow is a claim the port does
    // not keep; DCD is wired to DTR by some plugs and cables only.
    struct Input {
        std::uint8_t mask;
        const char* name;
        bool primary;
    };
    void line(std::uint8_t signal, const char* signalName, std::initializer_list<Input> inputs) {
        struct Seen {
            bool on = true, off = true, read = true;
        };
        std::vector<Seen> seen(inputs.size());
        double took = 0;
        for (bool on : {true, false}) {
            const Answer a = setSignal(signal, on);
            took = ms(a);
            if (!a.ok()) {
                for (const auto& [mask, name, primary] : inputs) {
                    rows_.push_back({0x46, std::string(signalName) + " to " + name, "on, off",
                                     failureVerdict(a), "46h " + rcText(a), took});
                }
                return;
            }
            std::size_t i = 0;
            for (const auto& [mask, name, primary] : inputs) {
                const auto lines = waitForLines(mask, on ? mask : 0);
                Seen& s = seen[i++];
                if (!lines) {
                    s.read = false;
                } else if (((*lines & mask) != 0) != on) {
                    (on ? s.on : s.off) = false;
                }
            }
        }
        const std::string after = words();
        std::size_t i = 0;
        for (const auto& [mask, name, primary] : inputs) {
            const Seen& s = seen[i++];
            Row row{0x46,      std::string(signalName) + " to " + name,
                    "on, off", Verdict::kHonoured,
                    after,     took};
            if (!s.read && farLinesMissing_) {
                // Nothing there to see the line with: no answer about this port.
                row.verdict = Verdict::kNotWired;
                row.detail = "the far end has no modem input lines (67h rc 22)";
            } else if (!s.read) {
                row.verdict = Verdict::kFails;
                row.detail = "67h did not answer at the far end";
            } else if (!s.on && !s.off) {
                row.verdict = primary ? Verdict::kClaimsButDoesNot : Verdict::kNotWired;
                row.detail = std::string(name) + " does not follow " + signalName + "; " + after;
            } else if (!s.on || !s.off) {
                // The line follows one way only: held up (or down) by something else.
                row.verdict = primary ? Verdict::kClaimsButDoesNot : Verdict::kNotWired;
                row.detail = std::string(name) + " stays " + (s.on ? "on" : "off") + "; " + after;
            }
            rows_.push_back(std::move(row));
        }
    }

    void byte() {
        bool absent = false;
        const std::uint16_t queued = farQueued(absent).value_or(0);
        std::vector<std::uint8_t> parm = {0x55, 0, 0, 0};
        const Answer a = near_.call(0x44, parm, 0);
        Row row{0x44, "byte sent arrives", "55h", Verdict::kHonoured, {}, ms(a)};
        if (!a.ok()) {
            row.verdict = failureVerdict(a);
            row.detail = "44h " + rcText(a);
            rows_.push_back(std::move(row));
            return;
        }
        if (absent) {
            row.verdict = Verdict::kNotThere;
            row.detail = "the far end has no receive queue to look at (68h rc 22)";
            rows_.push_back(std::move(row));
            return;
        }
        const bool arrived = arrives(queued, kLooks);
        row.detail = words();
        if (!arrived) {
            row.verdict = Verdict::kClaimsButDoesNot;
            row.detail = "accepted, but nothing reached the far end's receive queue; " + row.detail;
        }
        rows_.push_back(std::move(row));
    }

    // Whether the far end's receive queue grows past `queued` within `looks`.
    bool arrives(std::uint16_t queued, int looks) {
        for (int i = 0; i < looks; ++i) {
            bool absent = false;
            const auto now = farQueued(absent);
            if (now && *now > queued) {
                return true;
            }
            pause(kBetweenLooks);
        }
        return false;
    }

    // 47h holds the transmitter: a byte sent with 44h meanwhile must wait in the driver and
    // reach the far end only after 48h.
    void hold() {
        constexpr const char* kName = "byte held by 47h until 48h";
        bool absent = false;
        const std::uint16_t queued = farQueued(absent).value_or(0);
        const Answer held = near_.call(0x47, {}, 0);
        Row row{0x47, kName, "5Ah", Verdict::kHonoured, {}, ms(held)};
        if (!held.ok()) {
            row.verdict = failureVerdict(held);
            row.detail = "47h " + rcText(held);
            rows_.push_back(std::move(row));
            return;
        }
        if (absent) {
            (void)near_.call(0x48, {}, 0);
            row.verdict = Verdict::kNotThere;
            row.detail = "the far end has no receive queue to look at (68h rc 22)";
            rows_.push_back(std::move(row));
            return;
        }
        std::vector<std::uint8_t> parm = {0x5A, 0, 0, 0};
        const Answer sent = near_.call(0x44, parm, 0);
        const bool early = sent.ok() && arrives(queued, kHoldLooks);
        const Answer released = near_.call(0x48, {}, 0);
        if (!sent.ok() || !released.ok()) {
            row.verdict = failureVerdict(sent.ok() ? released : sent);
            row.detail = sent.ok() ? "48h " + rcText(released) : "44h " + rcText(sent);
            rows_.push_back(std::move(row));
            return;
        }
        const bool late = !early && arrives(queued, kLooks);
        row.detail = words();
        if (early) {
            row.verdict = Verdict::kClaimsButDoesNot;
            row.detail = "the byte reached the far end during the hold; " + row.detail;
        } else if (!late) {
            row.verdict = Verdict::kClaimsButDoesNot;
            row.detail = "the byte never reached the far end, not even after 48h; " + row.detail;
        }
        rows_.push_back(std::move(row));
    }

    void brk() {
        (void)words(); // what was pending before
        if (far_.call(0x72, {}, ComEvent::kSize).notThere()) {
            // Nothing there to see a break with; no break is sent.
            rows_.push_back({0x4B, "break seen at the far end", "on, off", Verdict::kNotThere,
                             "the far end has no event word to look at (72h rc 22)", 0});
            return;
        }
        const Answer on = near_.call(0x4B, {}, ComError::kSize);
        Row row{0x4B, "break seen at the far end", "on, off", Verdict::kHonoured, {}, ms(on)};
        if (!on.ok()) {
            row.verdict = failureVerdict(on);
            row.detail = "4Bh " + rcText(on);
            rows_.push_back(std::move(row));
            return;
        }
        pause(kBreakLength);
        (void)near_.call(0x45, {}, ComError::kSize);
        for (int i = 0; i < kLooks && (events_ & com_event::kBreak) == 0; ++i) {
            events_ |= word(far_, 0x72);
            if ((events_ & com_event::kBreak) == 0) {
                pause(kBetweenLooks);
            }
        }
        const bool seen = (events_ & com_event::kBreak) != 0;
        row.detail = words();
        if (!seen) {
            row.verdict = Verdict::kClaimsButDoesNot;
            row.detail = "accepted, but the far end saw no break; " + row.detail;
        }
        rows_.push_back(std::move(row));
    }

    // Without --lines the lines and the break stay as they are: those checks are listed as
    // skipped, as the trials that would move them are.
    void skipped(std::uint8_t function, const char* name) {
        // The names match the rows that the real checks would give, so a report lists the same
        // checks with and without --lines.
        rows_.push_back({function, name, "on, off", Verdict::kSkipped, kNeedsLines, 0});
    }

    std::vector<Row> run() {
        (void)words();
        if (settings_.lines) {
            line(modem_out::kDtr, "DTR",
                 {{modem_in::kDsr, "DSR", true}, {modem_in::kDcd, "DCD", false}});
            line(modem_out::kRts, "RTS", {{modem_in::kCts, "CTS", true}});
        } else {
            skipped(0x46, "DTR to DSR");
            skipped(0x46, "DTR to DCD");
            skipped(0x46, "RTS to CTS");
        }
        byte();
        hold();
        if (settings_.lines) {
            brk();
        } else {
            skipped(0x4B, "break seen at the far end");
        }
        return std::move(rows_);
    }

  private:
    Requester& near_;
    Requester& far_;
    const ProbeSettings& settings_;
    std::uint16_t events_ = 0;
    bool farLinesMissing_ = false; // the far end's 67h answered 22
    std::vector<Row> rows_;
};

} // namespace

std::vector<Row> checkSecondEnd(Requester& near, Requester& far, const ProbeSettings& settings) {
    return Check(near, far, settings).run();
}

} // namespace qpm::probe
