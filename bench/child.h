// One run of another program for the benchmarks: its wall time from the spawn to its end, its
// peak resident set (the kernel's figure for the child, through wait4), and its exit status.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace qvbench {

struct ChildRun {
    double seconds = 0;
    long peakKib = 0;
    int status = -1; // the exit status; -1 when it did not end by itself
    std::string error;
};

// Runs `argv` (argv[0] a path) with standard input, output and error on /dev/null through
// run_measured (bench/run_measured.cpp), which times it and reads its peak; waits at most
// `limitSeconds`, after which it is killed and `error` says so.
ChildRun runChild(const std::vector<std::string>& argv, double limitSeconds = 30);

// The median of `values` (which it sorts); 0 for none.
double median(std::vector<double> values);

} // namespace qvbench
