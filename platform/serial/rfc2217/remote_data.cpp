// The data path of a remote port: DosWrite and DosRead as data in the Telnet stream. Neither
// waits: a write takes what the outbox has room for (an IAC counts twice, as it is sent doubled),
// a read what the server has sent so far.
#include "serial/rfc2217/remote_port.h"

#include "serial/rfc2217/telnet.h"

namespace qpm::serial::rfc2217 {

std::uint32_t RemotePort::write(std::span<const std::uint8_t> bytes, std::size_t& written) {
    written = 0;
    session_->pump();
    std::size_t room = session_->outboxRoom();
    std::size_t n = 0;
    while (n < bytes.size()) {
        const std::size_t cost = bytes[n] == telnet::kIac ? 2 : 1;
        if (cost > room) {
            break;
        }
        room -= cost;
        ++n;
    }
    if (n == 0) {
        return session_->alive() ? kOk : kDeviceFailure;
    }
    if (!session_->sendData(bytes.first(n))) {
        return kDeviceFailure;
    }
    written = n;
    return kOk;
}

std::uint32_t RemotePort::read(std::span<std::uint8_t> into, std::size_t& got) {
    session_->pump();
    got = session_->takeData(into);
    return got == 0 && !session_->alive() ? kDeviceFailure : kOk;
}

} // namespace qpm::serial::rfc2217
