/*
 * Brings up pseudo-terminals and one daemon serving them, then opens driver sessions through it.
 * Start-up failures are kept as text, which callers must check before asking for a port number.
 */
#include "ser2net_server.h"

#include "serial/rfc2217/rfc2217.h"

#include <chrono>
#include <thread>
#include <vector>

namespace qvbench {

Ser2net::Ser2net(int ports) {
    std::vector<std::string> devices;
    for (int i = 0; i < ports; ++i) {
        ptys_.push_back(std::make_unique<Pty>());
        if (!ptys_.back()->ok()) {
            // Returning here leaves daemon_ null, so size() gives 0 and port() must not be called.
            error_ = "no pseudo-terminal";
            return;
        }
        devices.push_back(ptys_.back()->path());
    }
    daemon_ = std::make_unique<qpm::serial::rfc2217::testing::Ser2netDaemon>(
        devices, std::chrono::milliseconds(200));
    error_ = daemon_->error();
}

std::unique_ptr<qpm::serial::Port> openWhenFree(qpm::serial::Device& device) {
    // Any failure code is retried, not just a busy device; 50 pauses of 100 ms add about 5 seconds
    // before null.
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
    // Built once, so a failed start is not retried and later callers get the same error.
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
