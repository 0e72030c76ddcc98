/*
 * Parses the command line, then either probes one port in this process or passes several to
 * probeLab. The lab gets a callback that comes back into runProbeCommand with one port's
 * arguments, so a child takes the same single-port path. On that path the report is filled while
 * withPorts has the port map installed, and it is printed after withPorts returns. The exit status
 * is worked out from the finished report, traffic rows included, and gives way to a failed JSON
 * write first and to a signal second.
 */
#include "probe/probe_command.h"

#include "options/port_uri.h"
#include "probe/interrupt.h"
#include "probe/lab.h"
#include "probe/probe.h"
#include "probe/probe_options.h"
#include "probe/report_file.h"
#include "probe/traffic_rows.h"

#include <iostream>
#include <sstream>

namespace qpm::probe {

namespace {

// Writes the JSON where --json asks; false (with a line on `err`) when it cannot.
bool writeJsonFile(ReportFile& file, const std::string& name, const std::string& json,
                   std::ostream& out, std::ostream& err) {
    // No file was opened for "-"; the JSON follows the table on the same stream.
    if (name == "-") {
        out << json << std::flush;
        return true;
    }
    if (auto why = file.write(json)) {
        err << "quorvel: --json " << name << ": " << *why << "\n";
        return false;
    }
    return true;
}

int probeOne(const ProbeOptions& options, ReportFile& file, const WithPorts& withPorts,
             std::ostream& out, std::ostream& err) {
    const SinglePort single = singlePort(options);
    int signal = 0;
    Report report;
    // withPorts hands back a bare int, so the report and the signal leave the body through
    // captured variables.
    const int status = withPorts(single.ports, [&] {
        ProbeSettings settings;
        settings.com = single.com;
        settings.device =
            options::formatPortUri(single.ports[static_cast<std::size_t>(single.com - 1)]);
        settings.given = options.targets.front().uri;
        settings.lines = options.lines;
        settings.secondEnd = options.secondEnd;
        settings.peer = options.peer;
        settings.progress = [&err](std::string_view line) {
            err << "probe " << line << "\n" << std::flush;
        };
        report = probePort(settings);
        if (options.traffic && !report.interrupted && report.probed()) {
            TrafficChecks checks;
            checks.com = single.com;
            // The parser refuses --traffic without --loop or --peer, so a peer of 0 here means the
            // loopback plug.
            checks.peer = options.secondEnd == SecondEnd::kPeer ? options.peer : 0;
            checks.progress = settings.progress;
            checks.stopRequested = [] { return interruptSignal() != 0; };
            addTrafficRows(report, checks);
            // A signal may arrive during the traffic checks, after probePort set this flag, so it
            // is read again.
            report.interrupted = interruptSignal() != 0;
        }
        signal = report.interrupted ? interruptSignal() : 0;
        return exitStatusOf(report);
    });
    writeTable(out, report);
    out << std::flush;
    if (options.json) {
        std::ostringstream json;
        writeJson(json, report);
        if (!writeJsonFile(file, *options.json, json.str(), out, err)) {
            // A failed write returns here, ahead of the probe's own status and of any signal.
            return kExitNoPort;
        }
    }
    // SIGINT (2) gives 130, whatever the probe found.
    return signal != 0 ? 128 + signal : status;
}

} // namespace

const char* probeUsage() {
    return "       quorvel --probe COMn|URI... [--port COMn=URI]... [--peer COMm | --loop]\n"
           "               [--lines] [--traffic] [--json FILE]\n";
}

int runProbeCommand(std::span<const std::string_view> args, const WithPorts& withPorts,
                    std::ostream& out, std::ostream& err) {
    const ProbeOptionsResult parsed = parseProbeOptions(args);
    if (!parsed.options) {
        err << "quorvel: " << parsed.error << "\n";
        return kExitUsage;
    }
    const ProbeOptions& options = *parsed.options;
    // A report that could not be written is found out before the port is touched.
    ReportFile file;
    if (options.json && *options.json != "-") {
        if (auto why = file.open(*options.json)) {
            err << "quorvel: --json " << *options.json << ": " << *why << "\n";
            return kExitUsage;
        }
    }
    if (options.targets.size() == 1) {
        return probeOne(options, file, withPorts, out, err);
    }
    // Each child probes its one port as this command would.
    const ChildProbe child = [&](const std::vector<std::string>& childArgs) {
        const std::vector<std::string_view> views(childArgs.begin(), childArgs.end());
        // These arguments name one port, so the call ends in probeOne and does not start another
        // lab.
        return runProbeCommand(views, withPorts, out, err);
    };
    return probeLab(options, file, child, out, err);
}

} // namespace qpm::probe
