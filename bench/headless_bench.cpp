// Runs that open no window, each beside the system's own tool for the same job on the same
// pseudo-terminal: a one-gesture script (open COM1, set its bit rate) beside `stty 2400`, a
// probe of the port beside `stty -a`, `quorvel --version`, and `/bin/true` as the floor of
// starting any program. Each iteration is one run, timed from the spawn to its end; the peak
// resident set is the kernel's figure for the child. One iteration is 41 runs, and its figures
// their medians: a start of a program now and then waits for a core on a busy machine, and a
// mean would carry that.
#include "child.h"
#include "pty.h"

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

const char* const kNames[] = {
    "script: open COM1, set its bit rate",
    "stty: set the bit rate",
    "/bin/true",
    "probe of a pseudo-terminal",
    "stty -a",
    "quorvel --version",
};

std::string oneGestureScript() {
    const std::string path = "/tmp/qv-bench-gesture-" + std::to_string(getpid()) + ".script";
    std::ofstream out(path);
    // The port selection with COM1, then the Set Bit Rate dialog one step up and OK.
    out << "menu 1000\nclick 101\nclick 1\nmenu 1010\nmenu 1011\nspin 151 up\nclick 1\nclose\n";
    return path;
}

std::vector<std::string> command(int which, const std::string& pty, const std::string& script) {
    switch (which) {
    case 0:
        return {QV_QUORVEL_EXE, "--port", "COM1=tty:" + pty, "--script", script};
    case 1:
        return {"/bin/stty", "-F", pty, "2400"};
    case 2:
        return {"/bin/true"};
    case 3:
        return {QV_QUORVEL_EXE, "--probe", "tty:" + pty};
    case 4:
        return {"/bin/stty", "-a", "-F", pty};
    default:
        return {QV_QUORVEL_EXE, "--version"};
    }
}

constexpr int kRuns = 41;

void BM_Headless(benchmark::State& state) {
    const auto which = static_cast<int>(state.range(0));
    qvbench::Pty pty;
    const std::string script = oneGestureScript();
    const auto argv = command(which, pty.path(), script);
    std::vector<double> peaks;
    int failed = 0;
    for (auto _ : state) {
        std::vector<double> times;
        for (int i = 0; i < kRuns; ++i) {
            const qvbench::ChildRun run = qvbench::runChild(argv);
            if (!run.error.empty()) {
                state.SkipWithError(run.error.c_str());
                break;
            }
            times.push_back(run.seconds);
            peaks.push_back(static_cast<double>(run.peakKib));
            failed += run.status != 0;
        }
        state.SetIterationTime(qvbench::median(times));
    }
    std::remove(script.c_str());
    state.counters["peak_kib"] = qvbench::median(peaks);
    state.counters["failed"] = failed;
    state.SetLabel(kNames[which]);
}

BENCHMARK(BM_Headless)->DenseRange(0, 5)->Iterations(1)->UseManualTime();

} // namespace

BENCHMARK_MAIN();
