// Peak memory (the largest resident set) of the script front end running a journey, of the Qt
// front end showing its main window, and of a bare Qt window. The Qt programs run on the
// offscreen platform and are ended with SIGTERM once they have settled; the peak is what the
// kernel reports for the child (getrusage through wait4).
#include "journey_script.h"

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

struct Peak {
    std::optional<long> kib;
    std::string error;
};

// Runs `argv` with `extraEnv` added; ends it with SIGTERM after `settle` when it is still
// running then.
Peak peakOf(std::vector<std::string> argv, const std::vector<std::string>& extraEnv,
            std::chrono::milliseconds settle) {
    std::vector<char*> args;
    for (auto& a : argv) {
        args.push_back(a.data());
    }
    args.push_back(nullptr);
    std::vector<std::string> env(extraEnv);
    for (char** e = environ; *e != nullptr; ++e) {
        env.emplace_back(*e);
    }
    std::vector<char*> envp;
    for (auto& e : env) {
        envp.push_back(e.data());
    }
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int err = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (err != 0) {
        return {std::nullopt, "cannot start " + argv[0]};
    }
    int status = 0;
    rusage usage{};
    const auto deadline = std::chrono::steady_clock::now() + settle;
    pid_t done = 0;
    while ((done = wait4(pid, &status, WNOHANG, &usage)) == 0 &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (done == 0) {
        kill(pid, SIGTERM);
        done = wait4(pid, &status, 0, &usage);
    }
    if (done != pid) {
        return {std::nullopt, "lost the child " + argv[0]};
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) != 0) {
        return {std::nullopt, argv[0] + " ended with " + std::to_string(WEXITSTATUS(status))};
    }
    return {usage.ru_maxrss, {}};
}

std::string journeyFile() {
    const std::string path = "/tmp/qv-bench-journey-" + std::to_string(getpid()) + ".script";
    std::ofstream out(path);
    const std::string one = qvbench::journeyScript();
    for (int i = 0; i < 10; ++i) {
        out << one;
    }
    return path;
}

constexpr std::chrono::milliseconds kSettle{1500};
const std::vector<std::string> kOffscreen{"QT_QPA_PLATFORM=offscreen"};

void BM_PeakMemory(benchmark::State& state) {
    Peak peak;
    std::string script;
    for (auto _ : state) {
        switch (state.range(0)) {
        case 0:
            script = journeyFile();
            peak = peakOf({QV_QUORVEL_EXE, "--script", script}, {}, std::chrono::seconds(60));
            std::remove(script.c_str());
            break;
        case 1:
            peak = peakOf({QV_QUORVEL_EXE}, kOffscreen, kSettle);
            break;
        default:
#ifdef QV_BARE_QT_EXE
            peak = peakOf({QV_BARE_QT_EXE}, kOffscreen, kSettle);
#else
            peak.error = "built without Qt";
#endif
            break;
        }
    }
    if (!peak.kib) {
        state.SkipWithError(peak.error.c_str());
        return;
    }
    state.counters["peak_kib"] = static_cast<double>(*peak.kib);
    static const char* const kNames[] = {"script front end, 10 journeys", "Qt front end",
                                         "bare Qt window"};
    state.SetLabel(kNames[state.range(0)]);
}

BENCHMARK(BM_PeakMemory)->DenseRange(0, 2)->Iterations(1);

} // namespace

BENCHMARK_MAIN();
