/*
 * Forks a child, moves it into mount and network namespaces of its own, runs the body there and
 * brings its text back through a pipe, so the calling process keeps its own mounts and interfaces.
 * DeafResolver is built inside such a body: it mounts its own resolv.conf over the system's and
 * holds the DNS port without replying, while queries() counts what has piled up.
 */
#include "rfc2217/private_namespace.h"

#include <arpa/inet.h>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <net/if.h>
#include <netinet/in.h>
#include <poll.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace qpm::serial::rfc2217::testing {
namespace {

// A new network namespace starts with its loopback down. The flags are read first so that IFF_UP
// joins those already set; if the socket fails, the ioctl on -1 fails too and the answer is false.
bool bringLoopbackUp() {
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    ifreq request{};
    std::snprintf(request.ifr_name, sizeof request.ifr_name, "lo");
    bool ok = ::ioctl(fd, SIOCGIFFLAGS, &request) == 0;
    request.ifr_flags = static_cast<short>(request.ifr_flags | IFF_UP);
    ok = ok && ::ioctl(fd, SIOCSIFFLAGS, &request) == 0;
    ::close(fd);
    return ok;
}

} // namespace

std::string inPrivateNamespaces(const std::function<std::string()>& body) {
    int pipe[2];
    if (::pipe2(pipe, O_CLOEXEC) != 0) {
        return "skip no pipe";
    }
    const pid_t child = ::fork();
    if (child < 0) {
        return "skip no fork";
    }
    // The child leaves by _exit, so it runs none of the exit handlers and flushes none of the
    // output buffers it inherited from the test process.
    if (child == 0) {
        ::close(pipe[0]);
        std::string line;
        if (::unshare(CLONE_NEWNS | CLONE_NEWNET) != 0) {
            // The copied mounts may still be shared with the parent's namespace. Making them all
            // private keeps a later mount over resolv.conf from spreading there.
            line = "skip unshare(CLONE_NEWNS | CLONE_NEWNET) is not allowed here";
        } else if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
                   !bringLoopbackUp()) {
            line = "skip no private mounts or no loopback in the namespace";
        } else {
            line = body();
        }
        (void)!::write(pipe[1], line.data(), line.size());
        ::_exit(0);
    }
    ::close(pipe[1]);
    std::string line;
    char buffer[256];
    // End of file comes once the child has exited, and only because the parent has closed its own
    // copy of the write end.
    for (;;) {
        pollfd p{pipe[0], POLLIN, 0};
        if (::poll(&p, 1, 60000) <= 0) {
            break;
        }
        const ssize_t n = ::read(pipe[0], buffer, sizeof buffer);
        if (n <= 0) {
            break;
        }
        line.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(pipe[0]);
    ::waitpid(child, nullptr, 0);
    return line;
}

DeafResolver::DeafResolver() {
    char dir[] = "/tmp/qv-resolver-XXXXXX";
    if (::mkdtemp(dir) == nullptr) {
        error_ = "no temporary folder";
        return;
    }
    const std::string conf = std::string(dir) + "/resolv.conf";
    std::ofstream(conf) << "nameserver 127.0.0.1\noptions timeout:5 attempts:2\n";
    const bool mounted = ::mount(conf.c_str(), "/etc/resolv.conf", nullptr, MS_BIND, nullptr) == 0;
    // The bind mount holds on to the file itself, so its name and folder can go at once, whether
    // or not the mount worked.
    std::remove(conf.c_str());
    ::rmdir(dir);
    if (!mounted) {
        error_ = "cannot bind /etc/resolv.conf";
        return;
    }
    socket_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(53);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Being bound is enough: the kernel queues the queries, so a client gets neither a reply nor a
    // port-unreachable error and has to wait out its time-out.
    if (::bind(socket_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        error_ = "cannot bind 127.0.0.1:53 in the namespace";
    }
}

DeafResolver::~DeafResolver() {
    if (socket_ >= 0) {
        ::close(socket_);
    }
}

int DeafResolver::queries() {
    std::uint8_t buffer[512];
    // Takes what is queued without waiting for more. The count runs on from earlier calls: two
    // queries, then one more, answer 2 and then 3.
    while (::recv(socket_, buffer, sizeof buffer, MSG_DONTWAIT) > 0) {
        ++queries_;
    }
    return queries_;
}

} // namespace qpm::serial::rfc2217::testing
