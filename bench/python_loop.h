// Runs bench/pyserial_ops.py in a child process: the time one pyserial operation takes on a
// port, measured by the child around its own loop.
#pragma once

#include <optional>
#include <string>

namespace qvbench {

struct PyResult {
    std::optional<double> secondsPerOp;
    std::string error; // why there is no figure
};

// `operation` is one of rate, line, dtr, rts, cts. The interpreter is $QV_PYTHON, else
// /usr/bin/python3 (the one Debian's python3-serial belongs to).
PyResult timePySerial(const std::string& target, const std::string& operation, int count);

// The operations, in the order the benchmarks number them.
inline constexpr const char* kOperations[] = {"rate", "line", "dtr", "rts", "cts"};

} // namespace qvbench
