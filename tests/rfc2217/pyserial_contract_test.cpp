// The driver contract against pyserial's server (tests/rfc2217/pyserial_server.py), whose
// emulated modem lines are wired as a loopback plug.
#include "contract/driver_contract.h"
#include "rfc2217/pyserial_process.h"
#include "serial/rfc2217/rfc2217.h"

namespace {

using qpm::serial::Device;
using qpm::serial::rfc2217::testing::PyserialServer;

// One server for the test process, started on first use; every device connects to it afresh.
PyserialServer& server() {
    static PyserialServer instance;
    return instance;
}

struct Rfc2217OnPyserial {
    static std::unique_ptr<Device> makeDevice() {
        if (!server().error().empty()) {
            ADD_FAILURE() << server().error();
            return nullptr;
        }
        return qpm::serial::rfc2217::makeDevice("127.0.0.1", server().port());
    }
    static constexpr bool kModemLoopback = true;
    // Linux's pseudo-terminals refuse 6 and 7 data bits, and the server keeps what they refuse.
    static constexpr bool kLineSettings = false;
};

} // namespace

namespace qpm::serial::contract {
INSTANTIATE_TYPED_TEST_SUITE_P(Rfc2217OnPyserial, DriverContract,
                               ::testing::Types<Rfc2217OnPyserial>);
}
