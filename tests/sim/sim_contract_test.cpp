#include "contract/driver_contract.h"
#include "serial/sim/sim.h"

namespace {

using qpm::serial::Device;
using qpm::serial::OpenResult;
namespace sim = qpm::serial::sim;

// A loopback port on a bench of its own, so that every test starts from power-on state.
class OwnBenchDevice final : public Device {
  public:
    OwnBenchDevice() : inner_(bench_.makeDevice(3, {sim::Options::Wiring::kLoop, 0, {}})) {}
    OpenResult open() override { return inner_->open(); }

  private:
    sim::Bench bench_;
    std::unique_ptr<Device> inner_;
};

struct SimDriver {
    static std::unique_ptr<Device> makeDevice() { return std::make_unique<OwnBenchDevice>(); }
    static constexpr bool kModemLoopback = true;
    static constexpr bool kLineSettings = true;
};

} // namespace

namespace qpm::serial::contract {
INSTANTIATE_TYPED_TEST_SUITE_P(Sim, DriverContract, ::testing::Types<SimDriver>);
}
