/*
 * Hands out devices that share the one Model the bench owns. Opening a device makes a session,
 * which opens its port in the model, forwards requests to it and closes it once. Devices and
 * sessions hold plain references to the model, so the bench must outlive the sessions too.
 */
#include "serial/sim/sim.h"

#include "serial/sim/model.h"

#include <utility>

namespace qpm::serial::sim {

struct Bench::State {
    Model model;
};

namespace {

class SimSession final : public Port {
  public:
    SimSession(Model& model, std::shared_ptr<SimPort> port)
        : model_(model), port_(std::move(port)) {
        model_.open(*port_);
    }
    // Covers a session dropped without close(); after an explicit close() the cleared open_ makes
    // this do nothing.
    ~SimSession() override { SimSession::close(); }
    SimSession(const SimSession&) = delete;
    SimSession& operator=(const SimSession&) = delete;

    std::uint32_t ioctl(std::uint8_t function, std::span<const std::uint8_t> parm,
                        std::span<std::uint8_t> data) override {
        return model_.request(*port_, function, parm, data);
    }

    std::uint32_t close() override {
        if (open_) {
            open_ = false;
            model_.close(*port_);
        }
        return kOk;
    }

  private:
    Model& model_;
    std::shared_ptr<SimPort> port_;
    bool open_ = true;
};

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

Bench::Bench() : state_(std::make_unique<State>()) {}
Bench::~Bench() = default;

std::unique_ptr<Device> Bench::makeDevice(int n, const Options& options) {
    // Checked before install(), so a refused number leaves the model untouched.
    if (n < 1 || n > 4) {
        return nullptr;
    }
    return std::make_unique<SimDevice>(state_->model, state_->model.install(n, options));
}

} // namespace qpm::serial::sim
