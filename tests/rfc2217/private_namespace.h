// A network and mount namespace of a test's own, made in a child process, and a resolver inside
// it that never answers.
#pragma once

#include <functional>
#include <string>

namespace qpm::serial::rfc2217::testing {

// Runs `body` in a child with a network and mount namespace of its own (its loopback up) and
// answers the one line it reports, or "skip WHY" where such namespaces cannot be made.
std::string inPrivateNamespaces(const std::function<std::string()>& body);

// Inside such a namespace: /etc/resolv.conf names a UDP socket on the namespace's loopback that
// takes every query and answers none.
class DeafResolver {
  public:
    DeafResolver();
    ~DeafResolver();
    DeafResolver(const DeafResolver&) = delete;
    DeafResolver& operator=(const DeafResolver&) = delete;

    // Empty when it is in place, else why not.
    const std::string& error() const { return error_; }
    // The queries it has taken so far.
    int queries();

  private:
    int socket_ = -1;
    int queries_ = 0;
    std::string error_;
};

} // namespace qpm::serial::rfc2217::testing
