// The driver contract against ser2net serving a pseudo-terminal, a fresh ser2net for every test
// (ser2net takes a device back at its own pace after a client leaves). A pseudo-terminal has no
// modem lines and no break: ser2net leaves DTR and RTS unanswered on it, so those requests wait
// out their answer time (short here) and fail with 31, and it answers break as it pleases.
#include "contract/driver_contract.h"
#include "rfc2217/ser2net_process.h"
#include "serial/rfc2217/rfc2217.h"

namespace {

using qpm::serial::Device;
using qpm::serial::OpenResult;
using qpm::serial::rfc2217::Millis;
using qpm::serial::rfc2217::Timing;
using qpm::serial::rfc2217::testing::Ser2netTerminal;

// The device and the ser2net behind it live and go together.
class Ser2netDevice final : public Device {
  public:
    Ser2netDevice() {
        if (server_.error().empty()) {
            // ser2net on the loopback answers within milliseconds; what it leaves unanswered
            // need not cost the full 2 s.
            inner_ = qpm::serial::rfc2217::makeDevice("127.0.0.1", server_.port(),
                                                      qpm::serial::rfc2217::systemClock(),
                                                      Timing{Millis(3000), Millis(300)});
        }
    }
    OpenResult open() override {
        if (!inner_) {
            ADD_FAILURE() << server_.error();
            return {};
        }
        return inner_->open();
    }

  private:
    Ser2netTerminal server_;
    std::unique_ptr<Device> inner_;
};

struct Rfc2217OnSer2net {
    static std::unique_ptr<Device> makeDevice() { return std::make_unique<Ser2netDevice>(); }
    static constexpr bool kModemLoopback = false;
    // Linux's pseudo-terminals refuse 6 and 7 data bits, and ser2net keeps what they refuse.
    static constexpr bool kLineSettings = false;
    static constexpr bool kLineControl = false;
};

} // namespace

namespace qpm::serial::contract {
INSTANTIATE_TYPED_TEST_SUITE_P(Rfc2217OnSer2net, DriverContract,
                               ::testing::Types<Rfc2217OnSer2net>);
}
