/*
 * Starts a program, waits for it by polling until it ends or its time is up, and reads whole files
 * back as strings.
 */
#include "badinput/bounded_run.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>

#include <fstream>
#include <sstream>

extern char** environ;

namespace badinputtest {

Ended runBounded(std::vector<std::string> args, const posix_spawn_file_actions_t& actions,
                 std::chrono::steady_clock::duration bound, const std::function<void()>& started) {
    // These pointers lead into the strings of `args`, which must stay unchanged until the spawn.
    std::vector<char*> argv;
    for (auto& a : args) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    Ended ended;
    pid_t pid = 0;
    const auto start = std::chrono::steady_clock::now();
    if (::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
        return ended;
    }
    // Runs only after a successful spawn, and its time counts towards the bound.
    if (started) {
        started();
    }
    int status = 0;
    bool killed = false;
    while (::waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() - start > bound) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            killed = true;
            break;
        }
        ::poll(nullptr, 0, 5);
    }
    ended.took = std::chrono::steady_clock::now() - start;
    ended.inTime = !killed;
    // A child killed at the bound or ended by a signal gives -1; one that calls exit(3) gives 3.
    ended.status = !killed && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return ended;
}

std::string slurp(const std::filesystem::path& path) {
    // A file that cannot be opened reads as an empty string.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace badinputtest
