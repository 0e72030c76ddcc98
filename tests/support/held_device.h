// A device whose requests a test can hold: while its gate is closed, every open, request and
// close waits inside the driver until the test opens the gate, so a test holds a request as long
// as it needs without timing anything. A request held past the bound fails with 31, and the gate
// remembers it, so a stuck test fails instead of hanging.
#pragma once

#include "serial/port.h"

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <span>
#include <thread>
#include <vector>

namespace heldtest {

class Gate {
  public:
    static constexpr std::chrono::seconds kBound{20};

    void close() {
        const std::lock_guard lock(mutex_);
        open_ = false;
    }
    void open() {
        {
            const std::lock_guard lock(mutex_);
            open_ = true;
        }
        changed_.notify_all();
    }

    // Called by the driver at each request: waits while the gate is closed.
    bool pass() {
        std::unique_lock lock(mutex_);
        threads_.push_back(std::this_thread::get_id());
        ++inside_;
        const bool passed = changed_.wait_for(lock, kBound, [this] { return open_; });
        --inside_;
        overstayed_ = overstayed_ || !passed;
        return passed;
    }

    // How many requests are waiting at the gate now.
    int inside() const {
        const std::lock_guard lock(mutex_);
        return inside_;
    }
    // The thread of each request that came, in order.
    std::vector<std::thread::id> threads() const {
        const std::lock_guard lock(mutex_);
        return threads_;
    }
    bool overstayed() const {
        const std::lock_guard lock(mutex_);
        return overstayed_;
    }

  private:
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    bool open_ = true;
    int inside_ = 0;
    bool overstayed_ = false;
    std::vector<std::thread::id> threads_;
};

// Answers every request with success and fills the data packet with 0x80 0x25 (9600 as a bit
// rate) as far as it reaches.
class HeldPort final : public qpm::serial::Port {
  public:
    explicit HeldPort(std::shared_ptr<Gate> gate) : gate_(std::move(gate)) {}
    qpm::serial::Result ioctl(std::uint8_t /*function*/, std::span<const std::uint8_t> /*parm*/,
                              std::span<std::uint8_t> data) override {
        if (!gate_->pass()) {
            return qpm::serial::kDeviceFailure;
        }
        const std::uint8_t answer[] = {0x80, 0x25};
        for (std::size_t i = 0; i < data.size() && i < sizeof answer; ++i) {
            data[i] = answer[i];
        }
        return qpm::serial::kOk;
    }
    qpm::serial::Result close() override {
        return gate_->pass() ? qpm::serial::kOk : qpm::serial::kDeviceFailure;
    }

  private:
    std::shared_ptr<Gate> gate_;
};

class HeldDevice final : public qpm::serial::Device {
  public:
    explicit HeldDevice(std::shared_ptr<Gate> gate) : gate_(std::move(gate)) {}
    qpm::serial::OpenResult open() override {
        if (!gate_->pass()) {
            return {qpm::serial::kDeviceFailure, nullptr};
        }
        return {qpm::serial::kOk, std::make_unique<HeldPort>(gate_)};
    }

  private:
    std::shared_ptr<Gate> gate_;
};

} // namespace heldtest
