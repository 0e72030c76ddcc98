#include "dos/process.h"
#include "dos/slow_request.h"
#include "dos/trace_sink.h"
#include "launcher/connection.h"
#include "launcher/port_map.h"
#include "launcher/windowed.h"
#include "win/frontend.h"

#if QV_WITH_QT
#include "frontend/qt/qt_frontend.h"
#endif

#include <iostream>
#include <memory>
#include <string>
#include <string_view>

namespace qpm::launcher {
namespace {

constexpr int kNoFrontEnd = 1;

#if QV_WITH_QT
// The Qt front end shows no transcript: its trace goes to standard error.
class StreamTrace final : public dos::TraceSink {
  public:
    explicit StreamTrace(std::ostream& out) : out_(out) {}
    void traceLine(std::string_view line) override { out_ << line << '\n' << std::flush; }

  private:
    std::ostream& out_;
};

// A request that runs long keeps the window alive: the busy pointer, painting, held input. The
// script front end has nothing to show, so its requests are not watched.
class WindowedSlowRequests final : public dos::SlowRequestObserver {
  public:
    explicit WindowedSlowRequests(qtfe::WindowedFrontEnd& frontEnd) : frontEnd_(frontEnd) {}
    void slowRequestBegan() override { frontEnd_.requestRunsLong(); }
    void slowRequestWaiting() override { frontEnd_.requestStillRuns(); }
    void slowRequestEnded() override { frontEnd_.requestDone(); }
    bool requestsCancelled() override { return frontEnd_.requestCancelled(); }

  private:
    qtfe::WindowedFrontEnd& frontEnd_;
};
#endif

} // namespace

int runWindowed(const options::Options& options, const Program& program, const Streams& streams,
                char** argv) {
#if QV_WITH_QT
    InstalledPorts ports(options.ports);
    win::setModuleResources(program.resources);
    // The options are the platform's and already taken; Qt gets only the program's name.
    std::string programName = argv[0] != nullptr ? argv[0] : "quorvel";
    int qtArgc = 1;
    char* qtArgv[] = {programName.data(), nullptr};
    std::string error;
    std::unique_ptr<qtfe::WindowedFrontEnd> frontEnd = qtfe::makeFrontEnd(qtArgc, qtArgv, error);
    if (!frontEnd) {
        streams.err << "quorvel: " << error << " (use --script FILE to run without a display)\n";
        return kNoFrontEnd;
    }
    StreamTrace trace(streams.err);
    WindowedSlowRequests slowRequests(*frontEnd);
    Connection connection(*frontEnd, options.trace ? &trace : nullptr, &slowRequests);
    return dos::runProgram(program.entry);
#else
    (void)options;
    (void)program;
    (void)argv;
    streams.err << "quorvel: this build has no Qt front end (use --script FILE)\n";
    return kNoFrontEnd;
#endif
}

} // namespace qpm::launcher
