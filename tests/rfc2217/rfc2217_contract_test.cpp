// The driver contract against the in-process server, wired as a loopback plug.
#include "contract/driver_contract.h"
#include "rfc2217/fake_server.h"
#include "serial/rfc2217/rfc2217.h"

namespace {

using qpm::serial::Device;
using qpm::serial::rfc2217::Timing;
using qpm::serial::rfc2217::testing::FakeServer;

struct Rfc2217OnFakeServer {
    // The server is the device's clock, so the device keeps it alive.
    static std::unique_ptr<Device> makeDevice() {
        auto server = std::make_shared<FakeServer>();
        server->loopback = true;
        const std::uint16_t port = server->port();
        return qpm::serial::rfc2217::makeDevice("127.0.0.1", port, std::move(server), Timing{});
    }
    static constexpr bool kModemLoopback = true;
    static constexpr bool kLineSettings = true;
};

} // namespace

namespace qpm::serial::contract {
INSTANTIATE_TYPED_TEST_SUITE_P(Rfc2217OnFakeServer, DriverContract,
                               ::testing::Types<Rfc2217OnFakeServer>);
}
