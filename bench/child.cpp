/*
 * Spawns a helper program with the wanted command as its arguments and turns the three numbers it
 * prints into a ChildRun. A pipe carries that text, and its end marks the end of the run. Failures
 * are told in `error`, not thrown.
 */
#include "child.h"

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace qvbench {

ChildRun runChild(const std::vector<std::string>& argv, double limitSeconds) {
    ChildRun run;
    // The helper comes first, so it is what gets spawned. `args` points into these strings, so
    // they must stay unchanged until the spawn.
    std::vector<std::string> copies{QV_RUN_MEASURED};
    copies.insert(copies.end(), argv.begin(), argv.end());
    std::vector<char*> args;
    for (auto& a : copies) {
        args.push_back(a.data());
    }
    args.push_back(nullptr);
    int out[2];
    if (::pipe2(out, O_CLOEXEC) != 0) {
        run.error = "no pipe";
        return run;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    // The pipe's own descriptors close on exec; the copy on 1 stays open.
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    // A process group of its own, so that a run that hangs is ended with all it started.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attributes, 0);
    pid_t pid = 0;
    const int err = posix_spawn(&pid, args[0], &actions, &attributes, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    ::close(out[1]);
    // With the parent's write end closed, the read below can see the end of the pipe.
    if (err != 0) {
        ::close(out[0]);
        run.error = std::string("cannot start ") + QV_RUN_MEASURED;
        return run;
    }
    std::string text;
    char buffer[256];
    pollfd p{out[0], POLLIN, 0};
    bool late = false;
    for (;;) {
        if (::poll(&p, 1, static_cast<int>(limitSeconds * 1000)) <= 0) {
            // The child leads its own group, so -pid reaches the whole group.
            late = true;
            ::kill(-pid, SIGKILL);
            break;
        }
        const ssize_t n = ::read(out[0], buffer, sizeof buffer);
        if (n <= 0) {
            break;
        }
        text.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(out[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (late) {
        run.error = argv[0] + " did not end in time";
    } else if (std::sscanf(text.c_str(), "%lf %ld %d", &run.seconds, &run.peakKib, &run.status) !=
               3) {
        run.error = "cannot run " + argv[0];
    }
    return run;
}

double median(std::vector<double> values) {
    if (values.empty()) {
        return 0;
    }
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    // For 4, 1, 3, 2 the sorted middle pair is 2 and 3, giving 2.5.
    return n % 2 != 0 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

} // namespace qvbench
