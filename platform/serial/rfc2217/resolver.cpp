#include "serial/rfc2217/resolver.h"

#include "serial/cancel.h"

#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <thread>
#include <unistd.h>

namespace qpm::serial::rfc2217 {
namespace {

addrinfo streamHints(int flags) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_NUMERICSERV | flags;
    return hints;
}

// What the lookup thread and the waiting caller share; whichever lets go last frees it. The
// thread signals the end of the lookup by closing the write end of the pipe.
struct Lookup {
    std::mutex mutex;
    addrinfo* result = nullptr;
    int error = 0; // getaddrinfo's
    int done[2] = {-1, -1};

    ~Lookup() {
        if (result != nullptr) {
            ::freeaddrinfo(result);
        }
        for (const int fd : done) {
            if (fd >= 0) {
                ::close(fd);
            }
        }
    }
};

void lookUp(const std::shared_ptr<Lookup>& lookup, const std::string& host,
            const std::string& service) {
    const addrinfo hints = streamHints(0);
    addrinfo* result = nullptr;
    const int error = ::getaddrinfo(host.c_str(), service.c_str(), &hints, &result);
    if (error != 0) {
        result = nullptr;
    }
    const std::lock_guard lock(lookup->mutex);
    lookup->result = result;
    lookup->error = error;
    ::close(lookup->done[1]);
    lookup->done[1] = -1;
}

} // namespace

AddressList::~AddressList() {
    if (head_ != nullptr) {
        ::freeaddrinfo(head_);
    }
}

namespace {

// getaddrinfo's words for its error, as the system's tools write them ("Name or service not
// known").
std::string lookupFailure(const std::string& host, int error) {
    return "cannot look up " + host + ": " +
           (error != 0 ? gai_strerror(error) : "it has no stream address");
}

} // namespace

std::unique_ptr<AddressList> resolve(const std::string& host, std::uint16_t port, Clock& clock,
                                     Millis deadline, std::string& why) {
    const Millis limit = deadline - clock.now();
    const std::string service = std::to_string(port);
    // A numeric address needs no resolver: no thread, no wait.
    const addrinfo numeric = streamHints(AI_NUMERICHOST);
    addrinfo* result = nullptr;
    if (::getaddrinfo(host.c_str(), service.c_str(), &numeric, &result) == 0) {
        return std::make_unique<AddressList>(result);
    }

    auto lookup = std::make_shared<Lookup>();
    if (::pipe2(lookup->done, O_CLOEXEC) != 0) {
        why = "cannot look up " + host + ": no pipe for the lookup";
        return nullptr;
    }
    try {
        std::thread(lookUp, lookup, host, service).detach();
    } catch (const std::system_error&) {
        why = "cannot look up " + host + ": no thread for the lookup";
        return nullptr;
    }
    for (;;) {
        {
            const std::lock_guard lock(lookup->mutex);
            if (lookup->done[1] < 0) {
                auto list = std::make_unique<AddressList>(lookup->result);
                lookup->result = nullptr;
                if (list->first() == nullptr) {
                    why = lookupFailure(host, lookup->error);
                    return nullptr;
                }
                return list;
            }
        }
        const Millis left = deadline - clock.now();
        if (left.count() <= 0 || waitCancelled()) {
            // The thread finishes on its own and frees what it found.
            why = waitCancelled() ? "cancelled while looking up " + host
                                  : "no answer from the name resolver for " + host + " in " +
                                        std::to_string(limit.count()) + " ms";
            return nullptr;
        }
        clock.wait(lookup->done[0], POLLIN, left);
    }
}

} // namespace qpm::serial::rfc2217
