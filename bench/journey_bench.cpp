// The operator's whole journey through the script front end: open a port, then open and close
// every dialog of the menu once, repeated 1, 10 and 100 times in one run of the program. Each
// figure is the time of one journey, so a cost that grows with the length of a session (a leak
// of handles, a table searched end to end) shows as a figure that grows with the count.
#include "journey_script.h"
#include "launcher/launch.h"
#include "qpm/qpm.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <sstream>
#include <streambuf>
#include <string>

#undef main

extern const qpm::res::Bundle& QvProgramResources();

namespace {

using namespace qpm;

class Discard final : public std::streambuf {
  protected:
    int_type overflow(int_type c) override { return traits_type::not_eof(c); }
    std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

void BM_Journey(benchmark::State& state) {
    const std::string one = qvbench::journeyScript();
    if (one.empty()) {
        state.SkipWithError("the program has no menu");
        return;
    }
    std::string script;
    for (int i = 0; i < state.range(0); ++i) {
        script += one;
    }
    script += "close\n";
    const launcher::Program program{&QvProgramMain, &QvProgramResources()};
    char name[] = "quorvel";
    char option[] = "--script";
    char stdinName[] = "-";
    char* argv[] = {name, option, stdinName, nullptr};
    Discard discard;
    std::ostream out(&discard);
    std::ostringstream err;
    for (auto _ : state) {
        std::istringstream in(script);
        const auto start = std::chrono::steady_clock::now();
        const int code = launcher::launch(3, argv, program, {in, out, err});
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        if (code != 0) {
            state.SkipWithError(
                ("the journey ended with " + std::to_string(code) + ": " + err.str()).c_str());
            return;
        }
        state.SetIterationTime(took.count() / static_cast<double>(state.range(0)));
    }
    state.counters["dialogs_per_journey"] = qvbench::journeyDialogs();
}

// The figure is per journey, so a minimum time would run 100 journeys for each of its units:
// fixed counts, each about a second of journeys at most.
BENCHMARK(BM_Journey)->Arg(1)->Iterations(200)->UseManualTime();
BENCHMARK(BM_Journey)->Arg(10)->Iterations(40)->UseManualTime();
BENCHMARK(BM_Journey)->Arg(100)->Iterations(10)->UseManualTime();

} // namespace

BENCHMARK_MAIN();
