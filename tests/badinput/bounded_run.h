// One run of a built executable, as both tests of docs/bad-input.md make it: its streams as the
// caller's file actions say, and killed when it has not ended within its bound, so that a run
// that hangs fails the row instead of holding the test.
#pragma once

#include <spawn.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace badinputtest {

struct Ended {
    bool inTime = false; // it ended by itself within the bound
    int status = -1;     // its exit status; -1 when it was not started, killed or ended by a signal
    std::chrono::steady_clock::duration took{}; // from the start to its end or the kill
};

// Starts args[0] with `args` and `actions`, calls `started` (when given) once it runs, then
// waits for it at most `bound` from its start.
Ended runBounded(std::vector<std::string> args, const posix_spawn_file_actions_t& actions,
                 std::chrono::steady_clock::duration bound,
                 const std::function<void()>& started = {});

// A file's whole contents; empty when it cannot be read.
std::string slurp(const std::filesystem::path& path);

} // namespace badinputtest
