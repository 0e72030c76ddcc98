/*
 * Creates devices for ports 1 to 4 on one shared model; each open starts a new session on the port
 * the device holds, so port state outlasts any session.
 */
#include "serial/sim/sim.h"

#include "serial/sim/model.h"
#include "serial/sim/session.h"

#include <utility>

namespace qpm::serial::sim {

struct Bench::State {
    explicit State(BenchClock clock) : model(std::move(clock)) {}
    Model model;
};

namespace {

class SimDevice final : public Device {
  public:
    SimDevice(Model& model, std::shared_ptr<SimPort> port)
        : model_(model), port_(std::move(port)) {}

    OpenResult open() override {
        return OpenResult{kOk, std::make_unique<SimSession>(model_, port_)};
    }

  private:
    Model& model_;
    std::shared_ptr<SimPort> port_;
};

} // namespace

Bench::Bench() : Bench(steadyBenchClock()) {}
Bench::Bench(BenchClock clock) : state_(std::make_unique<State>(std::move(clock))) {}
// Defaulted here because unique_ptr needs the complete State to delete it.
Bench::~Bench() = default;

std::unique_ptr<Device> Bench::makeDevice(int n, const Options& options) {
    // A number out of range gives a null device, which callers must check for.
    if (n < 1 || n > 4) {
        return nullptr;
    }
    return std::make_unique<SimDevice>(state_->model, state_->model.install(n, options));
}

} // namespace qpm::serial::sim
