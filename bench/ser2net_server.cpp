#include "ser2net_server.h"

#include "serial/rfc2217/rfc2217.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <thread>
#include <vector>

extern char** environ;

namespace qvbench {

namespace {

sockaddr_in loopback(std::uint16_t port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(port);
    return a;
}

std::uint16_t freePort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a = loopback(0);
    socklen_t size = sizeof a;
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), size);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &size);
    ::close(fd);
    return ntohs(a.sin_port);
}

bool listening(std::uint16_t port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    const sockaddr_in a = loopback(port);
    const bool ok = ::connect(fd, reinterpret_cast<const sockaddr*>(&a), sizeof a) == 0;
    ::close(fd);
    return ok;
}

std::string findSer2net() {
    for (const char* path : {"/usr/sbin/ser2net", "/usr/bin/ser2net"}) {
        if (::access(path, X_OK) == 0) {
            return path;
        }
    }
    return {};
}

} // namespace

Ser2net::Ser2net(int ports) {
    std::string exe = findSer2net();
    if (exe.empty()) {
        error_ = "ser2net is not installed (Debian package ser2net)";
        return;
    }
    for (int i = 0; i < ports; ++i) {
        ptys_.push_back(std::make_unique<Pty>());
        if (!ptys_.back()->ok()) {
            error_ = "no pseudo-terminal";
            return;
        }
    }
    char dir[] = "/tmp/qv-bench-ser2net-XXXXXX";
    if (::mkdtemp(dir) == nullptr) {
        error_ = "no temporary folder";
        return;
    }
    dir_ = dir;
    std::string config = dir_ + "/ser2net.yaml";
    std::ofstream yaml(config);
    for (std::size_t i = 0; i < ptys_.size(); ++i) {
        std::uint16_t port = freePort();
        while (std::find(ports_.begin(), ports_.end(), port) != ports_.end()) {
            port = freePort();
        }
        ports_.push_back(port);
        yaml << "connection: &bench" << i << "\n"
             << "  accepter: telnet(rfc2217),tcp,127.0.0.1," << ports_.back() << "\n"
             << "  connector: serialdev," << ptys_[i]->path() << ",9600n81,local\n";
    }
    yaml.close();
    std::string pidFile = dir_ + "/ser2net.pid";
    std::string n = "-n", c = "-c", p = "-P";
    char* argv[] = {exe.data(), n.data(),       c.data(), config.data(),
                    p.data(),   pidFile.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const int err = ::posix_spawn(&pid_, argv[0], &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (err != 0) {
        pid_ = -1;
        error_ = "cannot start ser2net";
        return;
    }
    for (int i = 0; i < 200; ++i) {
        if (listening(ports_.back())) {
            // The probe was a connection too; let ser2net finish with it.
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    error_ = "ser2net did not start listening";
}

Ser2net::~Ser2net() {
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

std::unique_ptr<qpm::serial::Port> openWhenFree(qpm::serial::Device& device) {
    for (int i = 0; i < 50; ++i) {
        qpm::serial::OpenResult opened = device.open();
        if (opened.rc == qpm::serial::kOk) {
            return std::move(opened.port);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return nullptr;
}

Ser2net& sharedSer2net() {
    static Ser2net server;
    return server;
}

std::unique_ptr<qpm::serial::Port> openDriverOnSharedSer2net(std::string& why) {
    Ser2net& server = sharedSer2net();
    if (!server.error().empty()) {
        why = server.error();
        return nullptr;
    }
    const auto device = qpm::serial::rfc2217::makeDevice("127.0.0.1", server.port());
    std::unique_ptr<qpm::serial::Port> port = openWhenFree(*device);
    if (!port) {
        why = "the RFC 2217 driver cannot connect to ser2net";
    }
    return port;
}

} // namespace qvbench
