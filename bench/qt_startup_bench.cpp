// Start-up of the Qt front end: from the start of a `quorvel` process to the end of the first
// paint of its main window's client area, beside the same for a bare Qt Widgets window
// (bare_qt_window.cpp), and for the bare window under a menu bar of quorvel's titles (what the
// text of a first frame costs in Qt itself). Each child reports its first paint by writing one
// byte to a pipe named in QV_BENCH_FIRST_PAINT_FD and then ends by itself; its ending is not
// timed.
#include <benchmark/benchmark.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

// The descriptor the child finds its end of the pipe on.
constexpr int kChildFd = 3;
// A child that has not painted by then is stuck; the run is reported as failed.
constexpr int kPatienceMs = 20000;

struct Program {
    const char* path;
    const char* option; // null for none
    const char* label;
};
constexpr Program kPrograms[] = {
    {QV_QUORVEL_PATH, nullptr, "quorvel"},
    {QV_BARE_QT_WINDOW_PATH, nullptr, "bare Qt window"},
    {QV_BARE_QT_WINDOW_PATH, "--menu-bar", "bare Qt window with a menu bar"},
};

// The caller's environment with the platform chosen (offscreen unless QT_QPA_PLATFORM says
// otherwise, e.g. xcb under Xvfb) and the hook's descriptor.
std::vector<std::string> childEnvironment() {
    std::vector<std::string> env;
    bool platform = false;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry = *e;
        if (entry.starts_with("QV_BENCH_FIRST_PAINT_FD=")) {
            continue;
        }
        platform = platform || entry.starts_with("QT_QPA_PLATFORM=");
        env.push_back(entry);
    }
    if (!platform) {
        env.emplace_back("QT_QPA_PLATFORM=offscreen");
    }
    env.push_back("QV_BENCH_FIRST_PAINT_FD=" + std::to_string(kChildFd));
    return env;
}

struct Start {
    bool ok = false;
    std::string why;
    std::chrono::nanoseconds toFirstPaint{};
};

// Starts `program` once and waits for its first paint and its end.
Start startOnce(const Program& program, std::vector<std::string>& env) {
    int pipe[2];
    if (::pipe2(pipe, O_CLOEXEC) != 0) {
        return {false, "no pipe", {}};
    }
    std::vector<char*> envp;
    for (std::string& e : env) {
        envp.push_back(e.data());
    }
    envp.push_back(nullptr);
    std::string name = program.path;
    std::string option = program.option == nullptr ? "" : program.option;
    char* argv[] = {name.data(), program.option == nullptr ? nullptr : option.data(), nullptr};

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipe[1], kChildFd); // dup2 clears close-on-exec
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const auto started = std::chrono::steady_clock::now();
    const int spawned = ::posix_spawn(&pid, program.path, &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipe[1]);
    if (spawned != 0) {
        ::close(pipe[0]);
        return {false, std::string("cannot start ") + program.path, {}};
    }
    Start result;
    pollfd p{pipe[0], POLLIN, 0};
    char byte = 0;
    if (::poll(&p, 1, kPatienceMs) == 1 && ::read(pipe[0], &byte, 1) == 1) {
        result.toFirstPaint = std::chrono::steady_clock::now() - started;
        result.ok = true;
    } else {
        result.why = std::string(program.path) + " did not report a first paint";
        ::kill(pid, SIGKILL);
    }
    ::close(pipe[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (result.ok && (!WIFEXITED(status) || WEXITSTATUS(status) != 0)) {
        result = {
            false, std::string(program.path) + " did not end with 0 after its first paint", {}};
    }
    return result;
}

void BM_StartupToFirstPaint(benchmark::State& state) {
    const Program& program = kPrograms[state.range(0)];
    std::vector<std::string> env = childEnvironment();
    // The first start fills the caches (fonts, plugins) a second one finds full.
    if (const Start warm = startOnce(program, env); !warm.ok) {
        state.SkipWithError(warm.why.c_str());
        return;
    }
    for (auto _ : state) {
        const Start run = startOnce(program, env);
        if (!run.ok) {
            state.SkipWithError(run.why.c_str());
            return;
        }
        state.SetIterationTime(std::chrono::duration<double>(run.toFirstPaint).count());
    }
    state.SetLabel(program.label);
}

BENCHMARK(BM_StartupToFirstPaint)
    ->DenseRange(0, std::size(kPrograms) - 1)
    ->Iterations(40)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
