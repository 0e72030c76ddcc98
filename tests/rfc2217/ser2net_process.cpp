#include "rfc2217/ser2net_process.h"

#include <arpa/inet.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <termios.h>
#include <thread>
#include <unistd.h>
#include <vector>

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

// A port on the loopback that is free now.
std::uint16_t freePort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof a;
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), size);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &size);
    ::close(fd);
    return ntohs(a.sin_port);
}

bool accepts(std::uint16_t port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(port);
    const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    ::close(fd);
    return ok;
}

} // namespace

Ser2netTerminal::Ser2netTerminal() {
    const std::string ser2net = findSer2net();
    if (ser2net.empty()) {
        error_ = "ser2net is not installed (Debian package ser2net)";
        return;
    }
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) {
        error_ = "no pseudo-terminal";
        return;
    }
    path_ = ::ptsname(master_);
    slave_ = ::open(path_.c_str(), O_RDWR | O_NOCTTY);
    termios t{};
    ::tcgetattr(slave_, &t);
    ::cfmakeraw(&t);
    ::tcsetattr(slave_, TCSANOW, &t);

    char dir[] = "/tmp/qv-ser2net-XXXXXX";
    if (::mkdtemp(dir) == nullptr) {
        error_ = "no temporary folder";
        return;
    }
    dir_ = dir;
    port_ = freePort();
    const std::string config = dir_ + "/ser2net.yaml";
    std::ofstream(config) << "connection: &quorvel\n"
                          << "  accepter: telnet(rfc2217),tcp,127.0.0.1," << port_ << "\n"
                          << "  connector: serialdev," << path_ << ",9600n81,local\n";
    const std::string pidFile = dir_ + "/ser2net.pid";
    std::vector<std::string> args = {ser2net, "-n", "-c", config, "-P", pidFile};
    std::vector<char*> argv;
    for (auto& a : args) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    if (::posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
        pid_ = -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    bool up = false;
    for (int i = 0; i < 200 && !up && pid_ > 0; ++i) {
        up = accepts(port_);
        if (!up) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    if (!up) {
        error_ = "ser2net did not start listening on 127.0.0.1:" + std::to_string(port_);
    }
    // The probe above was a connection too; let ser2net finish with it.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
}

Ser2netTerminal::~Ser2netTerminal() {
    if (pid_ > 0) {
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
    }
    for (const int fd : {slave_, master_}) {
        if (fd >= 0) {
            ::close(fd);
        }
    }
    if (!dir_.empty()) {
        std::remove((dir_ + "/ser2net.yaml").c_str());
        std::remove((dir_ + "/ser2net.pid").c_str());
        ::rmdir(dir_.c_str());
    }
}

} // namespace qpm::serial::rfc2217::testing
