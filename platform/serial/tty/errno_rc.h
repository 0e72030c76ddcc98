// How a failing system call becomes the return code the operator sees.
#pragma once

#include "serial/result.h"

#include <cstdint>
#include <string>

namespace qpm::serial::tty {

// A failing open(2) or the lock taken right after it.
std::uint32_t openFailureRc(int err);

// Why an open of PATH failed with ERR, in a person's words: the system's text for it and, where
// the user may not open the device, what would let them (the device's group, `dialout` on most
// systems, or its permissions).
std::string openFailureReason(int err, const std::string& path);

// The system's text for ERR ("Input/output error").
std::string errnoText(int err);

// A failing call while a request is carried out: a vanished device is a device failure, an
// ioctl the port does not have is a function it cannot do, a value the kernel rejects is a
// value the port cannot take.
std::uint32_t requestFailureRc(int err);

// The same with its reasons: the open's (openFailureReason), a request's (the errno's text).
Result openFailure(int err, const std::string& path);
Result requestFailure(int err);

} // namespace qpm::serial::tty
