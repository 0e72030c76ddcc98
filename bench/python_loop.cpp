/*
 * Builds a shell command for the Python script, collects its output through a pipe and takes the
 * leading number as seconds per operation.
 */
#include "python_loop.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

#ifndef QV_BENCH_DIR
#error "QV_BENCH_DIR names the folder of pyserial_ops.py"
#endif

namespace qvbench {

namespace {
struct PipeCloser {
    void operator()(FILE* f) const { ::pclose(f); }
};
} // namespace

PyResult timePySerial(const std::string& target, const std::string& operation, int count) {
    const char* python = std::getenv("QV_PYTHON");
    const std::string command = std::string(python ? python : "/usr/bin/python3") + " " +
                                QV_BENCH_DIR "/pyserial_ops.py '" + target + "' " + operation +
                                " " + std::to_string(count) + " 2>&1";
    std::unique_ptr<FILE, PipeCloser> pipe(::popen(command.c_str(), "r"));
    if (!pipe) {
        return {std::nullopt, "cannot start " + command};
    }
    std::string output;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe.get()) != nullptr) {
        output += buffer;
    }
    // Closed by hand because the exit status is needed; release() keeps PipeCloser from closing
    // the pipe a second time.
    const int status = ::pclose(pipe.release());
    char* end = nullptr;
    const double seconds = std::strtod(output.c_str(), &end);
    // With stderr merged into the output, text that does not start with a number leaves `end` at
    // the beginning and becomes the error message.
    if (status != 0 || end == output.c_str() || seconds <= 0) {
        const auto cut = output.find_last_not_of('\n');
        return {std::nullopt, "pyserial: " + output.substr(0, cut + 1)};
    }
    return {seconds, {}};
}

} // namespace qvbench
