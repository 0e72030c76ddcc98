// One request carried out in a child process, so that a request that blocks cannot hold the
// test: for the contract's checks that a request never waits and for a driver's own.
#pragma once

#include "serial/port.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <vector>

namespace qpm::serial::contract {

// True when the request answered RC within LIMIT. The child works on its copy of the port, so
// what the request changes in the driver's own state stays in the child.
inline bool answersWithin(Port& port, std::uint8_t function, const std::vector<std::uint8_t>& parm,
                          std::uint32_t rc, std::chrono::milliseconds limit) {
    const pid_t child = ::fork();
    if (child == 0) {
        ::_exit(port.ioctl(function, parm, {}) == rc ? 0 : 1);
    }
    if (child < 0) {
        return false;
    }
    const auto deadline = std::chrono::steady_clock::now() + limit;
    int status = 0;
    while (::waitpid(child, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() >= deadline) {
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
            return false;
        }
        ::poll(nullptr, 0, 10);
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace qpm::serial::contract
