#include "dos/process.h"
#include "dos/slow_request.h"
#include "dos/stream_trace.h"
#include "dos/trace_sink.h"
#include "launcher/connection.h"
#include "launcher/port_map.h"
#include "launcher/windowed.h"
#include "options/qt_options.h"
#include "win/frontend.h"

#if QV_WITH_QT
#include "frontend/qt/qt_frontend.h"
#endif

#include <algorithm>
#include <iostream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <cstdlib>

namespace qpm::launcher {
namespace {

constexpr int kNoFrontEnd = 1;

#if QV_WITH_QT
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

// The front end checks the display it is to open before Qt starts, from the environment; a
// -platform or -display given to Qt says for this run what QT_QPA_PLATFORM or DISPLAY would,
// and wins over them as it does in Qt, so the check looks at the one Qt will open.
void takeDisplayOptions(const std::vector<std::string>& qtOptions) {
    const std::vector<std::string_view> args(qtOptions.begin(), qtOptions.end());
    for (std::size_t i = 0; i < args.size();
         i += std::max<std::size_t>(1, options::qtOptionAt(args, i).count)) {
        if (args[i] == "-platform") {
            ::setenv("QT_QPA_PLATFORM", qtOptions[i + 1].c_str(), 1);
        } else if (args[i] == "-display") {
            ::setenv("DISPLAY", qtOptions[i + 1].c_str(), 1);
        }
    }
}
#endif

} // namespace

int runWindowed(const options::Options& options, const Program& program, const Streams& streams,
                char** argv) {
#if QV_WITH_QT
    InstalledPorts ports(options.ports);
    win::setModuleResources(program.resources);
    // The platform's options are taken; Qt gets the program's name and its own options.
    std::vector<std::string> qtArgs{argv[0] != nullptr ? argv[0] : "quorvel"};
    qtArgs.insert(qtArgs.end(), options.qtOptions.begin(), options.qtOptions.end());
    std::vector<char*> qtArgv;
    for (std::string& arg : qtArgs) {
        qtArgv.push_back(arg.data());
    }
    qtArgv.push_back(nullptr);
    int qtArgc = static_cast<int>(qtArgs.size());
    takeDisplayOptions(options.qtOptions);
    std::string error;
    std::unique_ptr<qtfe::WindowedFrontEnd> frontEnd =
        qtfe::makeFrontEnd(qtArgc, qtArgv.data(), error);
    if (!frontEnd) {
        streams.err << "quorvel: " << error << " (use --script FILE to run without a display)\n";
        return kNoFrontEnd;
    }
    dos::StreamTrace trace(streams.err); // the Qt front end shows no transcript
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
