// Return codes, and results that keep their reason.
//
// `Rc` names every code the platform returns; the numbers are those of qpm/pmdos.h, written there
// once for the program. A driver answers a `Result`: the code and, beside it, why, in a few words
// ("connection refused", "no answer in 2000 ms", "injected"). The program only ever sees the code
// (DosDevIOCtl returns it and drops the reason); the reason goes where a person reads it: the
// trace on standard error with the Qt front end, the probe's table and JSON, the launcher's
// messages. A transcript's trace line never carries it.
//
//     serial::Result r = port.ioctl(function, parm, data);
//     r.code()        // 31
//     r.reason()      // "connection refused"; "" where the driver gave none
//     describe(r)     // "31 (connection refused)", or "31 (device failure)" without a reason
//
//     return kDeviceFailure;                             // a code alone is a Result: still
//     compiles return {kDeviceFailure, "no answer in 2000 ms"};   // the code and its reason
//
// A Result converts to its code where only the code matters, so `rc != kOk` reads as before.
#pragma once

#include "qpm/pmdos.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

namespace qpm::serial {

// Every code the platform returns, as DosOpen, DosClose and DosDevIOCtl report it.
enum Rc : std::uint32_t {
    kOk = NO_ERROR,
    kInvalidFunction = ERROR_INVALID_FUNCTION,   // a category other than 1
    kAccessDenied = ERROR_ACCESS_DENIED,         // the device refuses this user
    kInvalidHandle = ERROR_INVALID_HANDLE,       // the handle is not open
    kBadCommand = ERROR_BAD_COMMAND,             // function unknown, or impossible on this port
    kDeviceFailure = ERROR_GEN_FAILURE,          // I/O error, lost connection, time-out, injected
    kInvalidParameter = ERROR_INVALID_PARAMETER, // packet too short, or a value the port refuses
    kDeviceInUse = ERROR_DEVICE_IN_USE,          // held by another process
    kNoDevice = ERROR_OPEN_FAILED,               // no such device
};

// What a code means in a few words ("device failure"); "" for one the platform never returns
// (a code a simulated port's fail= chose).
constexpr std::string_view rcMeaning(std::uint32_t code) {
    switch (code) {
    case kOk:
        return "no error";
    case kInvalidFunction:
        return "invalid function";
    case kAccessDenied:
        return "access denied";
    case kInvalidHandle:
        return "invalid handle";
    case kBadCommand:
        return "bad command";
    case kDeviceFailure:
        return "device failure";
    case kInvalidParameter:
        return "invalid parameter";
    case kDeviceInUse:
        return "device in use";
    case kNoDevice:
        return "no such device";
    default:
        return "";
    }
}

// A return code and the reason beside it.
class [[nodiscard]] Result {
  public:
    // A code alone: the reason is left to rcMeaning().
    Result(std::uint32_t code = kOk) : code_(code) {}
    Result(std::uint32_t code, std::string reason) : code_(code), reason_(std::move(reason)) {}

    std::uint32_t code() const { return code_; }
    bool ok() const { return code_ == kOk; }
    // The driver's own words; "" where it gave none.
    const std::string& reason() const { return reason_; }

    // Where only the code matters: the program's return code, a comparison with a code.
    operator std::uint32_t() const { return code_; }

  private:
    std::uint32_t code_;
    std::string reason_;
};

// The reason for a person: the driver's own, else what the code means; "" for success.
inline std::string_view reasonOf(const Result& result) {
    if (result.ok()) {
        return {};
    }
    return result.reason().empty() ? rcMeaning(result.code()) : std::string_view(result.reason());
}

// "31 (connection refused)"; "31 (device failure)" without a reason of its own; "0" for success;
// "4242" for a code with neither.
inline std::string describe(const Result& result) {
    std::string text = std::to_string(result.code());
    if (const std::string_view why = reasonOf(result); !why.empty()) {
        text.append(" (").append(why).append(")");
    }
    return text;
}

} // namespace qpm::serial
