/*
 * Wraps a simulated device so that its sessions are checked against the port model while they are
 * used. watched() makes the wrapping device, whose open() puts a watching port around each port it
 * gets; that port passes requests and the close on and tells the model of them. All of them share
 * the caller's Watch by reference, so it must outlive them. checkOpenPorts() asks the inner ports
 * directly, so its queries are neither counted as requests nor shown to the model.
 */
#include "soak/watched_port.h"

#include "serial/hex.h"

#include <algorithm>
#include <vector>

namespace soak {

namespace {

using namespace qpm::serial;

class WatchedPort final : public Port {
  public:
    WatchedPort(int n, std::unique_ptr<Port> inner, Watch& watch)
        : n_(n), inner_(std::move(inner)), watch_(watch) {
        watch_.model.opened(n_);
        // The list borrows the inner port; close() takes the entry out before that port is
        // destroyed.
        watch_.sessions.push_back({n_, inner_.get()});
    }
    // After an explicit close() this does nothing, since inner_ is already empty.
    ~WatchedPort() override { (void)WatchedPort::close(); }
    WatchedPort(const WatchedPort&) = delete;
    WatchedPort& operator=(const WatchedPort&) = delete;

    Result ioctl(std::uint8_t function, std::span<const std::uint8_t> parm,
                 std::span<std::uint8_t> data) override {
        // The packets may share storage: keep the parameters as they were sent.
        const std::vector<std::uint8_t> sent(parm.begin(), parm.end());
        // The packet as it came, to tell below whether a failed request wrote to it.
        const std::vector<std::uint8_t> before(data.begin(), data.end());
        const std::uint32_t rc = inner_->ioctl(function, parm, data);
        ++watch_.requests;
        if (auto wrong = watch_.model.request(n_, function, sent, data, rc)) {
            watch_.mismatches.push_back(*wrong);
        }
        if (rc != kOk && !std::equal(before.begin(), before.end(), data.begin())) {
            watch_.mismatches.push_back("COM" + std::to_string(n_) + " " + hexCode(function) +
                                        "h failed with " + std::to_string(rc) +
                                        " but wrote its data packet");
        }
        return rc;
    }

    Result close() override {
        if (!inner_) {
            return kOk;
        }
        auto& open = watch_.sessions;
        // Must come before inner_ is reset: the entry is found by that pointer, and
        // checkOpenPorts() would otherwise call a destroyed port.
        open.erase(std::remove_if(open.begin(), open.end(),
                                  [this](const Watch::Open& o) { return o.inner == inner_.get(); }),
                   open.end());
        const std::uint32_t rc = inner_->close();
        inner_.reset();
        // The model hears of the close even when the inner port answers it with an error.
        watch_.model.closed(n_);
        return rc;
    }

  private:
    int n_;
    std::unique_ptr<Port> inner_;
    Watch& watch_;
};

class WatchedDevice final : public Device {
  public:
    WatchedDevice(int n, std::unique_ptr<Device> inner, Watch& watch)
        : n_(n), inner_(std::move(inner)), watch_(watch) {}

    OpenResult open() override {
        OpenResult opened = inner_->open();
        // A failed open goes back unchanged, and the model is not told of it.
        if (opened.rc == kOk) {
            opened.port = std::make_unique<WatchedPort>(n_, std::move(opened.port), watch_);
        }
        return opened;
    }

  private:
    int n_;
    std::unique_ptr<Device> inner_;
    Watch& watch_;
};

} // namespace

void Watch::checkOpenPorts() {
    for (const Open& open : sessions) {
        for (const auto& query : model.expectedQueries(open.n)) {
            // Filled with 0xEE, so that an expected byte the port leaves unwritten shows up as a
            // difference instead of passing for a zero.
            std::vector<std::uint8_t> data(query.answer.size(), 0xEE);
            const std::uint32_t rc = open.inner->ioctl(query.function, {}, data);
            if (rc != kOk || data != query.answer) {
                mismatches.push_back(
                    "COM" + std::to_string(open.n) + " " + hexCode(query.function) +
                    "h answers rc=" + std::to_string(rc) + " data=" + hexOrDash(data) +
                    ", the model expects data=" + hexOrDash(query.answer));
            }
        }
    }
}

std::unique_ptr<Device> watched(int n, std::unique_ptr<Device> device, Watch& watch) {
    return std::make_unique<WatchedDevice>(n, std::move(device), watch);
}

} // namespace soak
