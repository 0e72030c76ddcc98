#include "launcher/launch.h"

#include "dos/process.h"
#include "dos/trace_sink.h"
#include "frontend/script/descriptor_buffer.h"
#include "frontend/script/script_frontend.h"
#include "launcher/connection.h"
#include "launcher/message_buffer.h"
#include "launcher/port_map.h"
#include "launcher/watched_output.h"
#include "launcher/windowed.h"
#include "options/options.h"
#include "probe/probe_command.h"
#include "probe/probe_options.h"
#include "traffic/traffic_command.h"
#include "win/frontend.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <iostream>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <fcntl.h>

#ifndef QV_VERSION
#define QV_VERSION "unknown"
#endif

namespace qpm::launcher {
namespace {

using options::Options;
using options::OptionsResult;
using options::PortMap;

constexpr int kBadUsage = 2;
constexpr int kLostOutput = 1;
constexpr int kOutOfMemory = 1;
constexpr int kLostProbeReport = 3; // the probe's own status for a report it could not write

// The trace of a script run is part of its transcript, each line in its place among the events.
class TranscriptTrace final : public dos::TraceSink {
  public:
    explicit TranscriptTrace(scriptfe::ScriptFrontEnd& frontEnd) : frontEnd_(frontEnd) {}
    void traceLine(std::string_view line) override { frontEnd_.traceLine(line); }

  private:
    scriptfe::ScriptFrontEnd& frontEnd_;
};

// What a run whose standard output could not be written answers: one line on standard error
// and a failure, whatever the program's own code was.
int lostOutput(const Streams& streams, int error) {
    streams.err << "quorvel: cannot write to standard output";
    if (error != 0) {
        streams.err << " (" << std::strerror(error) << ")";
    }
    streams.err << "\n" << std::flush;
    return kLostOutput;
}

// Writes `text` on standard output; false with the errno of the failure, or 0, in `error`.
bool writeOut(const Streams& streams, std::string_view text, int& error) {
    errno = 0;
    streams.out << text << std::flush;
    error = errno;
    return static_cast<bool>(streams.out);
}

int runScript(const Options& options, const Program& program, const Streams& streams) {
    std::optional<scriptfe::DescriptorBuffer> file;
    std::optional<std::istream> fileStream;
    std::istream* script = &streams.in;
    scriptfe::ScriptInput input = scriptfe::ScriptInput::kStandardInput;
    if (*options.script != "-") {
        std::error_code ec;
        if (std::filesystem::is_directory(*options.script, ec)) {
            streams.err << "quorvel: --script " << *options.script << ": is a directory\n";
            return kBadUsage;
        }
        const int fd = ::open(options.script->c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            streams.err << "quorvel: --script " << *options.script << ": cannot open ("
                        << std::strerror(errno) << ")\n";
            return kBadUsage;
        }
        file.emplace(fd, true);
        fileStream.emplace(&*file);
        script = &*fileStream;
        input = scriptfe::ScriptInput::kFile;
    }
    scriptfe::ScriptFrontEnd frontEnd(*script, streams.out, input);
    TranscriptTrace trace(frontEnd);
    Connection connection(frontEnd, options.trace ? &trace : nullptr);
    int status = kBadUsage;
    try {
        const int code = dos::runProgram(program.entry);
        frontEnd.checkRestOfScript();
        frontEnd.programEnded(code);
        status = code;
    } catch (const scriptfe::ScriptError& error) {
        if (!frontEnd.lostTranscript()) {
            streams.err << "error: line " << error.line << ": " << error.why << "\n";
            return kBadUsage;
        }
    } catch (const scriptfe::TranscriptLost&) {
    }
    // The first failure in time is the one told: once the transcript is lost, whatever the rest
    // of the run met went unseen.
    if (const auto lost = frontEnd.lostTranscript()) {
        return lostOutput(streams, *lost);
    }
    return status;
}

int launchWith(int argc, char** argv, const Program& program, const Streams& streams) {
    std::vector<std::string_view> args;
    for (int i = 1; i < argc; ++i) {
        args.emplace_back(argv[i]);
    }
    if (traffic::wantsTraffic(args) && !probe::wantsProbe(args)) {
        const traffic::WithPorts withPorts = [](const PortMap& map,
                                                const std::function<int()>& body) {
            InstalledPorts ports(map);
            return body();
        };
        WatchedOutput watched(*streams.out.rdbuf());
        std::ostream out(&watched);
        const int status = traffic::runTrafficCommand(args, withPorts, out, streams.err);
        out.flush();
        if (const auto lost = watched.failure()) {
            lostOutput(streams, *lost);
            return kLostProbeReport;
        }
        return status;
    }
    if (probe::wantsProbe(args)) {
        const probe::WithPorts withPorts = [](const PortMap& map,
                                              const std::function<int()>& body) {
            InstalledPorts ports(map);
            return body();
        };
        WatchedOutput watched(*streams.out.rdbuf());
        std::ostream out(&watched);
        const int status = probe::runProbeCommand(args, withPorts, out, streams.err);
        out.flush();
        if (const auto lost = watched.failure()) {
            // As for a --json file that cannot be written: the probe ran, its report is lost.
            lostOutput(streams, *lost);
            return kLostProbeReport;
        }
        return status;
    }
    const OptionsResult parsed = options::parseOptions(args);
    if (!parsed.options) {
        streams.err << "quorvel: " << parsed.error << "\n";
        return kBadUsage;
    }
    const Options& options = *parsed.options;
    if (options.help || options.version) {
        const std::string text =
            options.help ? options::usageText() : "quorvel " + std::string(QV_VERSION) + "\n";
        int error = 0;
        return writeOut(streams, text, error) ? 0 : lostOutput(streams, error);
    }
    if (!options.script) {
        return runWindowed(options, program, streams, argv);
    }
    InstalledPorts ports(options.ports);
    win::setModuleResources(program.resources);
    return runScript(options, program, streams);
}

} // namespace

int launch(int argc, char** argv, const Program& program, const Streams& streams) {
    MessageBuffer messages(*streams.err.rdbuf());
    std::ostream err(&messages);
    try {
        return launchWith(argc, argv, program, {streams.in, streams.out, err});
    } catch (const std::bad_alloc&) {
        // Ports and files are put back on the way here; the run has failed, and says so once.
        err << "quorvel: out of memory\n";
        return kOutOfMemory;
    }
}

} // namespace qpm::launcher
