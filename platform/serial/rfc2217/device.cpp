#include "serial/rfc2217/rfc2217.h"

#include "serial/rfc2217/remote_port.h"
#include "serial/rfc2217/session.h"

namespace qpm::serial::rfc2217 {
namespace {

class RemoteDevice final : public Device {
  public:
    RemoteDevice(std::string host, std::uint16_t port, std::shared_ptr<Clock> clock, Timing timing)
        : host_(std::move(host)), port_(port), clock_(std::move(clock)), timing_(timing) {}

    // A server that cannot be reached, or does not speak the option, is a device failure: the
    // entry of the port map exists, the device behind it does not answer.
    OpenResult open() override {
        std::string why;
        auto session = Session::open(host_, port_, *clock_, timing_, why);
        if (!session) {
            return OpenResult{kDeviceFailure, nullptr, why};
        }
        return OpenResult{kOk, std::make_unique<RemotePort>(std::move(session), clock_)};
    }

  private:
    std::string host_;
    std::uint16_t port_;
    std::shared_ptr<Clock> clock_;
    Timing timing_;
};

} // namespace

std::unique_ptr<Device> makeDevice(const std::string& host, std::uint16_t port) {
    return makeDevice(host, port, systemClock(), Timing{});
}

std::unique_ptr<Device> makeDevice(const std::string& host, std::uint16_t port,
                                   std::shared_ptr<Clock> clock, Timing timing) {
    return std::make_unique<RemoteDevice>(host, port, std::move(clock), timing);
}

} // namespace qpm::serial::rfc2217
