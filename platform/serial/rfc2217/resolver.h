// Host name lookup inside a deadline. getaddrinfo(3) has no time limit of its own (a resolver
// that never answers holds it for its retries, 10 s and more), so a name that is not a numeric
// address is looked up on a thread of its own while the caller waits on the Clock; a lookup that
// has not finished by the deadline is abandoned, and the thread cleans up after itself.
#pragma once

#include "serial/rfc2217/clock.h"

#include <cstdint>
#include <memory>
#include <netdb.h>
#include <string>

namespace qpm::serial::rfc2217 {

// The addresses of one lookup, freed with the object.
class AddressList {
  public:
    explicit AddressList(addrinfo* head) : head_(head) {}
    ~AddressList();
    AddressList(const AddressList&) = delete;
    AddressList& operator=(const AddressList&) = delete;
    const addrinfo* first() const { return head_; }

  private:
    addrinfo* head_;
};

// The stream addresses of host:port; null when the name is unknown or the lookup did not finish
// before `deadline` on `clock`, and `why` then says which (the resolver's own words, or the
// time waited).
std::unique_ptr<AddressList> resolve(const std::string& host, std::uint16_t port, Clock& clock,
                                     Millis deadline, std::string& why);

} // namespace qpm::serial::rfc2217
