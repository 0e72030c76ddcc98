/*
 * Runs the Python server script as a child process and learns from the one line it prints which
 * port and terminals it uses. The constructor does not throw for a server that fails to start; it
 * sets error_ and returns, so the destructor still runs and stops a child that started but never
 * got ready. pid_ tells it whether there is one.
 */
#include "rfc2217/pyserial_process.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace qpm::serial::rfc2217::testing {
namespace {

// Debian's interpreter: it has python3-serial, which another python3 on the PATH may lack.
constexpr const char* kPython = "/usr/bin/python3";
constexpr int kStartMillis = 15000;

} // namespace

PyserialServer::PyserialServer() {
    if (::access(kPython, X_OK) != 0 || ::access("/usr/bin/socat", X_OK) != 0) {
        error_ = "needs /usr/bin/python3 with python3-serial and socat";
        return;
    }
    int out[2];
    if (::pipe2(out, O_CLOEXEC) != 0) {
        error_ = "no pipe";
        return;
    }
    std::string python = kPython;
    std::string script = QV_PYSERIAL_SERVER;
    std::vector<char*> argv = {python.data(), script.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Both pipe ends close on exec, but the copy made on descriptor 1 does not, so the script's
    // standard output is what reaches the parent.
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    const int spawned = ::posix_spawn(&pid_, kPython, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    if (spawned != 0) {
        // After a failed spawn the pid is unspecified; -1 keeps the destructor from signalling
        // some other process.
        pid_ = -1;
        ::close(out[0]);
        error_ = "cannot start the pyserial server";
        return;
    }
    std::string line;
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kStartMillis);
    // The line may come in pieces, so reads are joined until the newline. Polling in 100 ms steps
    // keeps the deadline in force while the script is quiet, and end of file stops the wait early.
    while (line.find('\n') == std::string::npos && std::chrono::steady_clock::now() < until) {
        pollfd p{out[0], POLLIN, 0};
        if (::poll(&p, 1, 100) <= 0) {
            continue;
        }
        char buffer[256];
        const ssize_t n = ::read(out[0], buffer, sizeof buffer);
        if (n <= 0) {
            break;
        }
        line.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(out[0]);
    unsigned port = 0;
    char served[128] = {};
    char peer[128] = {};
    // All three fields must match: "READY port=4001 served=/dev/pts/3" converts only two and is
    // reported as an error. The width 127 leaves room for the terminating null in each 128-byte
    // array.
    if (std::sscanf(line.c_str(), "READY port=%u served=%127s peer=%127s", &port, served, peer) !=
        3) {
        error_ = "the pyserial server did not get ready: " + line;
        return;
    }
    port_ = static_cast<std::uint16_t>(port);
    served_ = served;
    peer_ = peer;
}

PyserialServer::~PyserialServer() {
    if (pid_ <= 0) {
        return;
    }
    ::kill(pid_, SIGTERM);
    // 250 looks 20 ms apart give the child about 5 s to end after SIGTERM before it is killed. The
    // waitpid that finds it ended also reaps it, so no zombie stays behind.
    for (int i = 0; i < 250; ++i) {
        if (::waitpid(pid_, nullptr, WNOHANG) == pid_) {
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
}

} // namespace qpm::serial::rfc2217::testing
