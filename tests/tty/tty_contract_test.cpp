// The driver contract on a pseudo-terminal: a fresh pair for every test.
#include "contract/driver_contract.h"
#include "serial/tty/tty.h"
#include "tty/pty_pair.h"

namespace {

using qpm::serial::Device;
using qpm::serial::OpenResult;
using qpm::serial::tty::testing::PtyPair;

// The device and the pseudo-terminal behind it live and go together.
class PtyDevice final : public Device {
  public:
    PtyDevice() : inner_(qpm::serial::tty::makeDevice(pty_.path())) {}
    OpenResult open() override { return inner_->open(); }

  private:
    PtyPair pty_;
    std::unique_ptr<Device> inner_;
};

struct TtyOnPty {
    static std::unique_ptr<Device> makeDevice() { return std::make_unique<PtyDevice>(); }
    static constexpr bool kModemLoopback = false;
    static constexpr bool kLineSettings = false; // Linux keeps a pty at 8 bits, no parity
    static constexpr bool kLineHardware = false;
};

} // namespace

namespace qpm::serial::contract {
INSTANTIATE_TYPED_TEST_SUITE_P(TtyOnPty, DriverContract, ::testing::Types<TtyOnPty>);
}
