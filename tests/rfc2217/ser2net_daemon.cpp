/*
 * Writes a ser2net configuration with one free loopback port per device, starts ser2net on it and
 * waits until the last port accepts a connection. A step that fails leaves its reason in error_
 * and returns instead of throwing, so the object still exists and its destructor still runs. The
 * destructor therefore goes by what was reached: pid_ above 0 means a child to end, a non-empty
 * dir_ means a folder to remove.
 */
#include "rfc2217/ser2net_daemon.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <thread>

extern char** environ;

namespace qpm::serial::rfc2217::testing {
namespace {

std::string findSer2net() {
    for (const char* path : {"/usr/sbin/ser2net", "/usr/bin/ser2net", "/usr/local/sbin/ser2net"}) {
        if (::access(path, X_OK) == 0) {
            return path;
        }
    }
    return {};
}

sockaddr_in loopback(std::uint16_t port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(port);
    return a;
}

// A port on the loopback that is free now.
std::uint16_t freePort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    // Binding to port 0 lets the kernel choose; getsockname then tells which port it chose.
    sockaddr_in a = loopback(0);
    socklen_t size = sizeof a;
    const bool bound = ::bind(fd, reinterpret_cast<sockaddr*>(&a), size) == 0 &&
                       ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &size) == 0;
    ::close(fd);
    return bound ? ntohs(a.sin_port) : 0; // 0: none could be had
}

bool listening(std::uint16_t port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    const sockaddr_in a = loopback(port);
    const bool ok = ::connect(fd, reinterpret_cast<const sockaddr*>(&a), sizeof a) == 0;
    ::close(fd);
    return ok;
}

} // namespace

Ser2netDaemon::Ser2netDaemon(const std::vector<std::string>& devices,
                             std::chrono::milliseconds settle) {
    const std::string ser2net = findSer2net();
    if (ser2net.empty()) {
        error_ = "ser2net is not installed (Debian package ser2net)";
        return;
    }
    char dir[] = "/tmp/qv-ser2net-XXXXXX";
    if (::mkdtemp(dir) == nullptr) {
        error_ = "no temporary folder";
        return;
    }
    dir_ = dir;
    const std::string config = dir_ + "/ser2net.yaml";
    std::ofstream yaml(config);
    for (std::size_t i = 0; i < devices.size(); ++i) {
        std::uint16_t port = freePort();
        // freePort has closed its socket again, so the kernel may hand out a port already given to
        // an earlier device. A 0 is never in ports_, so a failure ends this loop and is caught
        // below.
        while (std::find(ports_.begin(), ports_.end(), port) != ports_.end()) {
            port = freePort();
        }
        if (port == 0) {
            error_ = "no free port on the loopback";
            return;
        }
        ports_.push_back(port);
        yaml << "connection: &port" << i << "\n"
             << "  accepter: telnet(rfc2217),tcp,127.0.0.1," << port << "\n"
             << "  connector: serialdev," << devices[i] << ",9600n81,local\n";
    }
    // Flushes the configuration to disk before the child reads it.
    yaml.close();
    if (ports_.empty()) {
        error_ = "no device to serve";
        return;
    }
    const std::string pidFile = dir_ + "/ser2net.pid";
    // With -n ser2net stays in the foreground, so pid_ is the server itself and can be signalled
    // and waited for.
    std::vector<std::string> args = {ser2net, "-n", "-c", config, "-P", pidFile};
    std::vector<char*> argv;
    // argv points into the strings of args, which must stay unchanged until the spawn.
    for (auto& a : args) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const int spawned = ::posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        // A failed spawn leaves pid_ unspecified; -1 keeps the destructor from signalling a
        // process that is not ours.
        pid_ = -1;
        error_ = "cannot start " + ser2net;
        return;
    }
    // 200 tries 20 ms apart, about 4 s in all. On running out the child may still be alive, and
    // the destructor ends it.
    for (int i = 0; i < 200; ++i) {
        if (listening(ports_.back())) {
            std::this_thread::sleep_for(settle);
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    error_ = "ser2net did not start listening on 127.0.0.1:" + std::to_string(ports_.back());
}

Ser2netDaemon::~Ser2netDaemon() {
    // The child is reaped first, so it no longer uses the folder; rmdir succeeds only once both
    // files are gone.
    if (pid_ > 0) {
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
    }
    if (!dir_.empty()) {
        std::remove((dir_ + "/ser2net.yaml").c_str());
        std::remove((dir_ + "/ser2net.pid").c_str());
        ::rmdir(dir_.c_str());
    }
}

} // namespace qpm::serial::rfc2217::testing
