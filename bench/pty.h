// A pseudo-terminal for the benchmarks: the drivers open its slave by path, the master end is
// held open here so the slave never hangs up.
#pragma once

#include <string>

namespace qvbench {

class Pty {
  public:
    Pty();
    ~Pty();
    Pty(const Pty&) = delete;
    Pty& operator=(const Pty&) = delete;

    bool ok() const { return master_ >= 0; }
    const std::string& path() const { return path_; }

  private:
    int master_ = -1;
    std::string path_;
};

} // namespace qvbench
