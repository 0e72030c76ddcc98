/*
 * Sends a counting byte pattern out of one serial port and checks what arrives at the same port or
 * at a second one. The ports are opened, their settings are noted and then changed, and closing
 * puts the noted ones back. Each stream ties a sending end to a receiving end, with the pattern,
 * its checker and the count of bytes sent that writing and checking share. Writes and reads take
 * turns until the time, the byte limit, an error or a stop request ends them. A second loop then
 * collects what is still under way before the counts go into the report.
 */
#include "traffic/traffic_run.h"

#include "dos/data_path.h"
#include "qpm/devioctl.h"
#include "qpm/pmdos.h"
#include "serial/packet_bits.h"

#include <algorithm>
#include <array>
#include <memory>

namespace qpm::traffic {

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::duration_cast;
using std::chrono::milliseconds;

std::string comName(int n) {
    return "COM" + std::to_string(n);
}

// Asks the port for a two-byte answer and joins it low byte first: 34h, 12h becomes 1234h. A
// failed call gives 0, which a caller cannot tell from a word with no bits set.
std::uint16_t queryWord(HFILE handle, std::uint8_t function) {
    std::array<std::uint8_t, 2> data{};
    ULONG parmLen = 0;
    ULONG dataLen = data.size();
    if (DosDevIOCtl(handle, IOCTL_ASYNC, function, nullptr, 0, &parmLen, data.data(), dataLen,
                    &dataLen) != 0) {
        return 0;
    }
    return static_cast<std::uint16_t>(data[0] | (data[1] << 8));
}

std::uint8_t queryStatus(HFILE handle) {
    std::array<std::uint8_t, 1> data{};
    ULONG parmLen = 0;
    ULONG dataLen = data.size();
    if (DosDevIOCtl(handle, IOCTL_ASYNC, ASYNC_GETCOMMSTATUS, nullptr, 0, &parmLen, data.data(),
                    dataLen, &dataLen) != 0) {
        return 0;
    }
    return data[0];
}

// `found` holds the settings read before the run changed any, and closeAll restores from it;
// `settings` holds what applyRequest handed back. `open` tells closeAll which handles still need
// restoring and closing.
struct End {
    int com = 0;
    HFILE handle = 0;
    bool open = false;
    EndState found;
    EndSettings settings;
    Clock::time_point lastRead{};
};

// Both ends are borrowed from the vector in runTraffic, which must keep its size during the run or
// these pointers dangle. With a loopback plug both point to the same End.
struct Stream {
    End* from = nullptr;
    End* to = nullptr;
    std::unique_ptr<CountingPattern> pattern;
    std::unique_ptr<PatternChecker> checker;
    Direction direction;
    Clock::time_point lastArrival{};
    Clock::time_point lastStatusLook{};
    std::uint64_t limit = 0;         // bytes to send at most; 0: as many as the time allows
    std::vector<std::uint8_t> ahead; // the pattern from `sent` on, made but not yet taken
};

// The most offered to a port in one write.
constexpr std::size_t kChunk = 4096;

// Under XON/XOFF the control characters of both ends are reserved, because such a byte among the
// data would be taken for flow control. Other flow settings reserve nothing.
std::vector<std::uint8_t> reservedFor(const End& from, const End& to, Flow flow) {
    if (flow != Flow::kXonXoff) {
        return {};
    }
    return {from.settings.dcb.bXONChar, from.settings.dcb.bXOFFChar, to.settings.dcb.bXONChar,
            to.settings.dcb.bXOFFChar};
}

} // namespace

bool TrafficReport::carriedEverything() const {
    if (openRc != 0 || !failedStep.empty() || !dataError.empty() || interrupted) {
        return false;
    }
    // A slow reader without flow control is expected to lose bytes, so 500 lost ones still pass
    // here, while the same loss under XON/XOFF fails. Damage, duplicates and wrong order fail
    // either way.
    const bool lossProvoked = slowReader && flow == Flow::kNone;
    for (const Direction& d : directions) {
        const PatternCounts& c = d.counts;
        if (c.damaged != 0 || c.duplicated != 0 || c.outOfOrder != 0 ||
            (c.lost != 0 && !lossProvoked)) {
            return false;
        }
    }
    return true;
}

TrafficReport runTraffic(const TrafficSettings& settings) {
    TrafficReport report;
    report.flow = settings.line.flow;
    report.slowReader = settings.slowReader.has_value();
    const auto now = settings.now ? settings.now : [] { return Clock::now(); };
    const auto progress = [&](std::string_view line) {
        if (settings.progress) {
            settings.progress(line);
        }
    };

    std::vector<End> ends(settings.peer != 0 ? 2 : 1);
    ends[0].com = settings.com;
    if (settings.peer != 0) {
        ends[1].com = settings.peer;
    }
    const auto closeAll = [&] {
        for (End& e : ends) {
            if (e.open) {
                // putBack stands left of the && so that it runs for this end even when an earlier
                // one could not be restored. Once false, the flag stays false.
                report.putBack = putBack(e.found) && report.putBack;
                DosClose(e.handle);
                e.open = false;
            }
        }
    };
    // Every end is opened and its settings read before any is changed, so when the second port
    // fails to open, the first has not been altered yet.
    for (End& e : ends) {
        ULONG action = 0;
        const std::string name = comName(e.com);
        const APIRET rc =
            DosOpen(name.c_str(), &e.handle, &action, 0, FILE_NORMAL, OPEN_ACTION_OPEN_IF_EXISTS,
                    OPEN_ACCESS_READWRITE | OPEN_SHARE_DENYNONE, nullptr);
        if (rc != 0) {
            report.openRc = rc;
            report.failedStep = name + " open rc=" + std::to_string(rc);
            closeAll();
            return report;
        }
        e.open = true;
        e.found = readEnd(e.handle);
    }
    for (End& e : ends) {
        const bool far = &e != &ends[0];
        const SetupResult set =
            applyRequest(e.found, far && settings.peerLine ? *settings.peerLine : settings.line);
        if (set.rc != 0) {
            report.failedStep = comName(e.com) + " " + set.step + " rc=" + std::to_string(set.rc);
            closeAll();
            return report;
        }
        e.settings = set.settings;
        (void)queryWord(e.handle, ASYNC_GETCOMMERROR); // the words clear on reading: start clean
        (void)queryWord(e.handle, ASYNC_GETCOMMEVENT);
        EndReport r;
        r.name = comName(e.com);
        r.settings = e.settings;
        r.countersBefore = dos::lineCounters(e.handle);
        report.ends.push_back(r);
    }

    std::vector<Stream> streams;
    const auto addStream = [&](End& from, End& to) {
        Stream s;
        s.from = &from;
        s.to = &to;
        const auto reserved = reservedFor(from, to, settings.line.flow);
        // The narrower end decides the width: with 7 data bits at one end and 8 at the other, the
        // pattern is made for 7.
        s.pattern = std::make_unique<CountingPattern>(
            std::min(from.settings.frame.dataBits, to.settings.frame.dataBits), reserved);
        s.checker = std::make_unique<PatternChecker>(*s.pattern);
        s.direction.from = comName(from.com);
        s.direction.to = comName(to.com);
        s.direction.ceiling = from.settings.rate / bitsPerCharacter(from.settings.frame);
        s.limit = settings.byteLimit;
        if (s.limit != 0 && s.direction.ceiling > 0) {
            // A byte limit or the run's time, whichever comes first: no more than the line
            // carries in that time, or the bytes would still be on their way long after it.
            const double inTime =
                s.direction.ceiling * std::chrono::duration<double>(settings.duration).count();
            // At 960 characters a second for 5 seconds, a limit of 10000 drops to 4800. The lower
            // bound of 1 matters because a limit of 0 would mean no limit at all.
            s.limit = std::clamp<std::uint64_t>(static_cast<std::uint64_t>(inTime), 1, s.limit);
        }
        streams.push_back(std::move(s));
    };
    if (ends.size() == 1) {
        addStream(ends[0], ends[0]);
    } else {
        addStream(ends[0], ends[1]);
        addStream(ends[1], ends[0]);
    }

    // What an earlier user of the line left in the receive queues is no part of this run.
    for (End& e : ends) {
        std::array<std::uint8_t, 4096> stale{};
        // At most 64 reads of 4096 bytes, 262144 in all, so a line that keeps receiving cannot
        // hold the run here.
        for (int i = 0; i < 64; ++i) {
            ULONG got = 0;
            if (DosRead(e.handle, stale.data(), stale.size(), &got) != 0 || got == 0) {
                break;
            }
        }
    }
    const auto start = now();
    for (End& e : ends) {
        e.lastRead = start;
    }
    auto lastProgress = start;
    std::array<std::uint8_t, 4096> buffer{};
    // Empties each end that is due and feeds the bytes to the streams arriving there; the sending
    // loop and the final wait both use it. The first error is kept and later ones do not replace
    // it. `moved` is set here but not cleared, so the caller starts it at false.
    const auto readEnds = [&](Clock::time_point t, bool& moved) {
        for (End& e : ends) {
            // `lastRead` begins at the start of the run, so a slow reader's first read comes one
            // full interval later.
            if (settings.slowReader && t - e.lastRead < *settings.slowReader) {
                continue;
            }
            e.lastRead = t;
            for (;;) {
                ULONG got = 0;
                const APIRET rc = DosRead(e.handle, buffer.data(), buffer.size(), &got);
                if (rc != 0 && report.dataError.empty()) {
                    report.dataError = comName(e.com) + " DosRead rc=" + std::to_string(rc);
                }
                if (rc != 0 || got == 0) {
                    break;
                }
                moved = true;
                for (Stream& s : streams) {
                    if (s.to == &e) {
                        // The checker also gets the number of bytes sent so far. Writes are
                        // counted before readEnds runs, so bytes that loop back at once are
                        // already included.
                        s.checker->feed(std::span(buffer).first(got), s.direction.sent);
                        s.lastArrival = t;
                    }
                }
                if (settings.slowReader) {
                    break; // a slow reader takes one buffer a turn
                }
            }
        }
    };
    const auto sending = [&](const Stream& s) {
        return s.limit == 0 || s.direction.sent < s.limit;
    };
    const auto pace = std::chrono::microseconds(2000);
    bool stopped = false;
    while (!stopped) {
        const auto t = now();
        // A stop request ends only the sending: the wait below still collects late bytes, and the
        // counts are still reported.
        if (settings.stopRequested && settings.stopRequested()) {
            report.interrupted = true;
            break;
        }
        if (!report.dataError.empty()) {
            break; // the port has no data path, or it failed: nothing more to learn
        }
        if (t - start >= settings.duration ||
            std::none_of(streams.begin(), streams.end(), sending)) {
            break;
        }
        bool moved = false;
        for (Stream& s : streams) {
            if (!sending(s)) {
                continue;
            }
            std::size_t n = kChunk;
            if (s.limit != 0) {
                // Near the limit the write shrinks: with a limit of 4800 and 4096 sent, 704 bytes
                // remain.
                n = static_cast<std::size_t>(
                    std::min<std::uint64_t>(n, s.limit - s.direction.sent));
            }
            // The pattern ahead of what was sent, made once: a port that takes a few bytes a
            // turn costs a few bytes' making, not a whole chunk's.
            while (s.ahead.size() < n) {
                // The front of `ahead` is the byte at position `sent`, so with 100 sent and 4000
                // waiting, the next one made is for position 4100.
                s.ahead.push_back(s.pattern->at(s.direction.sent + s.ahead.size()));
            }
            ULONG written = 0;
            const APIRET rc =
                DosWrite(s.from->handle, s.ahead.data(), static_cast<ULONG>(n), &written);
            // The port may take fewer than n bytes. Just those leave the buffer, and `sent` grows
            // by the same number below; if the two drifted apart, the wrong pattern bytes would go
            // out.
            if (rc == 0 && written > 0) {
                s.ahead.erase(s.ahead.begin(), s.ahead.begin() + written);
            }
            if (rc != 0 && report.dataError.empty()) {
                report.dataError = s.direction.from + " DosWrite rc=" + std::to_string(rc);
            }
            if (rc == 0 && written > 0) {
                s.direction.sent += written;
                moved = true;
            }
            // Each stream's status is queried at most once in 10 ms. The flag is not cleared
            // again, so a single wait seen marks the whole run.
            if (t - s.lastStatusLook >= milliseconds(10)) {
                s.lastStatusLook = t;
                namespace st = serial::com_status;
                if ((queryStatus(s.from->handle) & (st::kTxWaitCts | st::kTxWaitXoffReceived)) !=
                    0) {
                    s.direction.senderPaused = true;
                }
            }
        }
        readEnds(t, moved);
        if (t - lastProgress >= std::chrono::seconds(1)) {
            lastProgress = t;
            std::string line;
            for (const Stream& s : streams) {
                line += s.direction.from + "->" + s.direction.to + ": sent " +
                        std::to_string(s.direction.sent) + ", received " +
                        std::to_string(s.checker->counts().received) + "  ";
            }
            progress(line);
        }
        if (!moved) {
            settings.sleep(pace);
        }
    }

    // What is still on its way: read until every byte sent arrived, or the line has been quiet
    // long enough for the slowest queue to have drained.
    double slowest = 1e9;
    for (const Stream& s : streams) {
        slowest = std::min(slowest, s.direction.ceiling > 0 ? s.direction.ceiling : 1e9);
    }
    // The time twice 2048 characters take on the slowest stream: 4096 at 960 a second is about
    // 4.27 seconds.
    const auto drainTime = std::chrono::duration<double>(2.0 * 2048.0 / slowest);
    // Never much longer than the run itself: with damage the counts may never add up.
    const auto quiet = std::max<Clock::duration>(
        std::min<Clock::duration>(duration_cast<Clock::duration>(drainTime),
                                  duration_cast<Clock::duration>(settings.duration)) +
            milliseconds(300),
        settings.slowReader ? *settings.slowReader * 3 : Clock::duration{});
    // For a 5 second run at 960 characters a second, `quiet` is about 4.57 seconds. A slow reader
    // with a 2 second interval raises it to 6, so the gaps between its reads do not pass for a
    // silent line.
    auto lastMoved = now();
    for (;;) {
        const auto t = now();
        const bool all = !report.dataError.empty() ||
                         std::all_of(streams.begin(), streams.end(), [](const Stream& s) {
                             return s.checker->counts().received >= s.direction.sent;
                         });
        if (all || t - lastMoved >= quiet ||
            (settings.stopRequested && settings.stopRequested() && t - lastMoved >= pace * 50)) {
            break;
        }
        bool moved = false;
        readEnds(t, moved);
        if (moved) {
            lastMoved = t;
        } else {
            settings.sleep(pace);
        }
    }

    for (Stream& s : streams) {
        s.direction.counts = s.checker->finish(s.direction.sent);
        // A stream that received nothing still has the zero time point. Using `start` instead
        // gives 0 seconds, for which bytesPerSecond answers 0 rather than dividing.
        const auto last = s.lastArrival == Clock::time_point{} ? start : s.lastArrival;
        s.direction.seconds = std::chrono::duration<double>(last - start).count();
        report.directions.push_back(s.direction);
    }
    for (std::size_t i = 0; i < ends.size(); ++i) {
        // These queries need the handles, so they come before closeAll. The words were read once
        // at setup, which cleared them, so they hold what was raised since.
        report.ends[i].comError = queryWord(ends[i].handle, ASYNC_GETCOMMERROR);
        report.ends[i].comEvent = queryWord(ends[i].handle, ASYNC_GETCOMMEVENT);
        report.ends[i].countersAfter = dos::lineCounters(ends[i].handle);
    }
    closeAll();
    return report;
}

} // namespace qpm::traffic
