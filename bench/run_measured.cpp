// run_measured PROGRAM ARGS...: runs the program with its standard streams on /dev/null and
// prints "SECONDS PEAK_KIB STATUS" for it: its wall time from the spawn to its end, its peak
// resident set and its exit status (-1 when a signal ended it).
//
// The benchmarks start programs through this small process rather than directly: a child's
// peak resident set (getrusage) counts its parent's memory from before its exec, so the
// figure's floor is the resident set of whoever spawns it; this one's is about a megabyte, the
// benchmark's several. /bin/true run the same way shows the floor.
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

extern char** environ;

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fputs("usage: run_measured PROGRAM ARGS...\n", stderr);
        return 2;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const auto started = std::chrono::steady_clock::now();
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[1], &actions, nullptr, argv + 1, environ) != 0) {
        std::fprintf(stderr, "run_measured: cannot start %s\n", argv[1]);
        return 2;
    }
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid) {
        return 2;
    }
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - started;
    std::printf("%.9f %ld %d\n", took.count(), usage.ru_maxrss,
                WIFEXITED(status) ? WEXITSTATUS(status) : -1);
    return 0;
}
