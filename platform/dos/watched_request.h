// Runs a device request so that a slow one is noticed: while an observer is connected, the drivers
// work on one thread kept for the whole run, each request handed to it without a thread of its
// own, and the caller's thread waits, telling the observer when the request runs long. The driver
// is never called from two threads at once: one request is handed over at a time, and its caller
// waits for it.
#pragma once

#include "serial/port.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <span>

namespace qpm::dos {

// Runs `request` and answers its result; an exception it throws reaches the caller.
serial::Result runWatched(const std::function<serial::Result()>& request);

// Opens a session on `device` as a watched request.
serial::OpenResult openWatched(serial::Device& device);

// Every request of the wrapped session runs watched; no driver knows it is watched.
class WatchedPort final : public serial::Port {
  public:
    explicit WatchedPort(std::unique_ptr<serial::Port> inner) : inner_(std::move(inner)) {}

    serial::Result ioctl(std::uint8_t function, std::span<const std::uint8_t> parm,
                         std::span<std::uint8_t> data) override;
    serial::Result close() override;
    std::uint32_t write(std::span<const std::uint8_t> bytes, std::size_t& written) override;
    std::uint32_t read(std::span<std::uint8_t> into, std::size_t& got) override;
    std::optional<serial::LineCounters> counters() override;

  private:
    std::unique_ptr<serial::Port> inner_;
};

} // namespace qpm::dos
