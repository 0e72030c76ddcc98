// A hook for the start-up benchmark (bench/qt_startup_bench.cpp), not for operators: with
// QV_BENCH_FIRST_PAINT_FD set to the number of an open file descriptor, the front end writes one
// byte there once the main window's client area has been painted for the first time, and then
// closes the main window as the operator would, so the process ends. --help does not name it.
#pragma once

#include <optional>
#include <string_view>

namespace qpm::qtfe {

class FirstPaintSignal {
  public:
    static constexpr const char* kVariable = "QV_BENCH_FIRST_PAINT_FD";

    // The signal the variable asks for; none when it is unset or not a descriptor number.
    static std::optional<FirstPaintSignal> fromEnvironment();
    static std::optional<FirstPaintSignal> parse(std::string_view value);

    // Writes the byte; a descriptor that is closed or full loses it, the exit still follows.
    void send() const;
    int fd() const { return fd_; }

  private:
    explicit FirstPaintSignal(int fd) : fd_(fd) {}
    int fd_;
};

} // namespace qpm::qtfe
